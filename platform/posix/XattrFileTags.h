#pragma once

#include "platform/FileTags.h"

#include <string_view>

namespace trovane {

// Tag names in the extended attribute "user.xdg.tags": the names joined by commas. Reading
// drops empty parts; writing an empty list removes the attribute.
class XattrFileTags final : public FileTags {
 public:
  static constexpr std::string_view attributeName = "user.xdg.tags";

  std::vector<std::string> tagNames(const std::string& path) const override;
  void setTagNames(const std::string& path, const std::vector<std::string>& names) const override;

  static const XattrFileTags& shared();
};

}  // namespace trovane
