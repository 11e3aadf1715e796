/*
 * Chooses the message, the shake and the modes to pulse from the destination's kind and the
 * operation in use.
 */
#include "core/policy/drag/DropFeedback.h"

#include "core/model/LocalizedText.h"

namespace trovane {

DropFeedback DropFeedbackResolver::feedback(TransferOperation mode, const DropDestination& destination) {
  // Finder is answered before the mode is looked at, so a move there suggests no other operation.
  if (std::holds_alternative<DropDestination::Finder>(destination.value)) {
    return {L(LocalizedText("여기에는 넣을 수 없습니다 — 권한이나 볼륨을 확인하십시오.")), true, {}};
  }
  const auto* application = std::get_if<DropDestination::Application>(&destination.value);
  // With Finder handled above, a missing application here means there was no destination.
  if (!application) return DropFeedback::silent;
  if (mode == TransferOperation::move) {
    return {L(LocalizedText::format("‘{0}’에는 ‘이동’으로 넣을 수 없습니다 — ‘복사’나 ‘자동’으로 바꾸면 됩니다.",
                                    application->name)),
            true,
            {TransferOperation::copy, TransferOperation::auto_}};
  }
  return {L(LocalizedText::format("‘{0}’에는 파일을 넣을 수 없습니다.", application->name)), true, {}};
}

}  // namespace trovane
