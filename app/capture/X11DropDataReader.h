#pragma once

#include <QByteArray>

#include <chrono>
#include <cstddef>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace trovane {

class X11Connection;
class X11XdndDropStamp;

// Reads one format of the drop being delivered on a connection and a thread of its own, asking
// the source with the drop's time stamp, while the GUI thread goes on turning its loop. A drop of
// many files carries megabytes of URI list through INCR; read by the toolkit, all of it would
// cross on the GUI thread. Call it from inside the drop event: the source serves the drop's data
// only until the drop is finished. GUI thread only.
class X11DropDataReader {
 public:
  // `x11` is the toolkit's connection, watched for the drops' time stamps; `display` is where the
  // reader connects (DISPLAY when empty).
  X11DropDataReader(X11Connection& x11, std::string display);
  ~X11DropDataReader();
  X11DropDataReader(const X11DropDataReader&) = delete;
  X11DropDataReader& operator=(const X11DropDataReader&) = delete;

  // The value of `target` as the source of the current drop serves it, or an empty value when the
  // source did not finish within `deadline` (as the toolkit gives for a source that hangs). None,
  // leaving the format to the toolkit, when the source refused it (the toolkit may read it under
  // another name), would send more than `byteBudget` bytes, or cannot be reached; at once while
  // an earlier read is still under way or its thread still ending. Turns a local event loop
  // meanwhile: the caller must expect anything to happen to its own widgets in that time.
  std::optional<QByteArray> read(std::string_view target, std::size_t byteBudget, std::chrono::milliseconds deadline);

  // Whether a read is under way.
  bool isReading() const { return reading_; }

 private:
  struct Transfer;

  std::string display_;
  std::unique_ptr<X11XdndDropStamp> dropStamp_;
  bool reading_ = false;
  // The transfer of the last read and its thread's end, waited for before the next read and on
  // destruction, so no thread outlives the reader.
  std::shared_ptr<Transfer> transfer_;
  std::future<void> transferDone_;
};

}  // namespace trovane
