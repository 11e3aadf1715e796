#pragma once

#include "foundation/SharedString.h"
#include "foundation/UriListBuffer.h"
#include "platform/PasteboardValue.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QMimeData;

namespace trovane {

// Reads the data of an X11 selection or drop (a QMimeData) as pasteboard items: one item per URI of
// its URI lists, and one item of everything else under the types of PasteboardMimeTypes, in the
// order in which the data first lists them. A secret password-manager hint adds the concealed
// marker. What the data lists is asked for once; each value is asked for when first read and kept,
// so every representation crosses from the owner and is copied once.
//
// A reader shows one state of the data: whoever owns it makes a new reader when it changes.
class PasteboardMimeDataReader {
 public:
  // `source` answers the data at the moment of each request (Qt may replace the clipboard's
  // between two requests); it may answer null.
  explicit PasteboardMimeDataReader(std::function<const QMimeData*()> source);

  std::size_t itemCount();
  std::vector<std::string> types(std::size_t item);
  // The value of one type: text for the types that read as text, bytes for the others.
  std::optional<PasteboardValue> value(std::size_t item, std::string_view type);
  // The value as text: a text, or bytes that are valid UTF-8 and of a type that is not binary.
  std::optional<SharedString> string(std::size_t item, std::string_view type);
  std::optional<SharedString> data(std::size_t item, std::string_view type);
  // The URIs when they are all the items (see Pasteboard::uriItems); null otherwise.
  std::shared_ptr<const UriListBuffer> uriItems();

  // Whether an owner stopped answering: after one request that came back empty only at Qt's
  // timeout, nothing more is asked of it.
  bool ownerStoppedAnswering() const { return ownerStoppedAnswering_; }

 private:
  struct Representation {
    std::string type;
    // Where the value comes from; empty for a value known from the start.
    QString mimeType;
    bool read = false;
    std::optional<PasteboardValue> value;
  };
  using Item = std::vector<Representation>;

  void layOut();
  // The URI of an item that is one of the URIs; none for the content item.
  std::optional<std::size_t> uriIndex(std::size_t item) const;
  Representation* find(std::size_t item, std::string_view type);
  std::optional<PasteboardValue> readValue(const Representation& representation);
  // The bytes of one format, or none when the owner gave nothing or stopped answering.
  std::optional<QByteArray> requestBytes(const QString& mimeType);
  std::optional<std::string> request(const QString& mimeType);

  std::function<const QMimeData*()> source_;
  bool laidOut_ = false;
  bool ownerStoppedAnswering_ = false;
  // Everything but the URIs, as one item; empty when the data holds nothing else.
  Item content_;
  // The URIs, one item each, held as one buffer: a copied list of a million files is never a
  // million objects here.
  std::shared_ptr<const UriListBuffer> uris_;
  // Whether the content item comes before the URI items (its first format is listed first).
  bool contentFirst_ = true;
};

}  // namespace trovane
