/*
 * Checks how desktop preferences are read from the settings portal over D-Bus, without needing a
 * real desktop. A private bus carries a fake portal, whose answers and change signals reach
 * PortalDesktopSettings through the event loop, so the tests wait for hasAnswered() or for a value
 * before they compare. The pure rules that turn portal keys and environment variables into
 * preferences are tested on their own, without a bus. The shared contract runs through a probe
 * that publishes preferences as portal changes.
 */
#include "tests/platform/DesktopSettingsContract.h"

#include "platform/fake/FakeEnvironment.h"
#include "platform/qt/PortalDesktopSettings.h"
#include "tests/desktop/PrivateSessionBus.h"

#include <QDBusMetaType>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QTest>

namespace trovane {
namespace {

using Groups = QMap<QString, QVariantMap>;
using testing::PrivateSessionBus;
using testing::ServiceObject;

const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

// The portal's Settings object as xdg-desktop-portal 1.16 serves it: ReadAll by namespace, the
// deprecated Read, no ReadOne, SettingChanged on every change.
class FakePortal {
 public:
  // With never, a call is still counted but gets no reply, so the caller runs into its timeout.
  enum class Answer { always, never };

  FakePortal(const std::string& address, Groups groups, Answer answer)
      : groups_(std::move(groups)),
        object_(address, QStringLiteral("org.freedesktop.portal.Desktop"), portalPath,
                [this, answer](const QDBusMessage& call, const QDBusConnection& bus) {
                  ++calls_;
                  if (answer == Answer::never) {
                    // Tells Qt D-Bus that the reply comes later, which stops it from sending one
                    // itself. As none follows, the caller is left waiting.
                    call.setDelayedReply(true);
                    return;
                  }
                  bus.send(reply(call));
                }) {
    // The nested map can be put into a D-Bus reply only after its type is registered.
    qDBusRegisterMetaType<Groups>();
  }

  bool registered() const { return object_.registered(); }
  int calls() const { return calls_; }

  // Stores the value before it signals, so a ReadAll that follows agrees with the signal. Setting
  // the value already held sends nothing: with color-scheme at 1, change(..., 1) is silent.
  void change(const QString& group, const QString& key, const QVariant& value) {
    if (groups_[group].value(key) == value) return;
    groups_[group][key] = value;
    QDBusMessage signal = QDBusMessage::createSignal(portalPath, settingsInterface, QStringLiteral("SettingChanged"));
    // The value is wrapped because the signal's third argument is itself a D-Bus variant. Sent
    // bare, it would have the signature of its own type instead.
    signal << group << key << QVariant::fromValue(QDBusVariant(value));
    object_.bus().send(signal);
  }

 private:
  QDBusMessage reply(const QDBusMessage& call) const {
    if (call.member() == QLatin1String("ReadAll")) {
      // An empty list of namespaces asks for everything; otherwise names are compared whole, with
      // no wildcards.
      const QStringList wanted = call.arguments().value(0).toStringList();
      Groups answer;
      for (auto group = groups_.cbegin(); group != groups_.cend(); ++group) {
        if (wanted.isEmpty() || wanted.contains(group.key())) answer.insert(group.key(), group.value());
      }
      return call.createReply(QVariant::fromValue(answer));
    }
    // Whatever else is called fails as an unknown method, so the settings can rely on ReadAll
    // alone here.
    return call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), call.member());
  }

  Groups groups_;
  ServiceObject object_;
  int calls_ = 0;
};

// The scheme is passed as a 32-bit unsigned number so that its D-Bus type matches the portal's.
// The gtk-theme key takes no part in the preferences and shows that further keys in a group do no
// harm.
Groups portalGroups(std::uint32_t colorScheme, bool enableAnimations, bool highContrast) {
  return {{QStringLiteral("org.freedesktop.appearance"), {{QStringLiteral("color-scheme"), QVariant::fromValue(colorScheme)}}},
          {QStringLiteral("org.gnome.desktop.interface"),
           {{QStringLiteral("enable-animations"), enableAnimations}, {QStringLiteral("gtk-theme"), QStringLiteral("Adwaita")}}},
          {QStringLiteral("org.gnome.desktop.a11y.interface"), {{QStringLiteral("high-contrast"), highContrast}}}};
}

struct PortalDesktopSettingsFactory {
  class Probe final : public contract::DesktopSettingsProbe {
   public:
    // Starts from values that resolve to the defaults and returns only after the first answer, so
    // a test begins from a known state and later changes come from publish().
    Probe()
        : portal_(*bus_.address(), portalGroups(0, true, false), FakePortal::Answer::always),
          settings_(environment_, bus_.address()) {
      EXPECT_TRUE(portal_.registered());
      EXPECT_TRUE(QTest::qWaitFor([&] { return settings_.hasAnswered(); }, 5000));
    }
    DesktopSettings& settings() override { return settings_; }
    // Translates preferences back into portal keys: dark becomes 1 and light 2, and reduceMotion
    // is inverted into enable-animations. Up to three signals go out one by one, so the settings
    // may pass through mixed states. The wait therefore compares the whole value, and false means
    // it was not reached within 5 s.
    bool publish(const DesktopPreferences& preferences) override {
      portal_.change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                     QVariant::fromValue(std::uint32_t(preferences.appearance == DesktopAppearance::dark ? 1 : 2)));
      portal_.change(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"), !preferences.reduceMotion);
      portal_.change(QStringLiteral("org.gnome.desktop.a11y.interface"), QStringLiteral("high-contrast"),
                     preferences.increaseContrast);
      return QTest::qWaitFor([&] { return settings_.current() == preferences; }, 5000);
    }

   private:
    // The order matters: the portal needs the bus's address, and the settings are built last so
    // that their first call finds the portal registered. Destruction runs the other way and ends
    // with the bus.
    PrivateSessionBus bus_;
    FakeEnvironment environment_;
    FakePortal portal_;
    PortalDesktopSettings settings_;
  };
  // Starts a bus just to see whether it can be done. An empty result means the suite can run,
  // which make() relies on when its probe dereferences the address.
  static std::string unavailable() {
    if (!PrivateSessionBus().address()) return "dbus-daemon could not be started";
    return {};
  }
  static std::unique_ptr<contract::DesktopSettingsProbe> make() { return std::make_unique<Probe>(); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Portal, DesktopSettingsContract, PortalDesktopSettingsFactory);

class PortalDesktopSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so the tests may dereference the address
    // without checking it.
    if (!bus.address()) GTEST_SKIP() << "dbus-daemon could not be started";
  }

  PrivateSessionBus bus;
  FakeEnvironment environment;
};

TEST(PortalDesktopSettingsRules, ResolveEachPreferenceFromThePortalsKeys) {
  using Values = PortalDesktopSettings::PortalValues;
  const struct {
    const char* name;
    Values values;
    DesktopPreferences expected;
  } cases[] = {
      {"nothing reported", {}, {}},
      {"prefer dark", {.colorScheme = 1}, {DesktopAppearance::dark, false, false}},
      {"prefer light", {.colorScheme = 2}, {}},
      {"no preference", {.colorScheme = 0}, {}},
      {"an unknown scheme counts as no preference", {.colorScheme = 7}, {}},
      {"animations off", {.enableAnimations = false}, {DesktopAppearance::light, true, false}},
      {"animations on", {.enableAnimations = true}, {}},
      {"reduced motion asked by the standard key", {.reducedMotion = 1, .enableAnimations = true}, {DesktopAppearance::light, true, false}},
      {"high contrast", {.highContrast = true}, {DesktopAppearance::light, false, true}},
      {"higher contrast asked by the standard key", {.contrast = 1, .highContrast = false}, {DesktopAppearance::light, false, true}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PortalDesktopSettings::resolve(c.values, {}), c.expected) << c.name;
  }
}

TEST(PortalDesktopSettingsRules, TheEnvironmentFixesWhatItNames) {
  const struct {
    const char* name;
    std::map<std::string, std::string, std::less<>> variables;
    DesktopPreferences expected;
  } cases[] = {
      {"nothing set follows the portal", {}, {DesktopAppearance::dark, true, true}},
      {"light appearance", {{"TROVANE_APPEARANCE", "light"}}, {DesktopAppearance::light, true, true}},
      {"full motion and normal contrast",
       {{"TROVANE_REDUCE_MOTION", "0"}, {"TROVANE_INCREASE_CONTRAST", "0"}},
       {DesktopAppearance::dark, false, false}},
      {"values other than the named ones are ignored",
       {{"TROVANE_APPEARANCE", "Dark"}, {"TROVANE_REDUCE_MOTION", "yes"}, {"TROVANE_INCREASE_CONTRAST", ""}},
       {DesktopAppearance::dark, true, true}},
  };
  const PortalDesktopSettings::PortalValues darkEverything{.colorScheme = 1, .contrast = 1, .reducedMotion = 1};
  for (const auto& c : cases) {
    const auto overrides = PortalDesktopSettings::overrides(FakeEnvironment(c.variables));
    EXPECT_EQ(PortalDesktopSettings::resolve(darkEverything, overrides), c.expected) << c.name;
  }
}

TEST_F(PortalDesktopSettingsTest, ReadsThePortalWithoutWaitingForIt) {
  FakePortal portal(*bus.address(), portalGroups(1, false, true), FakePortal::Answer::always);
  ASSERT_TRUE(portal.registered());
  std::vector<DesktopPreferences> reported;

  PortalDesktopSettings settings(environment, bus.address());
  // Connecting after construction is early enough, since the answer is handled in the event loop
  // and that first runs in the wait below.
  settings.onChanged = [&](const DesktopPreferences& preferences) { reported.push_back(preferences); };
  EXPECT_EQ(settings.current(), DesktopPreferences{}) << "the first answer cannot have arrived yet";

  ASSERT_TRUE(QTest::qWaitFor([&] { return settings.hasAnswered(); }, 5000));
  EXPECT_EQ(settings.current(), (DesktopPreferences{DesktopAppearance::dark, true, true}));
  // Three preferences differ from the defaults, but they arrive in one answer and are reported
  // once. The single call counted below shows that they were also fetched together.
  EXPECT_EQ(reported, (std::vector<DesktopPreferences>{{DesktopAppearance::dark, true, true}}));
  EXPECT_EQ(portal.calls(), 1);
}

TEST_F(PortalDesktopSettingsTest, AnEnvironmentOverrideOutlivesThePortalsChanges) {
  FakePortal portal(*bus.address(), portalGroups(1, true, false), FakePortal::Answer::always);
  // Set before the settings are built. The portal says dark, so the default light found below
  // comes from this override.
  environment.set("TROVANE_APPEARANCE", "light");
  PortalDesktopSettings settings(environment, bus.address());
  ASSERT_TRUE(QTest::qWaitFor([&] { return settings.hasAnswered(); }, 5000));
  EXPECT_EQ(settings.current(), DesktopPreferences{});

  portal.change(QStringLiteral("org.gnome.desktop.a11y.interface"), QStringLiteral("high-contrast"), true);
  // Waiting for the contrast proves that the signal was handled. Only then does the unchanged
  // appearance show that the override was applied again to the new values.
  ASSERT_TRUE(QTest::qWaitFor([&] { return settings.current().increaseContrast; }, 5000));
  EXPECT_EQ(settings.current().appearance, DesktopAppearance::light);
}

TEST_F(PortalDesktopSettingsTest, KeepsTheDefaultsWhenNoPortalAnswers) {
  // No portal on the bus: the call fails at once. A portal that never answers: the call times out.
  {
    // A failed call counts as answered too, so hasAnswered() says that the outcome is known and
    // not that values arrived.
    PortalDesktopSettings settings(environment, bus.address());
    ASSERT_TRUE(QTest::qWaitFor([&] { return settings.hasAnswered(); }, 5000));
    EXPECT_EQ(settings.current(), DesktopPreferences{});
  }
  // Its values would give dark, reduced motion and high contrast, so the defaults at the end show
  // that nothing came from it.
  FakePortal silent(*bus.address(), portalGroups(1, false, true), FakePortal::Answer::never);
  ASSERT_TRUE(silent.registered());
  QElapsedTimer clock;
  clock.start();
  PortalDesktopSettings settings(environment, bus.address());
  EXPECT_EQ(settings.current(), DesktopPreferences{});
  EXPECT_LT(clock.elapsed(), 1000) << "constructing must not wait for the bus";
  // The call has to run into its own timeout first; three times that length leaves room for a slow
  // machine.
  ASSERT_TRUE(QTest::qWaitFor([&] { return settings.hasAnswered(); }, 3 * PortalDesktopSettings::callTimeoutMilliseconds));
  EXPECT_EQ(settings.current(), DesktopPreferences{});
}

TEST(PortalDesktopSettingsWithoutBus, UsesTheDefaultsAndTheEnvironmentAtOnce) {
  FakeEnvironment environment(std::map<std::string, std::string, std::less<>>{{"TROVANE_REDUCE_MOTION", "1"}});
  // With no address there is no bus to ask, and the environment's reduced motion has to be in
  // place straight after construction.
  PortalDesktopSettings settings(environment, std::nullopt);
  EXPECT_EQ(settings.current(), (DesktopPreferences{DesktopAppearance::light, true, false}));
  // Gives pending events one chance to run. The answer stays outstanding because no call was made.
  QTest::qWait(0);
  EXPECT_FALSE(settings.hasAnswered());
}

}  // namespace
}  // namespace trovane
