#include "app/capture/X11ClipboardCaptureSource.h"

#include "app/capture/SelectionMimeData.h"
#include "platform/qt/MimeDataPasteboard.h"
#include "platform/posix/ProcessHeap.h"
#include "platform/x11/X11SelectionReader.h"

#include <QMetaObject>

#include <atomic>

namespace trovane {

std::unique_ptr<X11ClipboardCaptureSource> X11ClipboardCaptureSource::open(const std::string& display,
                                                                           std::chrono::milliseconds requestDeadline) {
  auto reader = X11SelectionReader::open(display, "CLIPBOARD", requestDeadline);
  if (!reader) return nullptr;
  return std::unique_ptr<X11ClipboardCaptureSource>(new X11ClipboardCaptureSource(std::move(reader)));
}

X11ClipboardCaptureSource::X11ClipboardCaptureSource(std::unique_ptr<X11SelectionReader> reader)
    : reader_(std::move(reader)), thread_([this] { run(); }) {}

X11ClipboardCaptureSource::~X11ClipboardCaptureSource() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    reader_->cancelled = true;
  }
  wake_.notify_one();
  thread_.join();
}

void X11ClipboardCaptureSource::capture(std::int64_t byteBudget, Completion done) {
  {
    std::lock_guard lock(mutex_);
    pending_ = Request{++generation_, byteBudget, std::move(done)};
    // Whatever is being read belongs to older content.
    reader_->cancelled = true;
  }
  wake_.notify_one();
}

ClipboardCapture X11ClipboardCaptureSource::read(std::int64_t byteBudget) {
  ClipboardCapture capture;
  if (!reader_->begin(static_cast<std::size_t>(std::max<std::int64_t>(byteBudget, 0)))) return capture;
  {
    SelectionMimeData data(*reader_);
    const MimeDataPasteboard pasteboard(data, "Apple CFPasteboard general");
    capture = ClipboardCapture::take(
        pasteboard, byteBudget, [this] { return reader_->cancelled.load() || reader_->ownerChanged(); },
        [&data] { return data.exceededBudget(); });
    // An owner that stopped answering part way gave only some of its content: none is taken.
    if (data.failed() && capture.outcome == ClipboardCapture::Outcome::captured) capture = ClipboardCapture{};
  }
  // The title, counts and type checks the GUI thread asks for are worked out here, once, and a
  // long copied list is kept as one buffer of its URIs.
  capture.snapshot.compactLongUriList();
  capture.snapshot.summarize();
  return capture;
}

void X11ClipboardCaptureSource::run() {
  for (;;) {
    Request request{};
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || pending_.has_value(); });
      if (stopping_) return;
      request = std::move(*pending_);
      pending_.reset();
      reader_->cancelled = false;
    }
    auto capture = read(request.byteBudget);
    // What a large capture took goes back to the system after the save that follows it, on the
    // state file's thread; returning it here would hold up this capture's delivery. A capture
    // that is not taken (over the budget, a secret, replaced meanwhile) has no save to follow:
    // everything it read is freed by now, and goes back at once, from this thread.
    ProcessHeap::noteRelease(reader_->bytesReceived());
    if (capture.outcome != ClipboardCapture::Outcome::captured) ProcessHeap::returnOwedFreeMemory();
    {
      std::lock_guard lock(mutex_);
      if (stopping_ || request.generation != generation_) continue;
    }
    QMetaObject::invokeMethod(
        &context_,
        [this, generation = request.generation, done = std::move(request.done), capture = std::move(capture)]() mutable {
          // A newer capture was asked for after this one finished: only the newest counts.
          if (generation != generation_) return;
          done(std::move(capture));
        },
        Qt::QueuedConnection);
  }
}

}  // namespace trovane
