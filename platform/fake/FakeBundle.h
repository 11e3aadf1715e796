/*
 * Answers each bundle query straight from a public field, so assigning a field changes the next
 * answer.
 */
#pragma once

#include "platform/Bundle.h"

namespace trovane {

class FakeBundle final : public Bundle {
 public:
  std::filesystem::path bundleFolder() const override { return folder; }
  std::optional<std::filesystem::path> resourceFolder() const override { return resources; }
  std::filesystem::path executableFolder() const override { return executables; }
  // Refers to the field itself, so the reference must not be used after this object is gone.
  const InfoDictionary& infoDictionary() const override { return info; }

  std::filesystem::path folder;
  std::optional<std::filesystem::path> resources;
  std::filesystem::path executables;
  InfoDictionary info;
};

}  // namespace trovane
