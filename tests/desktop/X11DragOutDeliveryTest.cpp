// A drag-out's data served to a window other than the target's (Nautilus asks from a helper
// window with CurrentTime, which the toolkit refuses): a real X server carries the requests and
// answers between two connections, the drag's side and the asking program's.

#include "app/shell/qt/X11DragOutDelivery.h"

#include "platform/fake/FakeLogger.h"
#include "platform/x11/X11Connection.h"

#include <gtest/gtest.h>

#include <QMimeData>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

namespace trovane {
namespace {

constexpr xcb_window_t targetWindow = 0x0123'4567;

struct Answer {
  std::string type;
  std::string bytes;
};

class X11DragOutDeliveryTest : public ::testing::Test {
 protected:
  X11DragOutDeliveryTest() {
    requestor = xcb_generate_id(asker->raw());
    xcb_create_window(asker->raw(), XCB_COPY_FROM_PARENT, requestor, asker->root(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    asker->sync();
    data.setData(QStringLiteral("text/uri-list"), QByteArray("file:///tmp/report.txt\r\n"));
    data.setData(QStringLiteral("text/plain;charset=utf-8"), QByteArray("Größe"));
  }

  // A message of the target to the drag's side (XdndStatus for each position, XdndFinished at the
  // end), accepting; none of them is the delivery's to answer.
  void messageFromTarget(const char* type) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.type = toolkit->atom(type);
    message.data.data32[0] = targetWindow;
    message.data.data32[1] = 1;
    EXPECT_FALSE(delivery.observe(reinterpret_cast<const xcb_generic_event_t&>(message)));
  }

  // A SelectionRequest for XdndSelection as the server hands it to the drag's side; whether the
  // delivery answered it itself.
  bool request(const std::string& target, xcb_window_t from, std::uint32_t time = XCB_CURRENT_TIME) {
    xcb_selection_request_event_t event{};
    event.response_type = XCB_SELECTION_REQUEST;
    event.time = time;
    event.requestor = from;
    event.selection = toolkit->atom("XdndSelection");
    event.target = toolkit->atom(target);
    event.property = toolkit->atom("TROVANE_TEST_LANDING");
    return delivery.observe(reinterpret_cast<const xcb_generic_event_t&>(event));
  }

  // What the asking program got: the value, or none when it was refused.
  std::optional<Answer> answer() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      XcbPointer<xcb_generic_event_t> event(xcb_poll_for_event(asker->raw()));
      if (!event) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY) continue;
      const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(*event);
      if (notify.property == XCB_ATOM_NONE) return std::nullopt;
      const auto property = asker->readProperty(requestor, notify.property, XCB_ATOM_ANY, 1 << 16);
      if (!property) return Answer{"<unreadable>", {}};
      auto name = asker->reply(xcb_get_atom_name_reply, xcb_get_atom_name(asker->raw(), property->type));
      return Answer{std::string(xcb_get_atom_name_name(name.reply.get()),
                                std::size_t(xcb_get_atom_name_name_length(name.reply.get()))),
                    property->bytes};
    }
    ADD_FAILURE() << "no answer";
    return Answer{"<none>", {}};
  }

  std::unique_ptr<X11Connection> toolkit = X11Connection::open("");
  std::unique_ptr<X11Connection> asker = X11Connection::open("");
  xcb_window_t requestor = XCB_WINDOW_NONE;
  FakeLogger logger;
  X11DragOutDelivery delivery{toolkit->raw(), &logger};
  QMimeData data;
};

TEST_F(X11DragOutDeliveryTest, ARequestFromAnotherWindowIsServedWhateverItsTime) {
  delivery.begin(data);
  messageFromTarget("XdndStatus");
  struct Case {
    const char* target;
    std::uint32_t time;
    std::optional<Answer> answer;
  };
  const std::vector<Case> cases{
      {"text/uri-list", XCB_CURRENT_TIME, Answer{"text/uri-list", "file:///tmp/report.txt\r\n"}},
      {"text/uri-list", 1'797'453'279, Answer{"text/uri-list", "file:///tmp/report.txt\r\n"}},
      // X11's names for the drag's text.
      {"UTF8_STRING", XCB_CURRENT_TIME, Answer{"UTF8_STRING", "Größe"}},
      {"TEXT", XCB_CURRENT_TIME, Answer{"UTF8_STRING", "Größe"}},
      {"STRING", XCB_CURRENT_TIME, Answer{"STRING", "Gr\xf6\xdf" "e"}},
      // What the drag does not carry is refused.
      {"image/png", XCB_CURRENT_TIME, std::nullopt},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(std::string(testCase.target) + " at " + std::to_string(testCase.time));
    EXPECT_TRUE(request(testCase.target, requestor, testCase.time));
    const auto got = answer();
    ASSERT_EQ(got.has_value(), testCase.answer.has_value());
    if (!got) continue;
    EXPECT_EQ(got->type, testCase.answer->type);
    EXPECT_EQ(got->bytes, testCase.answer->bytes);
  }

  // TARGETS names what the drag carries, under its own names and X11's.
  EXPECT_TRUE(request("TARGETS", requestor));
  const auto targets = answer();
  ASSERT_TRUE(targets);
  EXPECT_EQ(targets->type, "ATOM");
  std::vector<xcb_atom_t> atoms(targets->bytes.size() / 4);
  std::memcpy(atoms.data(), targets->bytes.data(), atoms.size() * 4);
  for (const char* name : {"TARGETS", "text/uri-list", "text/plain;charset=utf-8", "UTF8_STRING"}) {
    EXPECT_NE(std::find(atoms.begin(), atoms.end(), asker->atom(name)), atoms.end()) << name;
  }
}

TEST_F(X11DragOutDeliveryTest, AFileDragServesItsAddressUnderEveryNameTheToolkitOffersForIt) {
  // A file entry's drag carries its addresses only; a GTK program asks for text or Mozilla's URL
  // from a window of its own. The values expected are the bytes Qt 6.4's X11 clipboard and drags
  // give for the same data (the same conversion serves both), read from it with xclip.
  QMimeData files;
  const QByteArray addresses("file:///tmp/a%20b/Gr%C3%B6%C3%9Fe.txt\r\nfile:///tmp/c.txt\r\n");
  files.setData(QStringLiteral("text/uri-list"), addresses);
  delivery.begin(files);
  messageFromTarget("XdndStatus");

  // The first address and a line feed in UTF-16, as Mozilla's type holds it.
  const std::u16string firstAddress = u"file:///tmp/a%20b/Gr%C3%B6%C3%9Fe.txt\r\n";
  const std::string mozillaUrl(reinterpret_cast<const char*>(firstAddress.data()), firstAddress.size() * 2);
  // Every address decoded for display, one per line.
  const std::string asText = "file:///tmp/a b/Größe.txt\nfile:///tmp/c.txt\n";
  struct Case {
    const char* target;
    Answer answer;
  };
  const std::vector<Case> cases{
      {"text/x-moz-url", {"text/x-moz-url", mozillaUrl}},
      {"text/plain", {"text/plain", asText}},
      {"UTF8_STRING", {"UTF8_STRING", asText}},
      {"STRING", {"STRING", asText}},
      {"TEXT", {"TEXT", asText}},
      {"text/uri-list", {"text/uri-list", addresses.toStdString()}},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.target);
    EXPECT_TRUE(request(testCase.target, requestor));
    const auto got = answer();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->type, testCase.answer.type);
    EXPECT_EQ(got->bytes, testCase.answer.bytes);
  }

  // One address alone ends without a line feed in text.
  QMimeData one;
  one.setData(QStringLiteral("text/uri-list"), "file:///tmp/report.txt\r\n");
  delivery.begin(one);
  messageFromTarget("XdndStatus");
  EXPECT_TRUE(request("text/plain", requestor));
  const auto single = answer();
  ASSERT_TRUE(single);
  EXPECT_EQ(single->bytes, "file:///tmp/report.txt");

  // TARGETS names them.
  EXPECT_TRUE(request("TARGETS", requestor));
  const auto targets = answer();
  ASSERT_TRUE(targets);
  std::vector<xcb_atom_t> atoms(targets->bytes.size() / 4);
  std::memcpy(atoms.data(), targets->bytes.data(), atoms.size() * 4);
  for (const char* name : {"text/uri-list", "text/x-moz-url", "text/plain"}) {
    EXPECT_NE(std::find(atoms.begin(), atoms.end(), asker->atom(name)), atoms.end()) << name;
  }
}

TEST_F(X11DragOutDeliveryTest, TheTargetsOwnRequestsAndThoseOutsideADragAreTheToolkits) {
  // No drag running: nothing is taken from the toolkit.
  EXPECT_FALSE(request("text/uri-list", requestor));
  delivery.begin(data);
  messageFromTarget("XdndStatus");
  // The target window itself: the toolkit knows it and serves it.
  EXPECT_FALSE(request("text/uri-list", targetWindow));
  // Finished: the drag is over, and a late request is the toolkit's again.
  messageFromTarget("XdndFinished");
  bool settled = false;
  DragOutDelivery::Outcome outcome;
  delivery.whenFinished([&](const DragOutDelivery::Outcome& result) {
    settled = true;
    outcome = result;
  });
  EXPECT_TRUE(settled);
  EXPECT_TRUE(outcome.dataRequested);
  EXPECT_TRUE(outcome.delivered());
  EXPECT_FALSE(request("text/uri-list", requestor));
}

}  // namespace
}  // namespace trovane
