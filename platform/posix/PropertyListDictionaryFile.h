#pragma once

#include "platform/PropertyList.h"

#include <filesystem>
#include <optional>

namespace trovane {

// A file that holds one dictionary as a property list: the file work of the preference stores.
struct PropertyListDictionaryFile {
  struct Contents {
    PropertyListDictionary values;
    // Where an unreadable file was moved; no value when nothing was moved.
    std::optional<std::filesystem::path> setAsideAs;
    // False while an unreadable file that could not be moved is still in place: writing would
    // overwrite it.
    bool writable = true;
  };

  // Reads an XML or binary property list. A missing file gives no values; a file that cannot
  // be read, or that holds anything but a dictionary, is moved aside (never overwriting) under
  // its name followed by ".unreadable-" and a new UUID, and gives no values.
  static Contents load(const std::filesystem::path& path);
  // Replaces the file with the values as a binary property list, atomically (mode 0600): a
  // crash leaves the old file or the new one. Throws std::system_error; the old file is kept.
  static void save(const std::filesystem::path& path, const PropertyListDictionary& values);
};

}  // namespace trovane
