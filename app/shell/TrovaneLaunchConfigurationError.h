/*
 * Defines the error thrown when the QA arguments of a launch are refused, together with the table
 * that names its cases. Both ways of making one, the public constructor for a bare case and the
 * factory for the case with a system error number, go through one private constructor. That
 * constructor stores the case and the number and composes the text from them, and nothing changes
 * the three afterwards, so the accessors simply hand them out.
 */
#pragma once

#include "foundation/RawValue.h"

#include <cstdint>
#include <exception>
#include <string>

namespace trovane {

// Why the QA arguments of a launch were refused. Only the first case carries a value: the
// system error number of the failed attempt to make the run's private state folder.
class TrovaneLaunchConfigurationError : public std::exception {
 public:
  // A new case also needs an entry in the `RawValueTable` below, with the array size raised to
  // match.
  enum class Case {
    couldNotCreatePrivateQAStateRoot,
    invalidQAOnboarding,
    invalidQALanguage,
    qaLanguageRequiresQARoot,
    missingQARootValue,
    duplicateQARootArgument,
    qaRootMustBeAbsolute,
    qaRootDoesNotExist,
    qaRootIsNotDirectory,
    qaRootOutsideTemporaryDirectory,
    qaAppearanceRequiresQARoot,
    missingQAAppearanceValue,
    duplicateQAAppearanceArgument,
    invalidQAAppearance,
    qaThemeRequiresQARoot,
    missingQAThemeValue,
    duplicateQAThemeArgument,
    invalidQATheme,
    qaOpenShelfRequiresQARoot,
    missingQASnapshotDirValue,
    qaSnapshotDirRequiresQARoot,
    qaSnapshotDirDoesNotExist,
    qaSnapshotDirOutsideTemporaryDirectory,
  };

  // A case without a value.
  explicit TrovaneLaunchConfigurationError(Case kind) : TrovaneLaunchConfigurationError(kind, 0) {}
  // The only way to set an error number from outside. For 13 the printed form is
  // "couldNotCreatePrivateQAStateRoot(13)".
  static TrovaneLaunchConfigurationError couldNotCreatePrivateQAStateRoot(std::int32_t errorNumber) {
    return TrovaneLaunchConfigurationError(Case::couldNotCreatePrivateQAStateRoot, errorNumber);
  }

  Case kind() const { return kind_; }
  // Zero for every case but `couldNotCreatePrivateQAStateRoot`.
  std::int32_t errorNumber() const { return errorNumber_; }
  // The case name, with "(<error number>)" appended for the case that carries one.
  const std::string& printedForm() const { return printed_; }
  // The pointer refers to the stored text and is valid only as long as this object lives;
  // returning it allocates nothing, which suits `noexcept`.
  const char* what() const noexcept override { return printed_.c_str(); }

  // The text is left out because it follows entirely from the two values compared.
  bool operator==(const TrovaneLaunchConfigurationError& other) const {
    return kind_ == other.kind_ && errorNumber_ == other.errorNumber_;
  }

 private:
  TrovaneLaunchConfigurationError(Case kind, std::int32_t errorNumber);

  Case kind_;
  std::int32_t errorNumber_;
  std::string printed_;
};

// Gives each case its printed name. The size must equal the number of entries: one too small does
// not compile, while one too large compiles and fills the rest with the first case and an empty
// name.
template <>
struct RawValueTable<TrovaneLaunchConfigurationError::Case> {
  using Case = TrovaneLaunchConfigurationError::Case;
  static constexpr std::array<std::pair<Case, std::string_view>, 23> entries{{
      {Case::couldNotCreatePrivateQAStateRoot, "couldNotCreatePrivateQAStateRoot"},
      {Case::invalidQAOnboarding, "invalidQAOnboarding"},
      {Case::invalidQALanguage, "invalidQALanguage"},
      {Case::qaLanguageRequiresQARoot, "qaLanguageRequiresQARoot"},
      {Case::missingQARootValue, "missingQARootValue"},
      {Case::duplicateQARootArgument, "duplicateQARootArgument"},
      {Case::qaRootMustBeAbsolute, "qaRootMustBeAbsolute"},
      {Case::qaRootDoesNotExist, "qaRootDoesNotExist"},
      {Case::qaRootIsNotDirectory, "qaRootIsNotDirectory"},
      {Case::qaRootOutsideTemporaryDirectory, "qaRootOutsideTemporaryDirectory"},
      {Case::qaAppearanceRequiresQARoot, "qaAppearanceRequiresQARoot"},
      {Case::missingQAAppearanceValue, "missingQAAppearanceValue"},
      {Case::duplicateQAAppearanceArgument, "duplicateQAAppearanceArgument"},
      {Case::invalidQAAppearance, "invalidQAAppearance"},
      {Case::qaThemeRequiresQARoot, "qaThemeRequiresQARoot"},
      {Case::missingQAThemeValue, "missingQAThemeValue"},
      {Case::duplicateQAThemeArgument, "duplicateQAThemeArgument"},
      {Case::invalidQATheme, "invalidQATheme"},
      {Case::qaOpenShelfRequiresQARoot, "qaOpenShelfRequiresQARoot"},
      {Case::missingQASnapshotDirValue, "missingQASnapshotDirValue"},
      {Case::qaSnapshotDirRequiresQARoot, "qaSnapshotDirRequiresQARoot"},
      {Case::qaSnapshotDirDoesNotExist, "qaSnapshotDirDoesNotExist"},
      {Case::qaSnapshotDirOutsideTemporaryDirectory, "qaSnapshotDirOutsideTemporaryDirectory"},
  }};
};

}  // namespace trovane
