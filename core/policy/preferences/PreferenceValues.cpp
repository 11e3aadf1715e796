/*
 * Supplies the menu texts for the theme and appearance choices and converts the default transfer
 * operation to and from its stored text. The texts are looked up on each call, so nothing here
 * holds on to an earlier language.
 */
#include "core/policy/preferences/PreferenceValues.h"

#include "core/model/LocalizedText.h"

namespace trovane {

template <>
std::string StoredChoice<ShelfTheme>::menuTitle() {
  return L(LocalizedText("테마"));
}

template <>
std::string StoredChoice<ShelfTheme>::menuDetail(ShelfTheme theme) {
  switch (theme) {
    case ShelfTheme::systemGlass:
      return L(LocalizedText("시스템 글래스"));
    case ShelfTheme::warmShelf:
      return L(LocalizedText("웜 선반"));
    case ShelfTheme::nativeTeal:
      return L(LocalizedText("네이티브 틸"));
    case ShelfTheme::indigoStudio:
      return L(LocalizedText("인디고 스튜디오"));
  }
  // Reached only by a value outside the named cases, which gets an empty text.
  return {};
}

template <>
std::string StoredChoice<AppearancePreference>::menuTitle() {
  return L(LocalizedText("화면 모드"));
}

template <>
std::string StoredChoice<AppearancePreference>::menuDetail(AppearancePreference appearance) {
  switch (appearance) {
    case AppearancePreference::system:
      return L(LocalizedText("시스템"));
    case AppearancePreference::light:
      return L(LocalizedText("라이트"));
    case AppearancePreference::dark:
      return L(LocalizedText("다크"));
  }
  return {};
}

// An empty optional equals neither text, so it falls through to auto like an unknown one; "Copy"
// does too, as case counts.
TransferOperation DefaultTransferOperationPreference::operation(std::optional<std::string_view> storedValue) {
  if (storedValue == "copy") return TransferOperation::copy;
  if (storedValue == "move") return TransferOperation::move;
  return TransferOperation::auto_;
}

std::string DefaultTransferOperationPreference::storedValue(TransferOperation operation) {
  switch (operation) {
    case TransferOperation::auto_:
      return "auto";
    case TransferOperation::copy:
      return "copy";
    case TransferOperation::move:
      return "move";
  }
  return "auto";
}

// No value means leave the stored text alone. Running this again later would also turn a "move"
// the user has since chosen into "auto", so the caller must limit it to the upgrade.
std::optional<std::string> DefaultTransferOperationPreference::migratedLegacyStoredValue(
    std::optional<std::string_view> storedValue) {
  if (storedValue == "move") return std::string("auto");
  return std::nullopt;
}

}  // namespace trovane
