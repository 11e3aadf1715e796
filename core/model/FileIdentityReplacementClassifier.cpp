/*
 * Decides from two captured identities whether a path still holds the old file after a save or a
 * different one. The checks run one after another, and a missing value or a mismatch ends in
 * differentFile, so rewrittenInPlace has to be proved. File numbers and sizes play no part in the
 * result.
 */
#include "core/model/FileIdentityReplacementClassifier.h"

#include <cmath>

namespace trovane {

FileIdentityReplacement FileIdentityReplacementClassifier::classify(const std::optional<FileIdentity>& expected,
                                                                     const FileIdentity& actual) {
  constexpr auto different = FileIdentityReplacement::differentFile;
  if (!expected) return different;
  if (expected->isDirectory != actual.isDirectory) return different;
  if (!expected->volumeIdentifier || !actual.volumeIdentifier || *expected->volumeIdentifier != *actual.volumeIdentifier) {
    return different;
  }
  // The negated comparison also turns a NaN difference into differentFile.
  if (!expected->creationDate || !actual.creationDate ||
      !(std::abs(expected->creationDate->secondsSince(*actual.creationDate)) <= timestampTolerance)) {
    return different;
  }
  // A later modification, however much later, is what a save does; one that went back is not.
  if (!expected->modificationDate || !actual.modificationDate ||
      !(actual.modificationDate->secondsSinceReferenceDate >=
        expected->modificationDate->secondsSinceReferenceDate - timestampTolerance)) {
    return different;
  }
  return FileIdentityReplacement::rewrittenInPlace;
}

}  // namespace trovane
