/*
 * Runs a private D-Bus session bus for a scenario and reads widgets over the accessibility bus
 * reached through it. The session part writes a bus configuration, launches the daemon and keeps
 * the address it prints. The tree part asks that bus for the accessibility bus address on first
 * need, keeps one connection to it, and turns replies into plain node snapshots that no longer
 * depend on the bus. Focus signals collect in a list while a wait processes the connection.
 * Looking up an application, listening for focus or pressing opens the connection; the node,
 * parent and focus waits give no value until one of these has.
 */
#include "tests/e2e/support/AccessibilityTree.h"

#include "tests/e2e/support/WaitUntil.h"
#include "tests/support/PrivateBusConfiguration.h"

#include <systemd/sd-bus.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace trovane::e2e {

namespace {

constexpr const char* accessibleInterface = "org.a11y.atspi.Accessible";
// Bit numbers of the accessibility states (AtspiStateType).
constexpr unsigned stateChecked = 4;
constexpr unsigned stateEnabled = 8;
constexpr unsigned stateSensitive = 24;
constexpr unsigned stateShowing = 25;

// Frees a message and an error at the end of a call.
struct Call {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  // Both calls accept the empty initial values, so a call that failed before filling either one is
  // cleaned up the same way. Strings read from the reply point into it and die here, so they must
  // be copied or used while the Call is in scope.
  ~Call() {
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
  }
};

// Returns a copy, since sd-bus hands out a pointer into the message, which the caller's Call soon
// frees. A reply of another type gives no value.
std::optional<std::string> readString(sd_bus_message* reply) {
  const char* text = nullptr;
  if (sd_bus_message_read(reply, "s", &text) < 0 || !text) return std::nullopt;
  return std::string(text);
}

// The service file of a D-Bus service the machine has installed for session buses.
std::optional<std::filesystem::path> installedSessionService(const std::string& name) {
  // These are the XDG defaults, used when the variable is unset or empty. Folders are tried in
  // order and the first that has the file wins.
  std::string dataFolders = "/usr/local/share:/usr/share";
  if (const char* variable = std::getenv("XDG_DATA_DIRS"); variable && *variable) dataFolders = variable;
  std::istringstream folders(dataFolders);
  for (std::string folder; std::getline(folders, folder, ':');) {
    const auto file = std::filesystem::path(folder) / "dbus-1/services" / (name + ".service");
    // An empty entry, as in "/a::/b", would otherwise become a path relative to the working
    // directory.
    if (!folder.empty() && std::filesystem::exists(file)) return file;
  }
  return std::nullopt;
}

// Returns a started connection the caller owns, or null with nothing left to free. Marking it as a
// bus client makes sd-bus send the Hello a message bus expects before other traffic. The call
// timeout is in microseconds, so each method call gives up after 5 seconds.
sd_bus* openBus(const std::string& address) {
  sd_bus* bus = nullptr;
  if (sd_bus_new(&bus) < 0) return nullptr;
  if (sd_bus_set_address(bus, address.c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 || sd_bus_start(bus) < 0) {
    sd_bus_unref(bus);
    return nullptr;
  }
  // A program busy on its GUI thread answers late; one that hangs must not hang the scenario.
  sd_bus_set_method_call_timeout(bus, 5'000'000);
  return bus;
}

}  // namespace

// The folders, service file and configuration must all exist before the daemon is launched,
// because it reads them as it starts. The folder has to be fresh for each session: copying the
// service file throws if a copy is already there.
AccessibilitySession::AccessibilitySession(const std::filesystem::path& folder, const std::string& display) {
  // Everything the bus and the accessibility bus it starts write stays in the scenario's folder,
  // and the accessibility bus is the only service that starts on demand on it: with the system's
  // session configuration a real portal would answer the program's questions about the desktop.
  const auto busFolder = folder / "session-bus";
  const auto services = busFolder / "services";
  for (const char* name : {"services", "home", "runtime"}) std::filesystem::create_directories(busFolder / name);
  // The XDG rules require the runtime directory to be accessible to its owner alone.
  std::filesystem::permissions(busFolder / "runtime", std::filesystem::perms::owner_all);
  const auto launcher = installedSessionService("org.a11y.Bus");
  if (!launcher) throw std::runtime_error("no org.a11y.Bus service is installed (at-spi2-core)");
  std::filesystem::copy_file(*launcher, services / launcher->filename());
  const auto configuration = busFolder / "bus.conf";
  // The temporary stream is closed at the end of this statement, so the configuration is
  // completely written before the daemon opens it.
  std::ofstream(configuration) << testing::privateBusConfiguration(busFolder, services);
  const auto home = busFolder / "home";
  daemon_ = std::make_unique<ChildProcess>(ChildProcess::Launch{
      {"dbus-daemon", "--config-file=" + configuration.string(), "--nofork", "--nopidfile", "--print-address=1"},
      // The accessibility bus it starts on demand inherits these.
      {{"DISPLAY", display},
       {"DBUS_SESSION_BUS_ADDRESS", std::nullopt},
       {"HOME", home.string()},
       {"XDG_RUNTIME_DIR", (busFolder / "runtime").string()},
       {"XDG_CONFIG_HOME", (home / "config").string()},
       {"XDG_CACHE_HOME", (home / "cache").string()},
       {"XDG_DATA_HOME", (home / "data").string()},
       {"XDG_STATE_HOME", (home / "state").string()}},
      folder / "session-bus.out",
      folder / "session-bus.err"});
  // The daemon prints its address as one line on standard output, so the newline shows that the
  // address is complete and not cut in the middle.
  if (!daemon_->waitForOutput("\n", programDeadline)) {
    throw std::runtime_error("the session bus did not start: " + daemon_->standardError());
  }
  const std::string output = daemon_->standardOutput();
  address_ = output.substr(0, output.find('\n'));
}

AccessibilitySession::~AccessibilitySession() {
  using namespace std::chrono_literals;
  daemon_->stop(5s);
}

std::map<std::string, std::optional<std::string>> AccessibilitySession::environment() const {
  // Besides the bus address, the two Qt variables make Qt programs publish their widgets without a
  // screen reader running.
  return {{"DBUS_SESSION_BUS_ADDRESS", address_}, {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}, {"QT_ACCESSIBILITY", "1"}};
}

// The pointers refer into this tree and are valid only while it lives unchanged. An explicit stack
// replaces recursion; children are pushed in reverse so that they come off in order. With children
// A and B, B is pushed first, then A, and A with all its descendants is visited before B.
std::vector<const AccessibleNode*> AccessibleNode::findAll(
    const std::function<bool(const AccessibleNode&)>& matches) const {
  std::vector<const AccessibleNode*> found;
  std::vector<const AccessibleNode*> pending{this};
  while (!pending.empty()) {
    const AccessibleNode* node = pending.back();
    pending.pop_back();
    if (matches(*node)) found.push_back(node);
    for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) pending.push_back(&*child);
  }
  return found;
}

// Gives a copy of the first match in depth-first order, including its subtree, so the result can
// outlive this tree. The whole tree is searched even when an early node matches.
std::optional<AccessibleNode> AccessibleNode::find(const std::function<bool(const AccessibleNode&)>& matches) const {
  const auto found = findAll(matches);
  if (found.empty()) return std::nullopt;
  return *found.front();
}

// A shown, enabled button gives a line such as: push button "OK" showing 80x24+10+20, that is
// width, height, then position.
std::string AccessibleNode::describe(int indent) const {
  std::ostringstream out;
  out << std::string(indent * 2, ' ') << role << " \"" << name << "\"" << (enabled ? "" : " disabled")
      << (checked ? " checked" : "") << (showing ? " showing" : "") << " " << width << "x" << height << "+" << x << "+"
      << y << "\n";
  for (const auto& child : children) out << child.describe(indent + 1);
  return out.str();
}

// Only a reference is kept, and the address is read from it when connecting, so the session must
// outlive the tree.
AccessibilityTree::AccessibilityTree(const AccessibilitySession& session) : session_(session) {}

AccessibilityTree::~AccessibilityTree() {
  sd_bus_slot_unref(focusSlot_);
  sd_bus_flush_close_unref(bus_);
}

// Runs inside sd_bus_process, which only waitForFocusMovedFrom calls; signals arriving during
// other calls stay queued until then. Objects are appended, so the back of the list is the latest
// to gain focus. Returning 0 lets sd-bus go on to other handlers.
int AccessibilityTree::focusChanged(sd_bus_message* message, void* tree, sd_bus_error*) {
  const char* detail = nullptr;
  std::int32_t gained = 0;
  // The signal carries the state's name and 1 for gained or 0 for lost. Losses are dropped, so the
  // last holder stays on the list even after it loses focus.
  if (sd_bus_message_read(message, "si", &detail, &gained) < 0 || gained != 1) return 0;
  const char* sender = sd_bus_message_get_sender(message);
  const char* path = sd_bus_message_get_path(message);
  if (sender && path) static_cast<AccessibilityTree*>(tree)->focused_.push_back({sender, path});
  return 0;
}

// The wait also opens the connection that the match below needs. Its condition accepts any tree,
// so it ends as soon as the application answers.
bool AccessibilityTree::listenForFocus(const std::string& application) {
  if (!waitFor(application, programDeadline, [](const AccessibleNode&) { return true; })) return false;
  // A second call keeps the existing match; adding another would record each focus change twice.
  if (!focusSlot_ &&
      sd_bus_add_match(bus_, &focusSlot_,
                       "type='signal',interface='org.a11y.atspi.Event.Object',member='StateChanged',arg0='focused'",
                       &AccessibilityTree::focusChanged, this) < 0) {
    return false;
  }
  // Programs send only the events someone registered for.
  Call call;
  constexpr const char* event = "object:state-changed:focused";
  // This form takes the event, an array of properties (0 is its element count, so it is empty) and
  // an application name, empty here. A registry that rejects it is tried with the event alone
  // below.
  if (sd_bus_call_method(bus_, "org.a11y.atspi.Registry", "/org/a11y/atspi/registry", "org.a11y.atspi.Registry",
                         "RegisterEvent", &call.error, &call.reply, "sass", event, 0, "") >= 0) {
    return true;
  }
  // A fresh Call is needed because the first may already hold the error of the failed attempt.
  Call older;
  return sd_bus_call_method(bus_, "org.a11y.atspi.Registry", "/org/a11y/atspi/registry", "org.a11y.atspi.Registry",
                            "RegisterEvent", &older.error, &older.reply, "s", event) >= 0;
}

std::optional<AccessibleObject> AccessibilityTree::waitForFocus(
    std::chrono::milliseconds timeout, const std::function<bool(const AccessibleNode&)>& condition) {
  return waitForFocusMovedFrom(std::nullopt, timeout, condition);
}

std::optional<AccessibleNode> AccessibilityTree::node(const AccessibleObject& object) {
  if (!bus_) return std::nullopt;
  return read(object.service, object.path, 0);
}

// Focus recorded before the call counts too, since the list is not cleared. If the latest entry is
// row 1 and `previous` is row 1, it keeps waiting; once row 2 is appended, that row is tested.
// Only the latest entry is looked at, so a row passed over between two checks is not reported.
std::optional<AccessibleObject> AccessibilityTree::waitForFocusMovedFrom(
    const std::optional<AccessibleObject>& previous, std::chrono::milliseconds timeout,
    const std::function<bool(const AccessibleNode&)>& condition) {
  if (!bus_) return std::nullopt;
  std::optional<AccessibleObject> found;
  waitUntil(timeout, [&] {
    // Handles all queued messages first, so that the test below sees the newest focus and not a
    // stale one.
    while (sd_bus_process(bus_, nullptr) > 0) {
    }
    if (focused_.empty()) return false;
    const AccessibleObject& object = focused_.back();
    if (previous && object == *previous) return false;
    const auto node = read(object.service, object.path, 0);
    // A widget that does not answer or does not yet satisfy the condition is read again at the
    // next attempt, until the timeout.
    if (!node || !condition(*node)) return false;
    found = object;
    return true;
  });
  return found;
}

std::optional<AccessibleNode> AccessibilityTree::parentTree(const AccessibleObject& object) {
  if (!bus_) return std::nullopt;
  Call call;
  if (sd_bus_get_property(bus_, object.service.c_str(), object.path.c_str(), accessibleInterface, "Parent",
                          &call.error, &call.reply, "(so)") < 0) {
    return std::nullopt;
  }
  const char* service = nullptr;
  const char* path = nullptr;
  if (sd_bus_message_read(call.reply, "(so)", &service, &path) < 0 || !service || !path) return std::nullopt;
  // Both strings still belong to the reply, which lives until this function returns. The depth of
  // 40 bounds the walk.
  return read(service, path, 40);
}

// Takes two steps: the session bus is opened only to ask for the accessibility bus address, then
// closed. On failure `bus_` stays null, so a later call tries again from the start.
bool AccessibilityTree::connect() {
  if (bus_) return true;
  sd_bus* session = openBus(session_.sessionBusAddress());
  if (!session) return false;
  std::optional<std::string> address;
  {
    // This scope releases the reply before its connection is closed; the address has been copied
    // out by then.
    Call call;
    // Starts the accessibility bus when it is not running yet.
    if (sd_bus_call_method(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", &call.error,
                           &call.reply, "") >= 0) {
      address = readString(call.reply);
    }
  }
  sd_bus_flush_close_unref(session);
  if (!address || address->empty()) return false;
  bus_ = openBus(*address);
  return bus_ != nullptr;
}

bool AccessibilityTree::press(const AccessibleNode& node) {
  if (!bus_ && !connect()) return false;
  Call call;
  // sd-bus stores a D-Bus boolean in an int, so a bool here would be overwritten past its end.
  int done = 0;
  return sd_bus_call_method(bus_, node.service.c_str(), node.path.c_str(), "org.a11y.atspi.Action", "DoAction",
                            &call.error, &call.reply, "i", 0) >= 0 &&
         sd_bus_message_read(call.reply, "b", &done) >= 0 && done != 0;
}

// Needs an open connection. Only a failed role request means that the widget is gone; any other
// request that fails leaves the field defaults, so a partly answering widget still yields a node.
std::optional<AccessibleNode> AccessibilityTree::read(const std::string& service, const std::string& path, int depth) {
  AccessibleNode node;
  node.service = service;
  node.path = path;
  {
    Call call;
    if (sd_bus_call_method(bus_, service.c_str(), path.c_str(), accessibleInterface, "GetRoleName", &call.error,
                           &call.reply, "") < 0) {
      return std::nullopt;
    }
    node.role = readString(call.reply).value_or("");
  }
  for (auto [property, text] : {std::pair{"Name", &node.name}, std::pair{"Description", &node.description}}) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    char* value = nullptr;
    if (sd_bus_get_property_string(bus_, service.c_str(), path.c_str(), accessibleInterface, property, &error, &value) >=
            0 &&
        value) {
      *text = value;
    }
    // sd-bus allocates this string for the caller; it stays null on failure, which free accepts.
    free(value);
    sd_bus_error_free(&error);
  }
  {
    Call call;
    const void* words = nullptr;
    std::size_t size = 0;
    if (sd_bus_call_method(bus_, service.c_str(), path.c_str(), accessibleInterface, "GetState", &call.error,
                           &call.reply, "") >= 0 &&
        sd_bus_message_read_array(call.reply, 'u', &words, &size) >= 0) {
      const auto* states = static_cast<const std::uint32_t*>(words);
      const std::size_t count = size / sizeof(std::uint32_t);
      // The states arrive as 32-bit words and `size` is in bytes, so 8 bytes make 2 words. Bit 25
      // is bit 25 of word 0, and bit 32 would be bit 0 of word 1. A bit beyond the words received
      // counts as unset.
      const auto has = [&](unsigned bit) { return bit / 32 < count && (states[bit / 32] >> (bit % 32)) & 1u; };
      node.enabled = has(stateEnabled) && has(stateSensitive);
      node.checked = has(stateChecked);
      node.showing = has(stateShowing);
    }
  }
  {
    Call call;
    // Screen coordinates (coordinate type 0).
    if (sd_bus_call_method(bus_, service.c_str(), path.c_str(), "org.a11y.atspi.Component", "GetExtents", &call.error,
                           &call.reply, "u", 0u) >= 0) {
      std::int32_t x = 0, y = 0, width = 0, height = 0;
      if (sd_bus_message_read(call.reply, "(iiii)", &x, &y, &width, &height) >= 0) {
        node.x = x;
        node.y = y;
        node.width = width;
        node.height = height;
      }
    }
  }
  if (depth <= 0) return node;
  // The references are copied out so that the reply is freed before the recursion, rather than one
  // being held at each level.
  std::vector<std::pair<std::string, std::string>> children;
  {
    Call call;
    if (sd_bus_call_method(bus_, service.c_str(), path.c_str(), accessibleInterface, "GetChildren", &call.error,
                           &call.reply, "") < 0 ||
        sd_bus_message_enter_container(call.reply, 'a', "(so)") < 0) {
      return node;
    }
    const char* childService = nullptr;
    const char* childPath = nullptr;
    while (sd_bus_message_read(call.reply, "(so)", &childService, &childPath) > 0) {
      children.emplace_back(childService, childPath);
    }
  }
  for (const auto& [childService, childPath] : children) {
    // A child that vanished since the list was fetched is left out, so the node may have fewer
    // children than its program reported.
    if (auto child = read(childService, childPath, depth - 1)) node.children.push_back(std::move(*child));
  }
  return node;
}

std::optional<AccessibleNode> AccessibilityTree::application(const std::string& name) {
  if (!connect()) return std::nullopt;
  std::vector<std::pair<std::string, std::string>> applications;
  {
    Call call;
    if (sd_bus_call_method(bus_, "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root", accessibleInterface,
                           "GetChildren", &call.error, &call.reply, "") < 0 ||
        sd_bus_message_enter_container(call.reply, 'a', "(so)") < 0) {
      return std::nullopt;
    }
    const char* service = nullptr;
    const char* path = nullptr;
    while (sd_bus_message_read(call.reply, "(so)", &service, &path) > 0) applications.emplace_back(service, path);
  }
  for (const auto& [service, path] : applications) {
    // Reads each root alone to compare names, and fetches the full tree only for the first match.
    // That second read can still give no value if the program exits in between.
    auto root = read(service, path, 0);
    if (root && root->name == name) return read(service, path, 40);
  }
  return std::nullopt;
}

// Each attempt replaces `last`, so a program that disappears yields no value even if it was read
// earlier. After a timeout the tree returned may not satisfy the condition, so callers must check
// it themselves.
std::optional<AccessibleNode> AccessibilityTree::waitFor(const std::string& name, std::chrono::milliseconds timeout,
                                                         const std::function<bool(const AccessibleNode&)>& condition) {
  std::optional<AccessibleNode> last;
  waitUntil(timeout, [&] {
    last = application(name);
    return last && condition(*last);
  });
  return last;
}

}  // namespace trovane::e2e
