#pragma once

#include "platform/PropertyList.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace trovane {

// A file that holds one dictionary as a property list: the file work of the preference stores.
struct PropertyListDictionaryFile {
  // Far above any real settings file (a few kilobytes); a larger file is unreadable.
  static constexpr std::size_t maximumSize = std::size_t{1} << 20;

  struct Contents {
    PropertyListDictionary values;
    // Where an unreadable file was moved; no value when nothing was moved.
    std::optional<std::filesystem::path> setAsideAs;
    // False while a file that was not read is still in place: writing would overwrite it.
    bool writable = true;
    // Why the file's values were not read, and what became of the file, for the owner's log
    // (no path in it); empty when the file was read or missing.
    std::string problem;
  };

  // Reads an XML or binary property list (see RegularFileReader: never blocks, regular files
  // only, links followed). A missing file gives no values. A file that is unreadable for good
  // (not a regular file, larger than `maximumSize`, no permission, not a property list, or
  // anything but a dictionary) is moved aside (never overwriting) under its name followed by
  // ".unreadable-" and a new UUID, and gives no values. A failure of the moment (EMFILE,
  // ENOMEM, EIO, memory running out while decoding) leaves the file in place and gives no
  // values and no writing. Never throws: everything is in the contents.
  static Contents load(const std::filesystem::path& path) noexcept;
  // Replaces the file with the values as a binary property list, atomically (mode 0600): a
  // crash leaves the old file or the new one. Throws std::system_error; the old file is kept.
  static void save(const std::filesystem::path& path, const PropertyListDictionary& values);
};

}  // namespace trovane
