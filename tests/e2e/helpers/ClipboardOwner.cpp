// Owns an X selection (CLIPBOARD unless told otherwise) and offers the given targets with the
// given data, like another application that copied something. Large values go out in INCR pieces.
//
//   trovane-test-clipboard-owner [--selection NAME] [--never-answer | --never-answer-data]
//                                [--delay MILLISECONDS] [--hold] [--refuse] [--keep-answering]
//                                [--only-at-ownership-time]
//                                ([--as TYPE] (--text TARGET TEXT | --file TARGET PATH)) ...
//
// --never-answer ignores every request, TARGETS included; --never-answer-data lists its targets
// but ignores requests for their data, as a hung program would; --delay makes it a slow program
// that waits this long before it answers each request for data and before each INCR piece.
// --hold keeps every answer (TARGETS included) until the helper gets SIGUSR1, which sends all
// answers held so far: a program that answers late, exactly when the test wants. --refuse refuses
// every request for data (property None). --as gives the next target's value that type (a TEXT
// answered as COMPOUND_TEXT) instead of the target's own name. --keep-answering plays a program that goes on
// answering after it lost the selection, with what it held then. --only-at-ownership-time refuses
// every request for data not made at the time it took the selection, as a drag source serves
// only requests made at the drop's time.
// Prints "ready" on standard output once it owns the selection, then "sent TARGET" for each
// request it answered (TARGETS included), "refused TARGET", "held TARGET" for each answer it
// keeps back and "ignored TARGET" for each it left unanswered; exits 0 when another client takes
// the selection (unless --keep-answering) or on SIGTERM/SIGINT.

#include "tests/e2e/helpers/XcbHelper.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

// Values above this size go out in INCR pieces of this size.
constexpr std::size_t pieceSize = 256 * 1024;

struct Target {
  std::string name;
  xcb_atom_t atom = XCB_ATOM_NONE;
  std::string data;
  // The type of the value; the target's own name when empty.
  std::string type;
  xcb_atom_t typeAtom = XCB_ATOM_NONE;
};

struct Transfer {
  xcb_window_t requestor;
  xcb_atom_t property;
  xcb_atom_t type;
  const std::string* data;
  std::size_t offset = 0;
  bool finished = false;
};

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "clipboard-owner: %s\n", message.c_str());
  std::exit(2);
}

xcb_atom_t intern(xcb_connection_t* connection, const std::string& name) {
  auto cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str());
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
  if (!reply) fail("cannot intern " + name);
  return reply->atom;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Owner {
 public:
  Owner(xcb_connection_t* connection, xcb_atom_t selection, std::vector<Target> targets, bool answersTargets, bool answersData)
      : connection_(connection), selection_(selection), targets_(std::move(targets)),
        answersTargets_(answersTargets), answersData_(answersData) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
    targetsAtom_ = intern(connection_, "TARGETS");
    timestampAtom_ = intern(connection_, "TIMESTAMP");
    incrAtom_ = intern(connection_, "INCR");
    for (auto& target : targets_) {
      target.atom = intern(connection_, target.name);
      target.typeAtom = target.type.empty() ? target.atom : intern(connection_, target.type);
    }
  }

  // Takes the selection with a real server time (ICCCM: never CurrentTime).
  void own() {
    const xcb_atom_t stamp = intern(connection_, "TROVANE_TEST_TIMESTAMP");
    xcb_change_property(connection_, XCB_PROP_MODE_APPEND, window_, stamp, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(connection_);
    while (time_ == XCB_CURRENT_TIME) {
      std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(xcb_wait_for_event(connection_), &std::free);
      if (!event) fail("the X connection closed");
      if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
        time_ = reinterpret_cast<xcb_property_notify_event_t*>(event.get())->time;
      }
    }
    xcb_set_selection_owner(connection_, window_, selection_, time_);
    auto cookie = xcb_get_selection_owner(connection_, selection_);
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> reply(
        xcb_get_selection_owner_reply(connection_, cookie, nullptr), &std::free);
    if (!reply || reply->owner != window_) fail("could not own the selection");
  }

  // Answers false once the selection is lost.
  bool handle(const xcb_generic_event_t& event) {
    switch (event.response_type & 0x7f) {
      case XCB_SELECTION_CLEAR:
        return false;
      case XCB_SELECTION_REQUEST:
        answer(reinterpret_cast<const xcb_selection_request_event_t&>(event));
        break;
      case XCB_PROPERTY_NOTIFY:
        continueTransfer(reinterpret_cast<const xcb_property_notify_event_t&>(event));
        break;
      default:
        break;
    }
    return true;
  }

 private:
  void answer(const xcb_selection_request_event_t& request) {
    const xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
    if (request.target == targetsAtom_) {
      if (!answersTargets_) return report(request.target, "ignored");
      return held(request.target, [this, request, property] {
        std::vector<xcb_atom_t> atoms{targetsAtom_, timestampAtom_};
        for (const auto& target : targets_) atoms.push_back(target.atom);
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(atoms.size()), atoms.data());
        notify(request, property, true);
      });
    }
    if (request.target == timestampAtom_) {
      if (!answersTargets_) return report(request.target, "ignored");
      xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_INTEGER, 32, 1, &time_);
      return notify(request, property, true);
    }
    const Target* target = find(request.target);
    if (!target || (onlyAtOwnershipTime && request.time != time_)) return notify(request, property, false);
    if (!answersData_) return report(request.target, "ignored");
    // --delay plays a slow owner on purpose: the reader under test must wait for it (with its
    // own deadline), not the scenario. The owner keeps serving other requests meanwhile.
    held(request.target, [this, request, property, target] {
      later([this, request, property, target] {
        if (refusesData) return notify(request, property, false);
        if (target->data.size() <= pieceSize) {
          xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property, target->typeAtom, 8,
                              static_cast<std::uint32_t>(target->data.size()), target->data.data());
        } else {
          startTransfer(request.requestor, property, *target);
        }
        notify(request, property, true);
      });
    });
  }

  void notify(const xcb_selection_request_event_t& request, xcb_atom_t property, bool served) {
    trovane::e2e::sendSelectionNotify(connection_, request, property, served);
    // A round trip: once the line below is out, the server has delivered the answer.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    report(request.target, served ? "sent" : "refused");
  }

  // Tells the scenario what a reader has taken from the selection, or asked for in vain.
  void report(xcb_atom_t target, const char* what) {
    std::string name = target == targetsAtom_ ? "TARGETS" : target == timestampAtom_ ? "TIMESTAMP" : "";
    if (const Target* served = find(target)) name = served->name;
    std::printf("%s %s\n", what, name.c_str());
    std::fflush(stdout);
  }

  // ICCCM INCR: announce the size, then put one piece each time the requestor deletes the
  // property, ending with an empty piece.
  void startTransfer(xcb_window_t requestor, xcb_atom_t property, const Target& target) {
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection_, requestor, XCB_CW_EVENT_MASK, &events);
    const auto size = static_cast<std::uint32_t>(target.data.size());
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property, incrAtom_, 32, 1, &size);
    transfers_.push_back({requestor, property, target.typeAtom, &target.data});
  }

  void continueTransfer(const xcb_property_notify_event_t& event) {
    if (event.state != XCB_PROPERTY_DELETE) return;
    for (auto it = transfers_.begin(); it != transfers_.end(); ++it) {
      if (it->requestor != event.window || it->property != event.atom) continue;
      if (it->finished) {
        transfers_.erase(it);
        return;
      }
      later([this, it] {
        const std::size_t length = std::min(pieceSize, it->data->size() - it->offset);
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, it->requestor, it->property, it->type, 8,
                            static_cast<std::uint32_t>(length), it->data->data() + it->offset);
        it->offset += length;
        it->finished = length == 0;
        xcb_flush(connection_);
      });
      return;
    }
  }

 public:
  // How long each answer for data and each INCR piece waits.
  std::chrono::milliseconds delay{0};
  // Answers wait for releaseHeld() (--hold); requests for data are refused (--refuse), or those
  // not made at the time of ownership (--only-at-ownership-time).
  bool holds = false;
  bool refusesData = false;
  bool onlyAtOwnershipTime = false;

  // Sends every answer held so far, in the order asked.
  void releaseHeld() {
    auto actions = std::move(held_);
    held_.clear();
    for (auto& action : actions) action();
    xcb_flush(connection_);
  }

  // Carries out the answers whose delay is over; says how long until the next is due (-1: none).
  int runDue() {
    const auto now = std::chrono::steady_clock::now();
    while (!due_.empty() && due_.front().first <= now) {
      auto action = std::move(due_.front().second);
      due_.pop_front();
      action();
    }
    if (due_.empty()) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(due_.front().first - now);
    return static_cast<int>(std::max<long long>(left.count(), 0));
  }

 private:
  // After `delay`; at once without one. Every delay is the same, so the queue stays in time order.
  void later(std::function<void()> action) {
    if (delay.count() == 0) return action();
    due_.emplace_back(std::chrono::steady_clock::now() + delay, std::move(action));
  }

  void held(xcb_atom_t target, std::function<void()> action) {
    if (!holds) return action();
    held_.push_back(std::move(action));
    report(target, "held");
  }

  const Target* find(xcb_atom_t atom) const {
    for (const auto& target : targets_) {
      if (target.atom == atom) return &target;
    }
    return nullptr;
  }

  xcb_connection_t* connection_;
  xcb_atom_t selection_;
  std::vector<Target> targets_;
  bool answersTargets_;
  bool answersData_;
  xcb_window_t window_ = XCB_WINDOW_NONE;
  xcb_timestamp_t time_ = XCB_CURRENT_TIME;
  xcb_atom_t targetsAtom_ = XCB_ATOM_NONE;
  xcb_atom_t timestampAtom_ = XCB_ATOM_NONE;
  xcb_atom_t incrAtom_ = XCB_ATOM_NONE;
  std::list<Transfer> transfers_;
  std::list<std::pair<std::chrono::steady_clock::time_point, std::function<void()>>> due_;
  std::vector<std::function<void()>> held_;
};

}  // namespace

int main(int argc, char** argv) {
  std::string selectionName = "CLIPBOARD";
  bool answersTargets = true;
  bool answersData = true;
  std::chrono::milliseconds delay{0};
  bool holds = false;
  bool refusesData = false;
  bool onlyAtOwnershipTime = false;
  bool keepsAnswering = false;
  std::vector<Target> targets;
  std::string nextType;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--selection" && i + 1 < argc) {
      selectionName = argv[++i];
    } else if (argument == "--never-answer") {
      answersTargets = answersData = false;
    } else if (argument == "--never-answer-data") {
      answersData = false;
    } else if (argument == "--delay" && i + 1 < argc) {
      delay = std::chrono::milliseconds(std::atoi(argv[++i]));
    } else if (argument == "--hold") {
      holds = true;
    } else if (argument == "--refuse") {
      refusesData = true;
    } else if (argument == "--only-at-ownership-time") {
      onlyAtOwnershipTime = true;
    } else if (argument == "--keep-answering") {
      keepsAnswering = true;
    } else if (argument == "--as" && i + 1 < argc) {
      nextType = argv[++i];
    } else if (argument == "--text" && i + 2 < argc) {
      targets.push_back({argv[i + 1], XCB_ATOM_NONE, argv[i + 2], std::exchange(nextType, {})});
      i += 2;
    } else if (argument == "--file" && i + 2 < argc) {
      targets.push_back({argv[i + 1], XCB_ATOM_NONE, readFile(argv[i + 2]), std::exchange(nextType, {})});
      i += 2;
    } else {
      fail("unknown argument " + argument);
    }
  }

  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGUSR1);
  sigprocmask(SIG_BLOCK, &signals, nullptr);
  const int signalFd = signalfd(-1, &signals, SFD_CLOEXEC);
  if (signalFd < 0) fail("signalfd");

  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection)) fail("cannot connect to the X server");
  Owner owner(connection, intern(connection, selectionName), std::move(targets), answersTargets, answersData);
  owner.delay = delay;
  owner.holds = holds;
  owner.refusesData = refusesData;
  owner.onlyAtOwnershipTime = onlyAtOwnershipTime;
  owner.own();
  std::printf("ready\n");
  std::fflush(stdout);

  pollfd watched[2] = {{xcb_get_file_descriptor(connection), POLLIN, 0}, {signalFd, POLLIN, 0}};
  // False once the owner is done: it lost the selection and does not go on answering.
  const auto handled = [&](xcb_generic_event_t* event) {
    const bool owning = owner.handle(*event);
    std::free(event);
    if (owning) return true;
    if (!keepsAnswering) return false;
    std::printf("lost the selection\n");
    std::fflush(stdout);
    return true;
  };
  for (;;) {
    bool done = false;
    while (!done) {
      xcb_generic_event_t* event = xcb_poll_for_event(connection);
      if (!event) break;
      done = !handled(event);
    }
    if (done) break;
    if (xcb_connection_has_error(connection)) fail("the X connection broke");
    const int timeout = owner.runDue();
    // An answer waits for a round trip, which may move events into xcb's queue, out of poll's sight.
    if (xcb_generic_event_t* queued = xcb_poll_for_queued_event(connection)) {
      if (!handled(queued)) break;
      continue;
    }
    if (poll(watched, 2, timeout) < 0) continue;
    if (watched[1].revents & POLLIN) {
      signalfd_siginfo signal{};
      if (read(signalFd, &signal, sizeof signal) == sizeof signal && signal.ssi_signo == SIGUSR1) {
        owner.releaseHeld();
        continue;
      }
      break;
    }
  }
  xcb_disconnect(connection);
  return 0;
}
