/*
 * Holds a list of languages in memory and hands out a copy on each request, so a list already
 * taken does not change when another is set.
 */
#pragma once

#include "platform/PreferredLanguages.h"

namespace trovane {

class FakePreferredLanguages final : public PreferredLanguages {
 public:
  FakePreferredLanguages() = default;
  explicit FakePreferredLanguages(std::vector<std::string> languages) : languages_(std::move(languages)) {}

  std::vector<std::string> languages() const override { return languages_; }
  void setLanguages(std::vector<std::string> languages) { languages_ = std::move(languages); }

 private:
  std::vector<std::string> languages_;
};

}  // namespace trovane
