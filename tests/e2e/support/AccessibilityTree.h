#pragma once

#include "tests/e2e/support/ChildProcess.h"

#include <systemd/sd-bus.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>


namespace trovane::e2e {

// A D-Bus session bus of the scenario's own, on which the desktop's accessibility bus starts on
// demand: programs given `environment()` publish their widgets there, as they do for a screen
// reader. Stopped when destroyed (the accessibility bus ends with it).
class AccessibilitySession {
 public:
  // Throws std::runtime_error when the bus does not come up in time.
  AccessibilitySession(const std::filesystem::path& folder, const std::string& display);
  ~AccessibilitySession();
  AccessibilitySession(const AccessibilitySession&) = delete;
  AccessibilitySession& operator=(const AccessibilitySession&) = delete;

  const std::string& sessionBusAddress() const { return address_; }
  // What a program needs to join the session and publish its widgets.
  std::map<std::string, std::optional<std::string>> environment() const;

 private:
  std::string address_;
  std::unique_ptr<ChildProcess> daemon_;
};

// One widget as a screen reader sees it.
struct AccessibleNode {
  std::string role;  // the role's name: "push button", "menu item", "label"...
  std::string name;
  std::string description;
  bool enabled = false;
  bool checked = false;
  bool showing = false;
  // On the screen, in pixels.
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  std::vector<AccessibleNode> children;
  // Where the widget answers on the bus.
  std::string service;
  std::string path;

  int centerX() const { return x + width / 2; }
  int centerY() const { return y + height / 2; }
  // This node and every node below it, depth first, that satisfies `matches`.
  std::vector<const AccessibleNode*> findAll(const std::function<bool(const AccessibleNode&)>& matches) const;
  std::optional<AccessibleNode> find(const std::function<bool(const AccessibleNode&)>& matches) const;
  // One line per node, indented by depth: for the message of a failed expectation.
  std::string describe(int indent = 0) const;
};

// A widget on the accessibility bus: the connection of its program and its object path.
struct AccessibleObject {
  std::string service;
  std::string path;
  bool operator==(const AccessibleObject&) const = default;
};

// Reads the accessible tree of one application from the session's accessibility bus.
class AccessibilityTree {
 public:
  explicit AccessibilityTree(const AccessibilitySession& session);
  ~AccessibilityTree();
  AccessibilityTree(const AccessibilityTree&) = delete;
  AccessibilityTree& operator=(const AccessibilityTree&) = delete;

  // The tree of the application of that name (its top-level windows are the children), as it is
  // now; no value while no such application is registered or it does not answer.
  std::optional<AccessibleNode> application(const std::string& name);
  // Asks again until `condition` holds for the application's tree or the timeout passes; the
  // last tree read, or no value.
  std::optional<AccessibleNode> waitFor(const std::string& name, std::chrono::milliseconds timeout,
                                        const std::function<bool(const AccessibleNode&)>& condition);

  // Follows focus from now on, as a screen reader does: programs then announce each widget that
  // takes the focus (menus and their rows, which are no child of the application, included).
  // Waits for the application of that name first: a program that joins the bus later never
  // learns of the listener.
  bool listenForFocus(const std::string& application);
  // The widget that holds the focus (the last to take it), waited for until it satisfies
  // `condition`.
  std::optional<AccessibleObject> waitForFocus(std::chrono::milliseconds timeout,
                                               const std::function<bool(const AccessibleNode&)>& condition);
  // The same, once the focus has moved on from `previous` (a key typed moves it to another row).
  std::optional<AccessibleObject> waitForFocusMovedFrom(const std::optional<AccessibleObject>& previous,
                                                        std::chrono::milliseconds timeout,
                                                        const std::function<bool(const AccessibleNode&)>& condition);
  // The widget of `object` as it is now (without its children), when it answers.
  std::optional<AccessibleNode> node(const AccessibleObject& object);
  // The tree of the widget holding `object` (its parent), when it answers.
  std::optional<AccessibleNode> parentTree(const AccessibleObject& object);
  // Runs the widget's first action (a button's press), as a screen reader's user does; false
  // when the widget has none or did not answer.
  bool press(const AccessibleNode& node);

 private:
  static int focusChanged(sd_bus_message* message, void* tree, sd_bus_error* error);
  bool connect();
  std::optional<AccessibleNode> read(const std::string& service, const std::string& path, int depth);

  const AccessibilitySession& session_;
  sd_bus* bus_ = nullptr;
  sd_bus_slot* focusSlot_ = nullptr;
  std::vector<AccessibleObject> focused_;
};

}  // namespace trovane::e2e
