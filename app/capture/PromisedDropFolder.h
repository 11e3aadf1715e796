#pragma once

#include "core/policy/release/TrovaneAppIdentity.h"
#include "platform/Environment.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trovane {

// The folders promised files land in: one per drop, named by a new UUID (upper case) inside
// "PromisedDrops" of the program's data folder, made 0700. Senders choose the file names, so a
// name is taken only when it is one path component, and a file we write ourselves never replaces
// anything. Every operation that can fail throws std::system_error carrying the errno.
struct PromisedDropFolder {
  static constexpr std::string_view folderName = "PromisedDrops";

  // The QA run's private state folder in QA mode, else $XDG_DATA_HOME/<Trovane or Trovane Dev>,
  // each with "PromisedDrops"; no value when neither is known.
  static std::optional<std::filesystem::path> forLaunch(const Environment& environment,
                                                        const TrovaneAppIdentity& identity,
                                                        const std::optional<std::filesystem::path>& qaStateRoot);

  // Makes `root` (and missing folders above it) and a new folder for one drop inside it, all 0700;
  // answers the drop's folder.
  static std::filesystem::path make(const std::filesystem::path& root);
  // `make(root)` on a thread of its own, waited for at most `bound`: a data folder that does not
  // answer by then fails the drop (ETIMEDOUT, as does a thread that cannot start), and the folder
  // it makes afterwards is removed as soon as it is made, so nothing is left without a drop.
  using Maker = std::function<std::filesystem::path(const std::filesystem::path&)>;
  static std::filesystem::path makeWithin(const std::filesystem::path& root, std::chrono::milliseconds bound,
                                          const Maker& make = PromisedDropFolder::make);

  // The longest file name the file systems we write to take (NAME_MAX).
  static constexpr std::size_t maximumNameBytes = 255;

  // Whether a sender's file name is one path component we are willing to show: not empty, not "."
  // or "..", no "/", no control character (C0, DEL, C1), at most maximumNameBytes bytes.
  static bool isSafeName(std::string_view name);

  // Creates the file `name` in `folder` for writing, mode 0600, failing (EEXIST) when anything is
  // already there and never through a symbolic link; answers the open descriptor.
  static int createFile(const std::filesystem::path& folder, std::string_view name);
  // Writes `bytes` to a descriptor from createFile, syncs and closes it. On failure the file at
  // `path` is removed (it holds a part only) and the error thrown.
  static void writeAndClose(int descriptor, const std::filesystem::path& path, std::string_view bytes);

  // One thing a sender put directly in a drop's folder, as it stands now. Two looks at the same
  // thing compare equal only when nothing in it changed: its bytes, the newest modification and,
  // for a folder, how many things it holds, all counted without following links.
  struct Arrival {
    std::string name;
    bool isFolder = false;
    std::uint64_t bytes = 0;
    std::uint64_t items = 0;
    std::int64_t newestModificationNs = 0;
    bool operator==(const Arrival&) const = default;
  };
  // How many things one look reads at most, inside folders included: the landing looks on the GUI
  // thread, so a look must stay short. A larger delivery may land before its sender is done with
  // the part no look reads; what lands is the folder, which then fills in place.
  static constexpr std::size_t maximumLookedAtItems = 1024;

  // The regular files and folders directly in `folder`, in byte order of their names. Symbolic
  // links, devices, pipes and sockets, names that are not safe (isSafeName) and everything past
  // maximumLookedAtItems are left out; nothing is followed out of the folder. Empty when the
  // folder cannot be read.
  static std::vector<Arrival> arrivals(const std::filesystem::path& folder);

  // Removes the folder when it is empty (a drop that brought nothing); never throws.
  static void removeIfEmpty(const std::filesystem::path& folder) noexcept;
  // Removes what landed at `arrival` (a file, or a folder with all it holds, never following a
  // link out of it), then its drop folder when that is left empty: a promised file the shelf
  // refused. Never throws; off the GUI thread.
  static void discard(const std::filesystem::path& arrival) noexcept;
  // A drop whose sender was answered "taken" before its files landed: "<folder>.taken" beside
  // the drop's folder, until they are on the shelf. Whatever such a folder holds belongs on the
  // shelf, even after an exit before it landed: the next start adopts it.
  static constexpr std::string_view takenSuffix = ".taken";
  // Marks the drop folder `folder` taken; throws std::system_error. Off the GUI thread.
  static void markTaken(const std::filesystem::path& folder);
  // Its mark goes once what it held is on the shelf (or refused). Never throws; off the GUI thread.
  static void unmarkTaken(const std::filesystem::path& folder) noexcept;
  struct TakenFolder {
    std::filesystem::path folder;
    // When it was marked, in nanoseconds since the epoch.
    std::int64_t markedNs = 0;
  };
  // The drop folders in `root` marked taken whose mark was made before `markedBeforeNs`: those of
  // earlier runs, in name order. Never throws; off the GUI thread.
  static std::vector<TakenFolder> takenFolders(const std::filesystem::path& root, std::int64_t markedBeforeNs) noexcept;

  // Removes the drop folders directly in `root` that are empty and were last changed before
  // `changedBeforeNs` (nanoseconds since the epoch): those an earlier run left, never one a drop of
  // this run is waiting on. Never throws; off the GUI thread.
  static void removeEmptyFolders(const std::filesystem::path& root, std::int64_t changedBeforeNs) noexcept;
};

}  // namespace trovane
