#pragma once

namespace trovane {

// How strictly a file action re-checks that an entry's file is still the one on the shelf.
enum class FileActionIdentityRequirement {
  // A file rewritten in place at its path still passes (opening, previewing, revealing, info).
  allowRewrittenInPlace,
  // Such a file is refused like a replaced one (colour tags).
  exact,
};

}  // namespace trovane
