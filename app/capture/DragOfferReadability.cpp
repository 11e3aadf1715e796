/*
 * Matches a drag's offered type names against URI lists, text targets and the snapshot's readable
 * types, stopping at the first hit, and wraps that test with the selection's change count in a
 * gate whose callbacks query the selection afresh on every call.
 */
#include "app/capture/DragOfferReadability.h"

#include "core/model/PasteboardSnapshot.h"
#include "platform/qt/PasteboardMimeTypes.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace trovane {
namespace {

// The X targets a text owner offers beside (or instead of) a MIME type.
constexpr std::array<std::string_view, 4> textTargets{"UTF8_STRING", "STRING", "TEXT", "COMPOUND_TEXT"};

bool isReadableType(std::string_view offered) {
  if (PasteboardMimeTypes::isUriList(offered)) return true;
  if (std::find(textTargets.begin(), textTargets.end(), offered) != textTargets.end()) return true;
  const auto type = PasteboardMimeTypes::type(offered);
  if (!type) return false;
  return std::find(PasteboardSnapshot::readableTypes.begin(), PasteboardSnapshot::readableTypes.end(), *type) !=
         PasteboardSnapshot::readableTypes.end();
}

}  // namespace

bool DragOfferReadability::isReadable(const DragOffer& offer) {
  if (!offer.hasOwner) return false;
  if (!offer.typesKnown) return true;
  // A known but empty type list is unreadable, because any_of over nothing is false; an unknown
  // list has already been accepted above.
  return std::any_of(offer.types.begin(), offer.types.end(), [](const std::string& type) { return isReadableType(type); });
}

DragActivationGate DragOfferReadability::gate(DragSelection& selection) {
  return DragActivationGate([&selection] { return selection.changeCount(); },
                            [&selection] { return isReadable(selection.currentOffer()); });
}

}  // namespace trovane
