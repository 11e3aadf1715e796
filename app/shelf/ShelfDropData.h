#pragma once

#include "app/shelf/ShelfStoreCapture.h"
#include "core/model/PasteboardSnapshot.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

class QDropEvent;
class QMimeData;

namespace trovane {

class Bookmarks;
class FileSystem;
class ForeignDropMimeData;

// What the shelf keeps of a drop's data once the drop event is over, so that splitting and
// reading it happens off the GUI thread: the formats a snapshot reads (URI lists, and the best of
// each readable type), each asked of the source once while the event runs, in the order the
// source lists them. Drops of promised files are not copied: their promises need the live drop.
class ShelfDropData {
 public:
  // Whether the data offers a format a snapshot reads, or a promised file: a look at the offered
  // formats only, no value is asked of the source. For a drag that enters the shelf or the icon.
  static bool offersReadableContent(const QMimeData& data);
  // Whether the data offers a promised file.
  static bool offersPromise(const QMimeData& data);

  // Answers a drag's event (enter, move or drop): a taken drag is always a copy, since a proposed
  // move would let the source delete what the shelf only references.
  static void answer(QDropEvent& event, bool taken);

  // Reads a URI list of the drop by its MIME type elsewhere than through the toolkit, which would
  // take it whole on the GUI thread. A value stands for the toolkit's (empty for a source that did
  // not answer in time); none leaves the format to the toolkit.
  using UriListReader = std::function<std::optional<QByteArray>(const QString& mimeType)>;

  // GUI thread, during the drop event. With `readUriList`, the event loop may turn meanwhile.
  static ShelfDropData copying(const QMimeData& drop, const UriListReader& readUriList = {});

  // Nothing of a drop can land: it offers nothing readable, or its source went silent while its
  // data was asked for (`givenUp`: the user is told then).
  struct NothingToLand : std::runtime_error {
    explicit NothingToLand(bool givenUp);
    bool givenUp;
  };
  // The snapshot of another program's drop, its data read now, on the calling thread (never the
  // GUI thread: the source may take its time). Throws NothingToLand. A URI list is read as it
  // arrives and not kept: when it names two files or more, the snapshot holds only its first
  // files (as many as the shelf could take, twice over), and the distinct files after them are
  // counted in the ReadScope around the call.
  static PasteboardSnapshot readForeign(const ForeignDropMimeData& drop);

  // What `readForeign` on this thread is told, and tells back, while a scope lives: the files the
  // shelf holds (file URLs in standard form), which a long list does not keep again, the disk
  // (with it, a long list keeps only files that are there), how many distinct files of such a list
  // were left out, and how many were found missing. Made around a drop's read, where the shelf it
  // lands on is known; the drop's read itself is made elsewhere (the shelf or the tray icon).
  class ReadScope {
   public:
    explicit ReadScope(std::vector<std::string> heldFiles, const FileSystem* fileSystem = nullptr);
    ~ReadScope();
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;
    std::size_t leftOutFiles() const { return leftOutFiles_; }
    std::size_t missingFiles() const { return missingFiles_; }

   private:
    friend class ShelfDropData;
    std::vector<std::string> heldFiles_;
    const FileSystem* fileSystem_;
    std::size_t leftOutFiles_ = 0;
    std::size_t missingFiles_ = 0;
    ReadScope* outer_ = nullptr;
  };

  // A drop read by `read` (which may call `readForeign`, in a ReadScope of the shelf's files and
  // the disk) and its files looked at for `shelf`; off the GUI thread. No capture when nothing of
  // it can land; `givenUp` when its source went silent.
  struct Captured {
    std::optional<ShelfStoreCapture> capture;
    bool givenUp = false;
  };
  static Captured capturing(const std::function<PasteboardSnapshot()>& read, const ShelfStoreCapture::Shelf& shelf,
                            const FileSystem& fileSystem, const Bookmarks& bookmarks);

  // Whether the snapshot of the copy holds anything; cheap, as `offersReadableContent`.
  bool isReadable() const;
  // The snapshot the drop's own data would have given. Any thread.
  PasteboardSnapshot snapshot() const;

  // How a copied format counts: a URI list gives an item per URI, a colour must be valid, and
  // any other readable value is read even when empty. A place holder is a format no snapshot
  // reads, kept without its value where it puts the drop's other content among the URI items.
  enum class Kind { uriList, gnomeCopiedFiles, colour, content, placeHolder };

 private:
  // The drop's first "text/uri-list", read as it arrives. When it names two files or more, the
  // snapshot of its first files; otherwise none, with the list itself in `shortList` when it came
  // whole and short.
  static std::optional<PasteboardSnapshot> readFileList(const ForeignDropMimeData& drop, std::optional<QString>& listFormat,
                                                        std::optional<QByteArray>& shortList);

  struct Format {
    QString mimeType;
    Kind kind;
    // The colour for the colour format (as Qt reads it), the bytes for the others.
    QVariant value;
  };
  std::vector<Format> formats_;
};

}  // namespace trovane
