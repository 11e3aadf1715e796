#include "tests/platform/AnnouncerContract.h"

#include "platform/qt/QtAnnouncer.h"

#include <QAccessible>
#include <QWidget>

namespace trovane {
namespace {

// What would have reached the accessibility layer: alerts on their element, with the text.
struct AlertRecord {
  QObject* element;
  std::string text;
};

class RecordedAnnouncer {
 public:
  explicit RecordedAnnouncer(QObject* source)
      : announcer(source, [this](QAccessibleEvent& event) {
          EXPECT_EQ(event.type(), QAccessible::Alert);
          EXPECT_NE(event.accessibleInterface(), nullptr) << "the element must be accessible";
          alerts.push_back({event.object(), announcer.lastAnnouncement()});
        }) {}

  QtAnnouncer announcer;
  std::vector<AlertRecord> alerts;
};

struct QtAnnouncerFactory {
  class Probe final : public contract::AnnouncerProbe {
   public:
    Probe() : recorded_(&panel_) {}
    Announcer& announcer() override { return recorded_.announcer; }
    std::vector<std::string> heard() override {
      std::vector<std::string> texts;
      for (const auto& alert : recorded_.alerts) {
        EXPECT_EQ(alert.element, &panel_);
        texts.push_back(alert.text);
      }
      return texts;
    }

   private:
    QWidget panel_;
    RecordedAnnouncer recorded_;
  };
  static std::unique_ptr<contract::AnnouncerProbe> make() { return std::make_unique<Probe>(); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Qt, AnnouncerContract, QtAnnouncerFactory);

TEST(QtAnnouncerTest, AnnouncesFromTheGivenElementAndNothingFromOneThatIsGone) {
  auto panel = std::make_unique<QWidget>();
  QWidget chip;
  RecordedAnnouncer recorded(panel.get());

  recorded.announcer.announce("Copied", &chip);
  panel.reset();
  recorded.announcer.announce("Shelf is full");
  recorded.announcer.announce("", &chip);

  ASSERT_EQ(recorded.alerts.size(), 1u);
  EXPECT_EQ(recorded.alerts[0].element, &chip);
  EXPECT_EQ(recorded.alerts[0].text, "Copied");
}

}  // namespace
}  // namespace trovane
