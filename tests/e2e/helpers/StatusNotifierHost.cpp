// A StatusNotifier host as xfce4-panel's sntray is one: it owns org.kde.StatusNotifierWatcher on
// the session bus (DBUS_SESSION_BUS_ADDRESS), says a host is registered, and on a left click calls
// the item's Activate and waits for the reply.
//
//   trovane-test-status-notifier-host [--icon-file PATH]
//
// Standard output: "ready" once the name is owned; "registered" when an item registers; after
// that, per line "activate" read on standard input, it calls Activate(0, 0) and says
// "activate answered after <ms> ms" (or "activate failed: <error>") when the reply comes. With
// --icon-file, the item's largest IconPixmap is written there on registration as "<width>
// <height>\n" and the ARGB32 pixels (network byte order), then "icon written" is said. It runs
// until stopped.

#include <systemd/sd-bus.h>

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Host {
  sd_bus* bus = nullptr;
  std::string item;  // the registered item's bus name
  std::string iconFile;
  Clock::time_point activateSent;
};

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

int registerItem(sd_bus_message* message, void* data, sd_bus_error*) {
  auto* host = static_cast<Host*>(data);
  const char* service = nullptr;
  if (sd_bus_message_read(message, "s", &service) < 0 || !service) return -EINVAL;
  // An item may give its object path instead of a name: then the caller is the item.
  const char* sender = sd_bus_message_get_sender(message);
  host->item = service[0] != '/' ? service : sender ? sender : "";
  sd_bus_emit_signal(host->bus, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                     "StatusNotifierItemRegistered", "s", host->item.c_str());
  return sd_bus_reply_method_return(message, "");
}

int registerHost(sd_bus_message* message, void*, sd_bus_error*) { return sd_bus_reply_method_return(message, ""); }

int registeredItems(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* data, sd_bus_error*) {
  const auto* host = static_cast<Host*>(data);
  int result = sd_bus_message_open_container(reply, 'a', "s");
  if (result < 0) return result;
  if (!host->item.empty() && (result = sd_bus_message_append(reply, "s", host->item.c_str())) < 0) return result;
  return sd_bus_message_close_container(reply);
}

int hostRegistered(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "b", 1);
}

int protocolVersion(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "i", 0);
}

const sd_bus_vtable watcherTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("RegisterStatusNotifierItem", "s", "", registerItem, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("RegisterStatusNotifierHost", "s", "", registerHost, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY("RegisteredStatusNotifierItems", "as", registeredItems, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_PROPERTY("IsStatusNotifierHostRegistered", "b", hostRegistered, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("ProtocolVersion", "i", protocolVersion, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_SIGNAL("StatusNotifierItemRegistered", "s", 0),
    SD_BUS_SIGNAL("StatusNotifierItemUnregistered", "s", 0),
    SD_BUS_SIGNAL("StatusNotifierHostRegistered", "", 0),
    SD_BUS_VTABLE_END};

int activateAnswered(sd_bus_message* reply, void* data, sd_bus_error*) {
  const auto* host = static_cast<Host*>(data);
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - host->activateSent);
  if (const sd_bus_error* error = sd_bus_message_get_error(reply)) {
    say(std::string("activate failed: ") + (error->name ? error->name : "?"));
  } else {
    say("activate answered after " + std::to_string(elapsed.count()) + " ms");
  }
  return 0;
}

// The largest of the item's IconPixmap images, as "<width> <height>\n" and its ARGB32 bytes.
bool writeIcon(Host& host) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  if (sd_bus_get_property(host.bus, host.item.c_str(), "/StatusNotifierItem", "org.kde.StatusNotifierItem",
                          "IconPixmap", &error, &reply, "a(iiay)") < 0) {
    sd_bus_error_free(&error);
    return false;
  }
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  if (sd_bus_message_enter_container(reply, 'a', "(iiay)") >= 0) {
    while (sd_bus_message_enter_container(reply, 'r', "iiay") > 0) {
      int w = 0, h = 0;
      const void* bytes = nullptr;
      std::size_t size = 0;
      if (sd_bus_message_read(reply, "ii", &w, &h) < 0 || sd_bus_message_read_array(reply, 'y', &bytes, &size) < 0) break;
      if (w * h > width * height && size == std::size_t(w) * std::size_t(h) * 4) {
        width = w;
        height = h;
        pixels.assign(static_cast<const std::uint8_t*>(bytes), static_cast<const std::uint8_t*>(bytes) + size);
      }
      sd_bus_message_exit_container(reply);
    }
  }
  sd_bus_message_unref(reply);
  if (pixels.empty()) return false;
  std::ofstream out(host.iconFile, std::ios::binary);
  out << width << ' ' << height << '\n';
  out.write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size()));
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  Host host;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--icon-file" && i + 1 < argc) {
      host.iconFile = argv[++i];
    } else {
      std::fprintf(stderr, "trovane-test-status-notifier-host: unknown argument %s\n", argument.c_str());
      return 2;
    }
  }
  if (sd_bus_open_user(&host.bus) < 0) return 1;
  sd_bus_slot* object = nullptr;
  if (sd_bus_add_object_vtable(host.bus, &object, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                               watcherTable, &host) < 0 ||
      sd_bus_request_name(host.bus, "org.kde.StatusNotifierWatcher", 0) < 0) {
    return 1;
  }
  // A click arrives as SIGUSR1, read from a descriptor between the bus's messages.
  sigset_t clicks;
  sigemptyset(&clicks);
  sigaddset(&clicks, SIGUSR1);
  if (sigprocmask(SIG_BLOCK, &clicks, nullptr) < 0) return 1;
  const int clickDescriptor = signalfd(-1, &clicks, SFD_CLOEXEC);
  if (clickDescriptor < 0) return 1;
  say("ready");
  bool announced = false;
  for (;;) {
    int processed = 0;
    while ((processed = sd_bus_process(host.bus, nullptr)) > 0) {
    }
    if (processed < 0) return 1;
    if (!announced && !host.item.empty()) {
      announced = true;
      say("registered");
      if (!host.iconFile.empty() && writeIcon(host)) say("icon written");
    }
    pollfd waits[2] = {{sd_bus_get_fd(host.bus), short(sd_bus_get_events(host.bus)), 0}, {clickDescriptor, POLLIN, 0}};
    if (::poll(waits, 2, -1) < 0 && errno != EINTR) return 1;
    if (waits[1].revents & POLLIN) {
      signalfd_siginfo click{};
      if (::read(clickDescriptor, &click, sizeof click) != sizeof click || host.item.empty()) continue;
      host.activateSent = Clock::now();
      // The panel goes on meanwhile: the reply is awaited like any other message.
      sd_bus_call_method_async(host.bus, nullptr, host.item.c_str(), "/StatusNotifierItem", "org.kde.StatusNotifierItem",
                               "Activate", activateAnswered, &host, "ii", 0, 0);
    }
  }
}
