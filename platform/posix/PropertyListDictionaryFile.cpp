/*
 * Turns a file on disk into a dictionary plus a verdict on whether that file may be written over.
 * The load path reads the bytes, decodes them and requires a dictionary at the root; a file that
 * is itself at fault goes on to a shared tail that renames it aside, while a failure of the moment
 * returns early with writing forbidden. Saving does not look at that verdict, so a caller must
 * check writable from the last load before it saves.
 */
#include "platform/posix/PropertyListDictionaryFile.h"

#include "foundation/Uuid.h"
#include "platform/posix/AtomicFileWriter.h"
#include "platform/posix/PropertyListCodec.h"
#include "platform/posix/RegularFileReader.h"
#include "platform/posix/SetAsideRename.h"

#include <cstring>
#include <new>

namespace trovane {

namespace {

std::string failure(const char* call, int error) { return std::string(call) + ": " + std::strerror(error); }

PropertyListDictionaryFile::Contents keptInPlace(std::string why) {
  PropertyListDictionaryFile::Contents contents;
  contents.writable = false;
  contents.problem = std::move(why) + "; left in place and not written over";
  return contents;
}

// Why a file that was read gives no values; no value when it gave them.
std::optional<std::string> decodeInto(const std::string& bytes, PropertyListDictionary& values) {
  auto root = PropertyListCodec::decode(bytes);
  if (!root) return "not a property list";
  // A property list may have an array, a string or a number at its root. values is touched only
  // after this check, so a refused file leaves it empty.
  auto* dictionary = std::get_if<PropertyListDictionary>(&root->storage);
  if (!dictionary) return "holds no dictionary";
  values = std::move(*dictionary);
  return std::nullopt;
}

}  // namespace

PropertyListDictionaryFile::Contents PropertyListDictionaryFile::load(const std::filesystem::path& path) noexcept {
  try {
    Contents contents;
    const auto file = RegularFileReader::read(path, maximumSize);
    // A case that returns leaves the file where it is; a case that breaks has filled in problem
    // and goes on to the renaming below.
    switch (file.status) {
      case RegularFileReader::Status::missing:
        return contents;
      case RegularFileReader::Status::failedTransiently:
        return keptInPlace(file.reason());
      case RegularFileReader::Status::tooLarge:
        contents.problem = "larger than " + std::to_string(maximumSize) + " bytes";
        break;
      case RegularFileReader::Status::read:
        if (auto why = decodeInto(file.bytes, contents.values)) {
          contents.problem = std::move(*why);
          break;
        }
        return contents;
      case RegularFileReader::Status::notRegularFile:
      case RegularFileReader::Status::failedPermanently:
        contents.problem = file.reason();
        break;
    }
    std::filesystem::path aside = path;
    // The suffix is appended to the whole name, so "a.plist" becomes "a.plist.unreadable-" and the
    // UUID, in the same folder and therefore normally on the same filesystem, as a rename needs.
    aside += ".unreadable-" + Uuid::random().uuidString();
    const auto moved = SetAsideRename::move(path, aside);
    if (moved.moved) {
      contents.setAsideAs = aside;
      contents.problem += "; set aside as " + aside.filename().string();
      // The rename can succeed and the folder sync after it fail. The old name is free then, so
      // writable stays true and the error is only added to problem.
      if (moved.error != 0) contents.problem += " (" + failure(moved.failedCall, moved.error) + ")";
    } else {
      contents.writable = false;
      contents.problem += "; could not be set aside (" + failure(moved.failedCall, moved.error) +
                          "), left in place and not written over";
    }
    return contents;
  } catch (const std::bad_alloc&) {
    return keptInPlace("out of memory while reading");
  }
}

void PropertyListDictionaryFile::save(const std::filesystem::path& path, const PropertyListDictionary& values) {
  AtomicFileWriter::write(path, PropertyListCodec::encodeBinary(values));
}

}  // namespace trovane
