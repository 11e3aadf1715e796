#pragma once

#include <filesystem>

namespace trovane {

// `path` made absolute against the working folder, every symbolic link in it resolved (a
// dangling one too, to the place it names), "." and ".." taken out and no trailing "/": the
// form in which QA paths are compared with the temporary folder and with each other. Parts that
// do not exist are kept as written.
std::filesystem::path resolvingSymlinksInPath(const std::filesystem::path& path);

// Whether `path` lies strictly inside `folder` (both resolved).
bool isStrictlyInside(const std::filesystem::path& path, const std::filesystem::path& folder);

}  // namespace trovane
