// How long the real program's GUI thread goes without turning while another program misbehaves
// beside it, under its own Xvfb: a clipboard owner that never answers, 100 MB of copied text, a
// long copied file list (alone, and with its paths as text beside it, as a file manager offers
// it), 5,000 connections held open on the instance socket, and 20 connections that each send half
// a message. The program's heartbeat (TROVANE_GUI_HEARTBEAT=1) logs the longest gap between its
// 5 ms beats once a second; each case reports the longest gap logged while it ran, beside the
// same figure for an idle run ("idle").
//
// Each case also reports how much more resident memory the program holds once the case has
// played out and two seconds have passed ("resident_growth_mb").
//
// The file lists also report how long the program took to capture them ("capture_ms", from the
// owner's answering its request for the targets to the log's capture line) beside how long a
// plain reader, `xclip -o`, takes to read the same values from the same owner afterwards
// ("plain_reader_ms", its starts included).
//
// TROVANE_BENCH_URI_LINES sets the length of the file list (default 1,000,000 lines; half of it
// for the file manager's).

#include "tests/e2e/support/ChildProcess.h"
#include "tests/e2e/support/GuiHeartbeatLog.h"
#include "tests/e2e/support/ScenarioFolder.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/XvfbSession.h"

#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace trovane::e2e {
namespace {

namespace fs = std::filesystem;

// The resident set of process `pid` in MiB; 0 when it cannot be read.
double residentMebibytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) return std::atof(line.c_str() + 6) / 1024.0;
  }
  return 0;
}

int connectTo(const fs::path& socket) {
  const int connection = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
  if (::connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(connection);
    return -1;
  }
  return connection;
}

enum class Peer { idle, hungOwner, hugeText, longFileList, fileManagerList, heldConnections, halfMessages };

// The real program as a user who has been through the guide, with its heartbeat on.
class Beside {
 public:
  Beside()
      : x_({.folder = folder_.path()}) {
    folder_.write("home/.config/Trovane/" + std::string(TROVANE_MAIN_BUNDLE_ID) + ".plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                  "<key>featureOnboardingCompletedV1</key><true/><key>hasSeenPermissionOnboarding</key><true/>"
                  "</dict></plist>\n");
    trovane_ = std::make_unique<TrovaneProgram>(
        folder_, TrovaneProgram::Options{.display = x_.display(), .qa = false, .environment = {{"TROVANE_GUI_HEARTBEAT", "1"}}});
  }

  bool ready() {
    return trovane_->waitForReady() &&
           trovane_->process().waitForErrorOutput("Clipboard watcher started", programDeadline) &&
           waitUntil(programDeadline, [&] { return heartbeatsAfter(log(), 0) > 0; });
  }
  std::string log() const { return trovane_->process().standardError(); }
  double resident() const { return residentMebibytes(trovane_->process().pid()); }

  std::unique_ptr<ChildProcess> copy(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), BuiltPrograms::helper("clipboard-owner").string());
    auto owner = std::make_unique<ChildProcess>(ChildProcess::Launch{
        arguments, {{"DISPLAY", x_.display()}}, folder_ / "owner.out", folder_ / "owner.err"});
    owner->waitForOutput("ready", programDeadline);
    return owner;
  }

  // How long `xclip -o` takes to read each of `targets` in turn from the clipboard's owner, in
  // milliseconds; none when one did not finish or failed.
  std::optional<double> plainRead(const std::vector<std::string>& targets) {
    const auto started = std::chrono::steady_clock::now();
    for (const auto& target : targets) {
      ChildProcess reader(ChildProcess::Launch{{"xclip", "-selection", "clipboard", "-t", target, "-o"},
                                               {{"DISPLAY", x_.display()}},
                                               folder_ / "plain-reader.out",
                                               folder_ / "plain-reader.err"});
      const auto status = reader.waitForExit(std::chrono::minutes(2));
      if (!status || !status->exited || status->code != 0) return std::nullopt;
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  }

  std::optional<fs::path> instanceSocket() const {
    std::error_code error;
    for (auto entry = fs::recursive_directory_iterator(folder_ / "runtime", error);
         !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
      if (entry->path().extension() == ".socket") return entry->path();
    }
    return std::nullopt;
  }

  // Waits for `count` more heartbeat lines after byte `from` of the log.
  bool heartbeats(std::size_t from, std::size_t count) {
    return waitUntil(programDeadline, [&] { return heartbeatsAfter(log(), from) >= count; });
  }

  const ScenarioFolder& folder() const { return folder_; }

 private:
  ScenarioFolder folder_;
  XvfbSession x_;
  std::unique_ptr<TrovaneProgram> trovane_;
};

void LongestGuiGap(benchmark::State& state, Peer peer) {
  for (auto _ : state) {
    Beside beside;
    if (!beside.ready()) {
      state.SkipWithError(("the program did not start: " + beside.log()).c_str());
      return;
    }
    const std::size_t from = beside.log().size();
    const double residentBefore = beside.resident();
    const auto started = std::chrono::steady_clock::now();
    std::unique_ptr<ChildProcess> owner;
    std::vector<int> connections;
    std::optional<double> captureMilliseconds;
    bool done = true;
    switch (peer) {
      case Peer::idle:
        break;
      case Peer::hungOwner:
        owner = beside.copy({"--never-answer", "--text", "UTF8_STRING", "never sent"});
        done = owner->waitForOutput("ignored TARGETS", programDeadline);
        break;
      case Peer::hugeText: {
        const fs::path text = beside.folder() / "huge.txt";
        std::ofstream(text, std::ios::binary) << std::string(100'000'000, 'x');
        owner = beside.copy({"--file", "UTF8_STRING", text.string()});
        done = waitUntil(std::chrono::minutes(2), [&] {
          return beside.log().find("payload exceeds", from) != std::string::npos;
        });
        break;
      }
      case Peer::longFileList:
      case Peer::fileManagerList: {
        const char* configured = std::getenv("TROVANE_BENCH_URI_LINES");
        // With its paths beside it, the list is half as long: both together stay within the
        // capture's 64 MB budget.
        const long lines = (configured ? std::atol(configured) : 1'000'000) / (peer == Peer::fileManagerList ? 2 : 1);
        const fs::path list = beside.folder() / "list.txt";
        const fs::path paths = beside.folder() / "paths.txt";
        {
          std::ofstream out(list, std::ios::binary);
          std::ofstream pathsOut(paths, std::ios::binary);
          for (long line = 0; line < lines; ++line) {
            out << "file:///home/user/Documents/project/file-" << line << ".txt\r\n";
            if (peer == Peer::fileManagerList) pathsOut << "/home/user/Documents/project/file-" << line << ".txt\n";
          }
        }
        // A file manager offers the paths as text beside the list.
        owner = peer == Peer::longFileList
                    ? beside.copy({"--file", "text/uri-list", list.string()})
                    : beside.copy({"--file", "text/uri-list", list.string(), "--file", "UTF8_STRING", paths.string()});
        // The program looks at the clipboard every half second: its capture starts when it asks
        // the owner for the targets.
        std::optional<std::chrono::steady_clock::time_point> asked;
        done = waitUntil(std::chrono::minutes(2), [&] {
          if (!asked && owner->standardOutput().find("sent TARGETS") != std::string::npos) {
            asked = std::chrono::steady_clock::now();
          }
          const auto log = beside.log();
          return log.find("Clipboard scrap captured", from) != std::string::npos ||
                 log.find("payload exceeds", from) != std::string::npos;
        });
        if (done && asked && beside.log().find("Clipboard scrap captured", from) != std::string::npos) {
          captureMilliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - *asked).count();
        }
        break;
      }
      case Peer::heldConnections:
      case Peer::halfMessages: {
        const auto socket = beside.instanceSocket();
        if (!socket) {
          state.SkipWithError("the program has no instance socket");
          return;
        }
        const int count = peer == Peer::heldConnections ? 5000 : 20;
        for (int i = 0; i < count; ++i) {
          const int connection = connectTo(*socket);
          if (connection < 0) continue;
          if (peer == Peer::halfMessages) (void)::send(connection, "com.kelva", 9, MSG_NOSIGNAL);
          connections.push_back(connection);
        }
        done = !connections.empty();
        break;
      }
    }
    // Two whole seconds of beats after the peer has done its worst.
    const std::size_t after = beside.log().size();
    done = done && beside.heartbeats(after, 2);
    for (const int connection : connections) ::close(connection);
    if (!done) {
      state.SkipWithError(("the case did not play out: " + beside.log().substr(from)).c_str());
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    state.counters["longest_gap_ms"] = longestGapMilliseconds(beside.log(), from);
    state.counters["resident_growth_mb"] = beside.resident() - residentBefore;
    if (peer == Peer::longFileList || peer == Peer::fileManagerList) {
      if (!captureMilliseconds) {
        state.SkipWithError(("the list was not captured: " + beside.log().substr(from)).c_str());
        return;
      }
      // The same values the program takes: the list, and the text beside it when there is one.
      const auto plain = beside.plainRead(peer == Peer::longFileList ? std::vector<std::string>{"text/uri-list"}
                                                                     : std::vector<std::string>{"text/uri-list", "UTF8_STRING"});
      if (!plain) {
        state.SkipWithError("xclip could not read the list");
        return;
      }
      state.counters["capture_ms"] = *captureMilliseconds;
      state.counters["plain_reader_ms"] = *plain;
    }
  }
}

#define TROVANE_GAP_CASE(name) \
  BENCHMARK_CAPTURE(LongestGuiGap, name, Peer::name)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond)
TROVANE_GAP_CASE(idle);
TROVANE_GAP_CASE(hungOwner);
TROVANE_GAP_CASE(hugeText);
TROVANE_GAP_CASE(longFileList);
TROVANE_GAP_CASE(fileManagerList);
TROVANE_GAP_CASE(heldConnections);
TROVANE_GAP_CASE(halfMessages);

}  // namespace
}  // namespace trovane::e2e
