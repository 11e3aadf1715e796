#pragma once

#include "platform/Pasteboard.h"
#include "platform/qt/PasteboardMimeDataReader.h"
#include "platform/qt/PasteboardMimeDataWriter.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMimeData;

namespace trovane {

// A drag's pasteboard on its QMimeData, read and written with the type table of the clipboard
// (PasteboardMimeDataReader and PasteboardMimeDataWriter).
//
// Made over a drop's data, it reads that data, which must outlive it, and refuses writes. Made
// empty, it owns data of its own that writes fill and a drag takes with takeMimeData(). The
// change count rises on every clear and write.
class MimeDataPasteboard final : public Pasteboard {
 public:
  static constexpr std::string_view dragName = "Apple CFPasteboard drag";

  // Reads a drop's data.
  MimeDataPasteboard(const QMimeData& drop, std::string name);
  // Empty, with data of its own.
  explicit MimeDataPasteboard(std::string name);
  ~MimeDataPasteboard() override;
  MimeDataPasteboard(const MimeDataPasteboard&) = delete;
  MimeDataPasteboard& operator=(const MimeDataPasteboard&) = delete;

  // Hands the written data over (to a QDrag); the pasteboard is empty afterwards. Null for a
  // pasteboard over a drop.
  std::unique_ptr<QMimeData> takeMimeData();

  std::string name() const override { return name_; }
  std::int64_t changeCount() const override { return changeCount_; }
  std::size_t itemCount() const override;
  std::vector<std::string> types(std::size_t item) const override;
  std::optional<PasteboardValue> propertyList(std::size_t item, std::string_view type) const override;
  std::optional<SharedString> string(std::size_t item, std::string_view type) const override;
  std::optional<SharedString> data(std::size_t item, std::string_view type) const override;
  std::shared_ptr<const UriListBuffer> uriItems() const override;
  std::int64_t clearContents() override;
  bool writeObjects(const std::vector<std::shared_ptr<const PasteboardWriting>>& writers) override;

  using Pasteboard::types;

 private:
  // The data read: the drop's (null once cleared) or our own.
  const QMimeData* contents() const;
  PasteboardMimeDataReader& reader() const;

  std::string name_;
  const QMimeData* drop_ = nullptr;
  std::unique_ptr<QMimeData> owned_;
  bool cleared_ = false;
  std::int64_t changeCount_ = 0;
  std::vector<PasteboardMimeDataWriter::Item> written_;
  mutable std::optional<PasteboardMimeDataReader> reader_;
};

}  // namespace trovane
