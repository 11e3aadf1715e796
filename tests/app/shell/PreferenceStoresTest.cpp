/*
 * Checks three preference stores: one in memory, one on a QA file and one on a settings file in a
 * configuration folder. A shared contract runs against all three through StoreKind, and a second
 * contract covers the two that keep a file: reopening, unreadable files and kills in the middle of
 * writing. Stores of one kind opened on the same folder meet only in that file, so reopening shows
 * what was really written. The tests at the end cover where the stores differ, such as the
 * conversion of values and the place of the file.
 */
#include "app/shell/EphemeralTrovanePreferences.h"
#include "app/shell/QAFilePreferences.h"
#include "app/shell/UserDefaultsPreferences.h"
#include "core/foundation/Uuid.h"
#include "platform/fake/FakeEnvironment.h"
#include "platform/posix/PropertyListCodec.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>

namespace trovane {
namespace {

namespace fs = std::filesystem;

// Reads the bytes unchanged. A missing file gives an empty string, not an error.
std::string contentsOf(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Creates missing parent folders first and replaces whatever the file held before.
void writeFile(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Files beside `file` whose names start with its name and ".unreadable-".
std::vector<fs::path> setAsideCopies(const fs::path& file) {
  std::vector<fs::path> found;
  // Iterating over a missing folder would throw; here it simply means that there are no copies.
  if (!fs::exists(file.parent_path())) return found;
  for (const auto& entry : fs::directory_iterator(file.parent_path())) {
    if (entry.path().filename().string().rfind(file.filename().string() + ".unreadable-", 0) == 0) {
      found.push_back(entry.path());
    }
  }
  return found;
}

class TemporaryFolderTest : public ::testing::Test {
 protected:
  testing::TemporaryFolder temporary_;
  // Must stay below temporary_, as members are initialised in the order of their declaration.
  const fs::path folder_ = temporary_.path();
};

// One kind of store, opened on the files of a folder.
struct StoreKind {
  const char* name;
  // Makes a new store on each call, so calling it twice on one folder imitates a restart of the
  // program.
  std::function<std::unique_ptr<TrovanePreferences>(const fs::path& folder)> open;
  // The file a persistent store keeps; no value for a store in memory.
  std::function<std::optional<fs::path>(const fs::path& folder)> file;
};

// GoogleTest finds this through the namespace of StoreKind and uses it to print the parameter by
// name.
void PrintTo(const StoreKind& kind, std::ostream* out) { *out << kind.name; }

const StoreKind ephemeralStore{
    "Ephemeral", [](const fs::path&) { return std::make_unique<EphemeralTrovanePreferences>(); },
    [](const fs::path&) { return std::optional<fs::path>(); }};
// Both functions spell out the same path; if they drift apart, the tests prepare and inspect a
// file the store does not use.
const StoreKind qaFileStore{
    "QAFile", [](const fs::path& folder) { return std::make_unique<QAFilePreferences>(folder / "onboarding-preferences.plist"); },
    [](const fs::path& folder) { return std::optional<fs::path>(folder / "onboarding-preferences.plist"); }};
// The file lies one folder deeper than that of the QA store, and its name is the identifier plus
// ".plist".
const StoreKind userDefaultsStore{
    "UserDefaults",
    [](const fs::path& folder) { return std::make_unique<UserDefaultsPreferences>(folder / "Trovane", "com.example.trovane"); },
    [](const fs::path& folder) { return std::optional<fs::path>(folder / "Trovane" / "com.example.trovane.plist"); }};

// Every value kind a property list holds, including kinds the program never stores itself.
const PropertyListDictionary everyKind{
    {"text", "설정 🙂"},
    {"flag", true},
    {"count", -7},
    {"large", std::numeric_limits<std::int64_t>::max()},
    {"unsignedLarge", std::numeric_limits<std::uint64_t>::max()},
    {"ratio", 0.1},
    {"when", Date{736672089.123456789}},
    {"bytes", PropertyListData{{0, 1, 0xFF}}},
    {"archive", PropertyListUid{12}},
    {"list", PropertyListArray{1, "two", PropertyListArray{}}},
    {"frame", PropertyListDictionary{{"x", 1.5}, {"nested", PropertyListDictionary{{"on", false}}}}},
};

class PreferenceStoreContractTest : public TemporaryFolderTest, public ::testing::WithParamInterface<StoreKind> {
 protected:
  std::unique_ptr<TrovanePreferences> open() const { return GetParam().open(folder_); }
};

TEST_P(PreferenceStoreContractTest, SetsReadsAndRemovesValues) {
  const auto store = open();
  EXPECT_EQ(store->object("shelfTheme"), std::nullopt);
  EXPECT_FALSE(store->bool_("hasSeenPermissionOnboarding"));
  store->set("warmShelf", "shelfTheme");
  store->set(true, "hasSeenPermissionOnboarding");
  store->set(2, "featureOnboardingStepV1");
  EXPECT_EQ(store->string("shelfTheme"), "warmShelf");
  EXPECT_EQ(store->object("shelfTheme"), PropertyListValue("warmShelf"));
  EXPECT_TRUE(store->bool_("hasSeenPermissionOnboarding"));
  EXPECT_EQ(store->object("featureOnboardingStepV1"), PropertyListValue(2));
  store->set("dark", "shelfTheme");
  EXPECT_EQ(store->string("shelfTheme"), "dark");

  // An empty optional removes the key. Reading it afterwards gives no value, as if it had never
  // been set.
  store->set(std::nullopt, "shelfTheme");
  EXPECT_EQ(store->object("shelfTheme"), std::nullopt);
  EXPECT_EQ(store->string("shelfTheme"), std::nullopt);
  // Removing a key that is absent changes nothing else.
  store->set(std::nullopt, "neverSet");
  EXPECT_EQ(store->object("neverSet"), std::nullopt);
  EXPECT_TRUE(store->bool_("hasSeenPermissionOnboarding"));
  EXPECT_EQ(store->object("featureOnboardingStepV1"), PropertyListValue(2));
}

// A store that kept true as 1 would pass simple reads but lose the type, so this test asks for the
// kind as well as the value.
TEST_P(PreferenceStoreContractTest, KeepsBooleansAndIntegersApart) {
  const auto store = open();
  store->set(true, "boolean");
  store->set(1, "one");
  store->set(false, "no");
  store->set(0, "zero");
  const auto check = [](const TrovanePreferences& preferences) {
    EXPECT_TRUE(preferences.object("boolean")->is<bool>());
    EXPECT_TRUE(preferences.object("no")->is<bool>());
    EXPECT_EQ(preferences.object("one"), PropertyListValue(1));
    EXPECT_TRUE(preferences.object("one")->is<std::int64_t>());
    EXPECT_TRUE(preferences.object("zero")->is<std::int64_t>());
    EXPECT_NE(preferences.object("one"), PropertyListValue(true));
  };
  check(*store);
  // A second look through a new store shows that the types survive the file format too. A store in
  // memory would come back empty, so it is left out.
  if (GetParam().file(folder_)) check(*open());
}

TEST_P(PreferenceStoreContractTest, CarriesEveryValueKind) {
  const auto store = open();
  for (const auto& [key, value] : everyKind) store->set(value, key);
  // Compared after all the values are in, so a set that disturbs another key is noticed as well.
  for (const auto& [key, value] : everyKind) EXPECT_EQ(store->object(key), value) << key;
}

// The last argument builds the suffix of the test names, which GoogleTest requires to be unique
// and free of punctuation and spaces.
INSTANTIATE_TEST_SUITE_P(Stores, PreferenceStoreContractTest,
                         ::testing::Values(ephemeralStore, qaFileStore, userDefaultsStore),
                         [](const auto& info) { return std::string(info.param.name); });

class PersistentPreferenceStoreContractTest : public PreferenceStoreContractTest {
 protected:
  // Dereferences the optional without a check, so this suite may be instantiated only with kinds
  // that keep a file.
  fs::path file() const { return *GetParam().file(folder_); }
};

TEST_P(PersistentPreferenceStoreContractTest, ReopenedStoreReadsBackEveryKindAndEveryRemoval) {
  {
    // The block ends the first store before the second opens, so nothing can pass between them
    // except through the file.
    const auto store = open();
    for (const auto& [key, value] : everyKind) store->set(value, key);
    store->set("gone soon", "removed");
    store->set(std::nullopt, "removed");
  }
  const auto reopened = open();
  for (const auto& [key, value] : everyKind) EXPECT_EQ(reopened->object(key), value) << key;
  EXPECT_EQ(reopened->object("removed"), std::nullopt);
  // The file is a binary property list of exactly these values.
  const std::string bytes = contentsOf(file());
  // The first eight bytes of a binary property list are its format mark and version.
  EXPECT_EQ(bytes.substr(0, 8), "bplist00");
  // Compares the whole dictionary, so a trace of the removed key or any extra entry in the file
  // fails.
  EXPECT_EQ(PropertyListCodec::decode(bytes), PropertyListValue(everyKind));
}

// A kind the program never writes survives rewrites caused by other keys.
TEST_P(PersistentPreferenceStoreContractTest, UnusedKindsSurviveRewrites) {
  PropertyListDictionary initial = everyKind;
  initial.emplace("shelfTheme", "warmShelf");
  // The file is written before a store exists, so the values come in by reading and not through
  // set.
  writeFile(file(), PropertyListCodec::encodeBinary(initial));
  {
    const auto store = open();
    store->set("dark", "appearancePreference");
    store->set(std::nullopt, "shelfTheme");
  }
  PropertyListDictionary expected = everyKind;
  expected.emplace("appearancePreference", "dark");
  EXPECT_EQ(PropertyListCodec::decode(contentsOf(file())), PropertyListValue(expected));
}

TEST_P(PersistentPreferenceStoreContractTest, SetsAsideAnUnreadableFileAndNeverOverwritesIt) {
  // A valid property list, but with an array at its root where a store needs a dictionary.
  const std::string notADictionary = PropertyListCodec::encodeBinary(PropertyListArray{"a"});
  // Keeps the beginning with its format mark but loses the trailer, which a binary property list
  // has at its end and which is needed to find the objects.
  const std::string truncated = PropertyListCodec::encodeBinary(everyKind).substr(0, 60);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"garbage", "this is not a property list"},
      {"empty file", ""},
      {"truncated binary", truncated},
      {"array root", notADictionary},
      {"broken XML", "<?xml version=\"1.0\"?><plist><dict><key>a</key>"},
  };
  for (const auto& c : cases) {
    // Clears the copies set aside in the case before, so that exactly one is expected below.
    // writeFile creates the folder again.
    fs::remove_all(file().parent_path());
    writeFile(file(), c.bytes);
    const auto store = open();
    // Opening neither throws nor yields a partial result: the store starts empty.
    EXPECT_EQ(store->object("shelfTheme"), std::nullopt) << c.name;
    const auto copies = setAsideCopies(file());
    ASSERT_EQ(copies.size(), 1u) << c.name;
    EXPECT_EQ(contentsOf(copies[0]), c.bytes) << c.name;
    // 12 is the length of ".unreadable-", so what remains of the name after it must be a UUID.
    EXPECT_TRUE(Uuid::parse(copies[0].filename().string().substr(file().filename().string().size() + 12)))
        << copies[0];
    // The file was moved and not copied, and this happens on opening, before any value is set.
    EXPECT_FALSE(fs::exists(file())) << c.name;

    store->set("nativeTeal", "shelfTheme");
    EXPECT_EQ(open()->string("shelfTheme"), "nativeTeal") << c.name;
    EXPECT_EQ(contentsOf(copies[0]), c.bytes) << c.name;
    // The file written since is readable, so opening the store again sets nothing more aside.
    EXPECT_EQ(setAsideCopies(file()).size(), 1u) << c.name;
  }
}

// When an unreadable file cannot be moved aside, the store keeps its values in memory and
// never writes over the file.
TEST_P(PersistentPreferenceStoreContractTest, NeverOverwritesAnUnreadableFileItCannotMove) {
  writeFile(file(), "damaged");
  // Readable by anyone, but the folders can be changed only by their owner.
  for (fs::path folder = file().parent_path(); folder != folder_.parent_path(); folder = folder.parent_path()) {
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
  }
  fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  // Root is not held back by permission bits, so the store has to run without privileges. The
  // lambda reports through its return value: 0 when the value just set can be read back from
  // memory.
  const int status = testing::runUnprivileged([this] {
    const auto store = open();
    store->set("nativeTeal", "shelfTheme");
    return store->string("shelfTheme") == "nativeTeal" ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(contentsOf(file()), "damaged");
  EXPECT_TRUE(setAsideCopies(file()).empty());
}

// A store written to over and over and killed at an arbitrary moment leaves a complete file.
TEST_P(PersistentPreferenceStoreContractTest, AKillDuringWritesLeavesACompleteFile) {
  // The pipe tells the parent when the child has finished 50 rounds. Killing earlier could find no
  // file at all.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    const auto store = open();
    for (std::int64_t i = 1;; ++i) {
      store->set(i, "counter");
      // The length changes from round to round (1 at i = 1, 4095 at i = 4095, 0 at i = 4096), so
      // successive files differ in size and a partial overwrite would damage the content.
      store->set(std::string(static_cast<std::size_t>(i % 4096), 'x'), "padding");
      // The child reports once and keeps writing, so the kill can fall at any point of a later
      // write.
      if (i == 50) {
        const char signal = 1;
        if (::write(ready[1], &signal, 1) != 1) ::_exit(1);
      }
    }
  }
  ::close(ready[1]);
  // The parent has closed its own writing end above. If the child dies early, read therefore
  // returns 0 and the test fails instead of waiting forever.
  char signal = 0;
  ASSERT_EQ(::read(ready[0], &signal, 1), 1);
  ::close(ready[0]);
  ::kill(child, SIGKILL);
  int status = 0;
  // The child must be gone before the file is opened, or it could still be writing during the
  // checks.
  ASSERT_EQ(::waitpid(child, &status, 0), child);

  const auto store = open();
  const auto counter = store->object("counter");
  ASSERT_TRUE(counter);
  // The byte was sent after round 50 had been stored, so a lower count would mean that a finished
  // write was lost.
  EXPECT_GE(*counter->get<std::int64_t>(), 50);
  // A damaged file would have been set aside when the store opened, so the absence of a copy shows
  // that it was readable.
  EXPECT_TRUE(setAsideCopies(file()).empty());
  EXPECT_TRUE(PropertyListCodec::decode(contentsOf(file())).has_value());
}

// The store in memory is left out, as it has no file for these tests to look at.
INSTANTIATE_TEST_SUITE_P(Stores, PersistentPreferenceStoreContractTest, ::testing::Values(qaFileStore, userDefaultsStore),
                         [](const auto& info) { return std::string(info.param.name); });

// --- what each store does of its own ---

TEST(EphemeralTrovanePreferencesTest, ReadsOnlyTheKindAsked) {
  EphemeralTrovanePreferences store;
  store.set("yes", "text");
  store.set(1, "number");
  store.set(true, "flag");
  // This store does not convert: the text "yes" is no true, and the number 1 below is neither a
  // true nor a text. The settings store further down does convert.
  EXPECT_FALSE(store.bool_("text"));
  EXPECT_EQ(store.object("text"), PropertyListValue("yes"));
  EXPECT_FALSE(store.bool_("number"));
  EXPECT_EQ(store.string("number"), std::nullopt);
  EXPECT_EQ(store.string("flag"), std::nullopt);
  EXPECT_TRUE(store.bool_("flag"));
  // Stores are separate objects: nothing is shared between two of them.
  EXPECT_EQ(EphemeralTrovanePreferences().object("text"), std::nullopt);
}

using QAFilePreferencesTest = TemporaryFolderTest;

// Seeding with XML shows that both formats are read, while the store itself writes binary.
TEST_F(QAFilePreferencesTest, ReadsSeededXmlAndRewritesTheWholeStoreAsBinaryOnEverySet) {
  const fs::path file = folder_ / "onboarding-preferences.plist";
  const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>featureOnboardingStepV1</key><integer>2</integer>
  <key>featureOnboardingLayoutVersion</key><integer>2</integer>
  <key>appLanguage</key><string>en</string>
  <key>featureOnboardingCompletedV1</key><false/>
</dict></plist>)";
  writeFile(file, xml);
  QAFilePreferences store(file);
  EXPECT_EQ(store.url(), file);
  EXPECT_EQ(store.object("featureOnboardingStepV1"), PropertyListValue(2));
  EXPECT_EQ(store.string("appLanguage"), "en");
  EXPECT_FALSE(store.bool_("featureOnboardingCompletedV1"));
  EXPECT_EQ(store.setAsideFile(), std::nullopt);

  // Even a removal of an absent key writes the file.
  store.set(std::nullopt, "absent");
  const auto written = PropertyListCodec::decode(contentsOf(file));
  EXPECT_EQ(contentsOf(file).substr(0, 8), "bplist00");
  EXPECT_EQ(written, PropertyListValue(store.values()));
  // The four seeded keys and no more: removing the absent key must not leave an entry for it.
  EXPECT_EQ(written->get<PropertyListDictionary>()->size(), 4u);
}

TEST_F(QAFilePreferencesTest, AMissingFileStartsEmptyAndIsCreatedOnFirstSet) {
  const fs::path file = folder_ / "onboarding-preferences.plist";
  QAFilePreferences store(file);
  EXPECT_TRUE(store.values().empty());
  // Opening alone creates no file; the first set does.
  EXPECT_FALSE(fs::exists(file));
  store.set(true, "featureOnboardingCompletedV1");
  EXPECT_EQ(QAFilePreferences(file).object("featureOnboardingCompletedV1"), PropertyListValue(true));
  // Owner read and write only.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

using UserDefaultsPreferencesTest = TemporaryFolderTest;

TEST_F(UserDefaultsPreferencesTest, ReadsOtherKindsAsThePlatformDatabaseDoes) {
  // Without a folder the store lives in memory and has no file, so only the conversions are tested
  // here.
  UserDefaultsPreferences store(std::nullopt, "com.example.trovane");
  const struct {
    PropertyListValue value;
    // Numbers are true when they are not zero. For text the content decides: "YES" and " 12abc"
    // are true, while "no", "-0" and the empty text are false. Data, arrays and dates are false,
    // even an array that holds true.
    bool asBool;
    // Booleans read as "1" and "0", and 0.0 as "0" without its fraction. Kinds with no text form
    // give no value.
    std::optional<std::string> asString;
  } cases[] = {
      {true, true, "1"},
      {false, false, "0"},
      {1, true, "1"},
      {0, false, "0"},
      {-3, true, "-3"},
      {std::numeric_limits<std::uint64_t>::max(), true, "18446744073709551615"},
      {2.5, true, "2.5"},
      {0.0, false, "0"},
      {"YES", true, "YES"},
      {"true", true, "true"},
      {"True", true, "True"},
      {"no", false, "no"},
      {"false", false, "false"},
      {"0", false, "0"},
      {"-0", false, "-0"},
      {" 12abc", true, " 12abc"},
      {"", false, ""},
      {PropertyListData{{1}}, false, std::nullopt},
      {PropertyListArray{true}, false, std::nullopt},
      {Date{1}, false, std::nullopt},
  };
  for (const auto& c : cases) {
    store.set(c.value, "key");
    EXPECT_EQ(store.bool_("key"), c.asBool) << c.asString.value_or("(no text)");
    EXPECT_EQ(store.string("key"), c.asString);
    // The conversions happen on reading; the stored value keeps its kind.
    EXPECT_EQ(store.object("key"), c.value);
  }
  EXPECT_FALSE(store.bool_("absent"));
  EXPECT_EQ(store.string("absent"), std::nullopt);
  EXPECT_EQ(store.file(), std::nullopt);
}

TEST_F(UserDefaultsPreferencesTest, LivesInTheXdgConfigurationFolder) {
  const struct {
    std::map<std::string, std::string, std::less<>> variables;
    // A relative or empty XDG_CONFIG_HOME is passed over in favour of HOME. If HOME is missing or
    // relative as well, there is no folder.
    std::optional<fs::path> folder;
  } cases[] = {
      {{{"XDG_CONFIG_HOME", "/cfg"}, {"HOME", "/home/u"}}, fs::path("/cfg/Trovane")},
      {{{"XDG_CONFIG_HOME", "relative/cfg"}, {"HOME", "/home/u"}}, fs::path("/home/u/.config/Trovane")},
      {{{"XDG_CONFIG_HOME", ""}, {"HOME", "/home/u"}}, fs::path("/home/u/.config/Trovane")},
      {{{"HOME", "/home/u"}}, fs::path("/home/u/.config/Trovane")},
      {{}, std::nullopt},
      {{{"HOME", "relative"}}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(UserDefaultsPreferences::folder(FakeEnvironment(c.variables)), c.folder);
}

TEST_F(UserDefaultsPreferencesTest, MakesAPrivateFolderAndFileNamedForTheBundle) {
  const fs::path folder = folder_ / "config" / "Trovane";
  UserDefaultsPreferences store(folder, "com.kelva.trovane.dev");
  // Making a store touches nothing on disk; folder and file come with the first set.
  EXPECT_FALSE(fs::exists(folder));
  store.set("ko", "appLanguage");
  EXPECT_EQ(store.file(), folder / "com.kelva.trovane.dev.plist");
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(*store.file()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  // Nothing but the settings file is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  // The name becomes a file name inside the folder, so it must be a single real path component.
  // Names such as "a/b" or ".." are refused in the constructor, before a path is used.
  for (const char* bad : {"", ".", "..", "a/b", "../escape"}) {
    EXPECT_THROW(UserDefaultsPreferences(folder, bad), std::invalid_argument) << bad;
  }
}

TEST_F(UserDefaultsPreferencesTest, KeepsValuesWhenTheFileCannotBeWrittenAndWritesThemLater) {
  const fs::path folder = folder_ / "Trovane";
  UserDefaultsPreferences store(folder, "com.example.trovane");
  // This first write succeeds and creates the folder that is then taken away.
  store.set("first", "a");
  // The settings folder turns into a file: no write can succeed.
  fs::remove_all(folder);
  writeFile(folder, "in the way");
  // The failed write does not throw: the value stays readable, and the file in the way is left
  // alone.
  store.set("second", "b");
  EXPECT_EQ(store.string("b"), "second");
  EXPECT_EQ(contentsOf(folder), "in the way");

  fs::remove(folder);
  // A set writes the whole store and not just the changed key, so the value whose write failed
  // reaches the disk together with this one.
  store.set("third", "c");
  const UserDefaultsPreferences reopened(folder, "com.example.trovane");
  // Its file was deleted in between, so this value can only have come back from the memory of the
  // store.
  EXPECT_EQ(reopened.string("a"), "first");
  EXPECT_EQ(reopened.string("b"), "second");
  EXPECT_EQ(reopened.string("c"), "third");
}

TEST_F(UserDefaultsPreferencesTest, ReportsWhereAnUnreadableFileWent) {
  const fs::path folder = folder_ / "Trovane";
  writeFile(folder / "com.example.trovane.plist", "damaged");
  const UserDefaultsPreferences store(folder, "com.example.trovane");
  // A program can learn from this where the damaged file went; the QA store gives no value here
  // after a normal read.
  ASSERT_TRUE(store.setAsideFile());
  EXPECT_EQ(contentsOf(*store.setAsideFile()), "damaged");
  // The copy stays in the settings folder, beside the place of the original.
  EXPECT_EQ(store.setAsideFile()->parent_path(), folder);
}

}  // namespace
}  // namespace trovane
