#pragma once

#include "core/model/FileIdentity.h"

#include <optional>

namespace trovane {

// What stands at a file's place when the file number changed.
enum class FileIdentityReplacement { rewrittenInPlace, differentFile };

// Tells a file rewritten in place (a safe save: new file number, same volume and creation
// date, a modification date that did not go back) from a different file at the same path.
struct FileIdentityReplacementClassifier {
  static constexpr double timestampTolerance = 1.0;  // seconds

  static FileIdentityReplacement classify(const std::optional<FileIdentity>& expected, const FileIdentity& actual);
};

}  // namespace trovane
