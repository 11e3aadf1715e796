#include "app/shelf/ShelfDropData.h"

#include "app/capture/ForeignDropMimeData.h"
#include "app/capture/PromisedFileIngestor.h"
#include "core/model/DroppedUriListScan.h"
#include "core/model/ShelfQueue.h"
#include "foundation/Url.h"
#include "platform/PasteboardType.h"
#include "platform/qt/MimeDataPasteboard.h"
#include "platform/qt/PasteboardMimeTypes.h"
#include "platform/qt/PasteboardUriList.h"

#include <QColor>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <set>
#include <optional>
#include <string>
#include <utility>

namespace trovane {

namespace {

// As the pasteboard reader: an empty answer this late means the owner hangs, and nothing more is
// asked of it.
constexpr qint64 hungOwnerMilliseconds = 2000;

using Kind = ShelfDropData::Kind;

// Of a long list of files, the shelf could take no more than this many, whichever of them it
// holds already by the time they land: every free place is filled as the whole list would fill it.
constexpr std::size_t keptListFiles = 2 * ShelfQueue::maximumEntryCount;
// A list this short is also kept as it came, for the reading of a drop it gives fewer than two
// files: the drop's other formats count then.
constexpr std::size_t shortListBytes = 64 * 1024;

thread_local ShelfDropData::ReadScope* currentReadScope = nullptr;

struct Wanted {
  QString mimeType;
  Kind kind;
};

bool isReadableType(std::string_view type) {
  const auto& readable = PasteboardSnapshot::readableTypes;
  return std::find(readable.begin(), readable.end(), type) != readable.end();
}

// The formats a snapshot reads, in the order the data lists them: the URI lists, and for each
// readable type the format the reader prefers.
std::vector<Wanted> wantedFormats(const QStringList& formats) {
  std::vector<Wanted> wanted;
  std::vector<std::pair<std::string, std::size_t>> byType;
  bool contentPlaced = false;
  for (const QString& format : formats) {
    const QByteArray name = format.toUtf8();
    const std::string_view mimeType(name.constData(), static_cast<std::size_t>(name.size()));
    const auto type = PasteboardMimeTypes::type(mimeType);
    if (!type) {
      if (PasteboardMimeTypes::isUriList(mimeType)) wanted.push_back({format, Kind::uriList});
      if (PasteboardMimeTypes::isGnomeCopiedFiles(mimeType)) wanted.push_back({format, Kind::gnomeCopiedFiles});
      continue;
    }
    // The content item takes the place of the first format that gives it, read or not.
    const bool readable = isReadableType(*type);
    if (!std::exchange(contentPlaced, true) && !readable) wanted.push_back({format, Kind::placeHolder});
    if (!readable) continue;
    const auto held = std::find_if(byType.begin(), byType.end(), [&](const auto& entry) { return entry.first == *type; });
    if (held != byType.end()) {
      Wanted& earlier = wanted[held->second];
      if (PasteboardMimeTypes::readingRank(mimeType) < PasteboardMimeTypes::readingRank(earlier.mimeType.toStdString())) {
        earlier.mimeType = format;
      }
      continue;
    }
    byType.emplace_back(std::string(*type), wanted.size());
    wanted.push_back({format, *type == PasteboardType::color ? Kind::colour : Kind::content});
  }
  return wanted;
}

std::string_view view(const QByteArray& bytes) { return {bytes.constData(), static_cast<std::size_t>(bytes.size())}; }

// Hands the URIs of a URI list to `visit` until it answers true.
bool findUri(Kind kind, const QVariant& value, const std::function<bool(const std::string&)>& visit) {
  const QByteArray bytes = value.toByteArray();
  if (kind == Kind::uriList) return PasteboardUriList::findUri(view(bytes), visit);
  if (kind == Kind::gnomeCopiedFiles) return PasteboardUriList::findGnomeCopiedFile(view(bytes), visit);
  return false;
}

// Whether the format's value gives the snapshot something: a URI list at least one URI, a colour
// a valid colour; any other readable value, even an empty one, is read.
bool givesContent(Kind kind, const QVariant& value) {
  switch (kind) {
    case Kind::uriList:
    case Kind::gnomeCopiedFiles:
      return findUri(kind, value, [](const std::string&) { return true; });
    case Kind::colour:
      return qvariant_cast<QColor>(value).isValid();
    case Kind::content:
      return true;
    case Kind::placeHolder:
      return false;
  }
  return false;
}

QVariant valueOf(const QMimeData& data, const Wanted& format) {
  switch (format.kind) {
    case Kind::colour:
      return data.colorData();
    case Kind::placeHolder:
      return QVariant(QByteArray());
    default:
      return QVariant(data.data(format.mimeType));
  }
}

}  // namespace

ShelfDropData::ReadScope::ReadScope(std::vector<std::string> heldFiles, const FileSystem* fileSystem)
    : heldFiles_(std::move(heldFiles)), fileSystem_(fileSystem), outer_(currentReadScope) {
  currentReadScope = this;
}

ShelfDropData::ReadScope::~ReadScope() { currentReadScope = outer_; }

// A drop of many files is one row per file and nothing else.
std::optional<PasteboardSnapshot> ShelfDropData::readFileList(const ForeignDropMimeData& drop,
                                                              std::optional<QString>& listFormat,
                                                              std::optional<QByteArray>& shortList) {
  const auto wanted = wantedFormats(drop.formats());
  const auto list = std::find_if(wanted.begin(), wanted.end(), [](const Wanted& format) { return format.kind == Kind::uriList; });
  if (list == wanted.end()) return std::nullopt;
  listFormat = list->mimeType;
  ReadScope* scope = currentReadScope;
  DroppedUriListScan::IsMissing isMissing;
  if (scope && scope->fileSystem_) {
    isMissing = [&fileSystem = *scope->fileSystem_](std::string_view uri) {
      const auto url = Url::parse(uri);
      return url && ShelfStoreCapture::namesMissingFile(*url, fileSystem);
    };
  }
  DroppedUriListScan scan(keptListFiles, scope ? scope->heldFiles_ : std::vector<std::string>{}, std::move(isMissing));
  std::string head;
  bool headKept = true;
  const auto ended = drop.readInPieces(list->mimeType, [&](std::string_view piece) {
    scan.feed(piece);
    if (!headKept) return;
    if (head.size() + piece.size() <= shortListBytes) {
      head.append(piece);
    } else {
      headKept = false;
      head = std::string();
    }
  });
  using PiecesRead = ForeignDropMimeData::PiecesRead;
  if (ended == PiecesRead::failed && drop.sourceWentSilent()) throw NothingToLand(true);
  scan.finish(ended == PiecesRead::whole);
  // Missing files count among the files the list names (it stays a list of files), though none
  // of them is kept.
  const bool namesMissingFiles = scan.missingCount() > 0 && scan.kept().size() + scan.missingCount() + scan.leftOutCount() >= 2;
  if (namesMissingFiles && scan.kept().empty()) throw NothingToLand(false);
  if (scan.kept().size() >= 2 || namesMissingFiles) {
    std::vector<PasteboardSnapshot::Item> items;
    items.reserve(scan.kept().size());
    for (const std::string& uri : scan.kept()) {
      items.push_back({{{std::string(PasteboardType::fileURL), PasteboardValue::string(SharedString(uri))}}});
    }
    if (scope) {
      scope->leftOutFiles_ = scan.leftOutCount();
      scope->missingFiles_ = scan.missingCount();
    }
    return PasteboardSnapshot(std::move(items));
  }
  if (ended == PiecesRead::whole && headKept) shortList = QByteArray(head.data(), static_cast<qsizetype>(head.size()));
  return std::nullopt;
}

void ShelfDropData::answer(QDropEvent& event, bool taken) {
  if (taken) {
    event.setDropAction(Qt::CopyAction);
    event.accept();
  } else {
    event.ignore();
  }
}

bool ShelfDropData::offersPromise(const QMimeData& data) {
  const auto& promises = PromisedFileIngestor::readableDraggedTypes;
  const QStringList formats = data.formats();
  return std::any_of(formats.begin(), formats.end(), [&](const QString& format) {
    const QByteArray name = format.toUtf8();
    const auto type = PasteboardMimeTypes::type(view(name));
    return type && std::find(promises.begin(), promises.end(), *type) != promises.end();
  });
}

// Decided from the offered types alone: a URI list or a colour counts before its value is seen
// (the drop checks that it names anything), since asking for a value here would make the toolkit
// fetch it whole on the GUI thread while the drag merely passes over.
bool ShelfDropData::offersReadableContent(const QMimeData& data) {
  if (offersPromise(data)) return true;
  const auto wanted = wantedFormats(data.formats());
  return std::any_of(wanted.begin(), wanted.end(), [](const Wanted& format) { return format.kind != Kind::placeHolder; });
}

// The URI lists come first: when they name two files or more, the shelf stores one row per file
// and nothing else of the drop, so its other content is not asked for at all (a file manager
// offers the whole list again as text).
ShelfDropData ShelfDropData::copying(const QMimeData& drop, const UriListReader& readUriList) {
  const auto wanted = wantedFormats(drop.formats());
  std::vector<std::optional<QVariant>> values(wanted.size());
  const auto isUriList = [](const Wanted& format) { return format.kind == Kind::uriList || format.kind == Kind::gnomeCopiedFiles; };
  bool ownerHangs = false;
  const auto read = [&](std::size_t index) {
    const Wanted& format = wanted[index];
    QElapsedTimer timer;
    timer.start();
    std::optional<QByteArray> readElsewhere;
    if (format.kind == Kind::uriList && readUriList) readElsewhere = readUriList(format.mimeType);
    QVariant value = readElsewhere ? QVariant(std::move(*readElsewhere)) : valueOf(drop, format);
    const bool asked = format.kind != Kind::colour && format.kind != Kind::placeHolder;
    if (asked && value.toByteArray().isEmpty() && timer.elapsed() >= hungOwnerMilliseconds) {
      ownerHangs = true;
      return;
    }
    values[index] = std::move(value);
  };
  for (std::size_t index = 0; index < wanted.size() && !ownerHangs; ++index) {
    if (isUriList(wanted[index])) read(index);
  }
  // Counted as the snapshot counts its file URLs: local ones, each once.
  std::set<std::string> files;
  const auto manyFiles = [&](const std::string& uri) {
    const auto url = Url::parse(uri);
    if (PasteboardUriList::isFileUri(uri) && url && url->isLocalFileUrl()) files.insert(uri);
    return files.size() >= 2;
  };
  bool rowsPerFile = false;
  for (std::size_t index = 0; index < wanted.size() && !rowsPerFile; ++index) {
    if (values[index]) rowsPerFile = findUri(wanted[index].kind, *values[index], manyFiles);
  }
  for (std::size_t index = 0; index < wanted.size() && !ownerHangs && !rowsPerFile; ++index) {
    if (!isUriList(wanted[index])) read(index);
  }
  ShelfDropData copy;
  for (std::size_t index = 0; index < wanted.size(); ++index) {
    if (values[index]) copy.formats_.push_back({wanted[index].mimeType, wanted[index].kind, std::move(*values[index])});
  }
  return copy;
}

ShelfDropData::NothingToLand::NothingToLand(bool givenUp)
    : std::runtime_error(givenUp ? "drop given up: its source went silent" : "drop offers nothing readable"),
      givenUp(givenUp) {}

PasteboardSnapshot ShelfDropData::readForeign(const ForeignDropMimeData& drop) {
  std::optional<QString> listFormat;
  std::optional<QByteArray> shortList;
  if (auto files = readFileList(drop, listFormat, shortList)) return std::move(*files);
  PasteboardSnapshot snapshot;
  {
    // The list read already is not asked for again when it was kept.
    const ShelfDropData copy = copying(drop, [&](const QString& mimeType) -> std::optional<QByteArray> {
      if (shortList && listFormat && mimeType == *listFormat) return shortList;
      return std::nullopt;
    });
    if (!copy.isReadable()) throw NothingToLand(drop.sourceWentSilent());
    snapshot = copy.snapshot();
  }
  if (!snapshot.isReadable()) throw NothingToLand(drop.sourceWentSilent());
  return snapshot;
}

ShelfDropData::Captured ShelfDropData::capturing(const std::function<PasteboardSnapshot()>& read,
                                                 const ShelfStoreCapture::Shelf& shelf, const FileSystem& fileSystem,
                                                 const Bookmarks& bookmarks) {
  Captured captured;
  try {
    std::vector<std::string> heldFiles;
    for (const Url& url : shelf.fileURLs) heldFiles.emplace_back(url.absoluteString());
    const ReadScope scope(std::move(heldFiles), &fileSystem);
    const PasteboardSnapshot snapshot = read();
    captured.capture = ShelfStoreCapture::capturingDrop(snapshot, shelf, fileSystem, bookmarks, scope.leftOutFiles(),
                                                        scope.missingFiles());
  } catch (const NothingToLand& nothing) {
    captured.givenUp = nothing.givenUp;
  } catch (const std::exception&) {
    // Nothing of the drop lands, and the drops after it are not held up.
  }
  return captured;
}

bool ShelfDropData::isReadable() const {
  return std::any_of(formats_.begin(), formats_.end(),
                     [](const Format& format) { return givesContent(format.kind, format.value); });
}

PasteboardSnapshot ShelfDropData::snapshot() const {
  QMimeData data;
  for (const Format& format : formats_) {
    if (format.kind == Kind::colour) {
      data.setColorData(format.value);
    } else {
      data.setData(format.mimeType, format.value.toByteArray());
    }
  }
  const MimeDataPasteboard pasteboard(data, std::string(MimeDataPasteboard::dragName));
  return PasteboardSnapshot(pasteboard);
}

}  // namespace trovane
