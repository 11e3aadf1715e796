/*
 * Runs the shared announcer contract against QtAnnouncer, then checks what is particular to Qt.
 * RecordedAnnouncer gives the announcer a callback that receives each accessibility event and
 * stores what its element says at that moment. The contract reads those records through a probe,
 * while the Qt test also inspects the live element itself.
 */
#include "tests/platform/AnnouncerContract.h"

#include "platform/qt/QtAnnouncer.h"

#include <QAccessible>
#include <QWidget>

namespace trovane {
namespace {

// What would have reached the accessibility layer: the alerts, each with the text its element
// carried at that moment as a screen reader reads it.
struct AlertRecord {
  QAccessible::Role role;
  std::string name;
  bool shown;
};

class RecordedAnnouncer {
 public:
  RecordedAnnouncer()
      : announcer([this](QAccessibleEvent& event) {
          EXPECT_EQ(event.type(), QAccessible::Alert);
          QAccessibleInterface* element = event.accessibleInterface();
          // ASSERT returns from this lambda only, so an event without an element fails the test
          // and leaves no record behind.
          ASSERT_NE(element, nullptr) << "the element must be accessible, or Qt drops the event";
          // The name is read at once, since the element may carry a later text by the time the
          // test looks.
          alerts.push_back({element->role(), element->text(QAccessible::Name).toStdString(),
                            !element->state().invisible});
        }) {}

  QtAnnouncer announcer;
  std::vector<AlertRecord> alerts;
};

struct QtAnnouncerFactory {
  class Probe final : public contract::AnnouncerProbe {
   public:
    Announcer& announcer() override { return recorded_.announcer; }
    // Alerts of hidden elements are listed too; whether an element was shown is checked only in
    // the Qt test below.
    std::vector<std::string> heard() override {
      std::vector<std::string> texts;
      for (const auto& alert : recorded_.alerts) texts.push_back(alert.name);
      return texts;
    }

   private:
    RecordedAnnouncer recorded_;
  };
  static std::unique_ptr<contract::AnnouncerProbe> make() { return std::make_unique<Probe>(); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Qt, AnnouncerContract, QtAnnouncerFactory);

TEST(QtAnnouncerTest, TheTextTravelsOnAShownNotificationThatTakesNoInputAndStaysOffTheScreen) {
  RecordedAnnouncer recorded;
  EXPECT_EQ(recorded.announcer.liveElement(), nullptr) << "nothing is made before the first announcement";
  recorded.announcer.announce("Copied");
  recorded.announcer.announce("Shelf is full");

  // Two calls must give two alerts, which also makes the index 1 below valid.
  ASSERT_EQ(recorded.alerts.size(), 2u);
  for (const auto& alert : recorded.alerts) {
    EXPECT_EQ(alert.role, QAccessible::Notification);
    EXPECT_TRUE(alert.shown);
  }
  EXPECT_EQ(recorded.alerts[1].name, "Shelf is full");
  const QWidget* element = recorded.announcer.liveElement();
  ASSERT_NE(element, nullptr);
  EXPECT_TRUE(element->isVisible());
  EXPECT_TRUE(element->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_TRUE(element->windowFlags().testFlag(Qt::WindowTransparentForInput));
  EXPECT_TRUE(element->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
  EXPECT_LE(element->geometry().right(), 0) << "off the screen";
  EXPECT_LE(element->geometry().bottom(), 0) << "off the screen";
}

}  // namespace
}  // namespace trovane
