// Feeds arbitrary bytes to the state document reader. Reading may only fail with its two defined
// errors; whatever it reads must write, read back equal, restore without touching the disk, and
// be saved again in a form that reads back. The text must be JSON exactly when a general strict
// parser says so (within the reader's depth bound).
#include "core/model/ShelfFileRestorationPolicy.h"
#include "core/model/ShelfFilePersistenceState.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace trovane;

namespace {

void expectTheSameGrammar(std::string_view text) {
  bool accepted = true;
  try {
    (void)JsonDocument::parse(text, ShelfFilePersistenceState::documentLimits());
  } catch (const JsonDecodingError& error) {
    if (std::string_view(error.debugDescription()).find("nested more than") != std::string_view::npos) return;
    accepted = false;
  }
  if (accepted == nlohmann::json::parse(text.begin(), text.end(), nullptr, false).is_discarded()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  expectTheSameGrammar(text);
  std::optional<ShelfFilePersistenceState> state;
  try {
    state = ShelfFilePersistenceState::decoded(text);
  } catch (const UnsupportedShelfStateVersion& error) {
    if (error.version() < 5) std::abort();
    return 0;
  } catch (const JsonDecodingError&) {
    return 0;
  }

  if (!(ShelfFilePersistenceState::decoded(state->encoded()) == *state)) std::abort();
  const auto rebuilt = ShelfFilePersistenceState::fromPersistedEntries(state->entries(), {});
  if (!(ShelfFilePersistenceState::decoded(rebuilt.encoded()) == rebuilt)) std::abort();

  // Every file reports an unreadable place, so no probe, bookmark or identity reaches the disk.
  const FileProbe probe(PosixFileSystem::shared(), [](const Url&) {
    return FileProbe::Observation{FileProbe::Observation::Unavailable{FileProbeFailure::ioError}, std::nullopt};
  });
  const auto restored = ShelfFileRestorationPolicy::restorableEntries(*state, probe);
  for (const auto& entry : restored) {
    if (!entry.reference && entry.snapshot.items.empty()) std::abort();
    (void)entry.snapshot.needsRestartLossHint();
  }
  const ClipboardHistory history(ShelfFileRestorationPolicy::restorableClipboardItems(*state));
  if (history.items().size() > ClipboardHistory::maximumItemCount) std::abort();

  // What came back is saved again at the next change, and that document must read as well.
  const auto saved = ShelfFilePersistenceState::fromEntries(restored, history.items());
  if (!(ShelfFilePersistenceState::decoded(saved.encoded()) == saved)) std::abort();
  return 0;
}
