/*
 * Runs three preference stores, one in memory, one over a QA file and one over a user settings
 * file, through a shared set of parameterised tests, followed by tests of what each does on its
 * own. A StoreKind supplies two functions, one that opens a store on a temporary folder and one
 * that names the file it keeps there, so the same test body serves different stores. The tests for
 * persistent stores put bytes, links or injected errors where the file belongs, open a store, and
 * then judge it by its answers, by a second store opened on the same folder, by the raw file, by
 * set-aside copies and by the log. Tests of one fixture share its folder and log, so loops over
 * cases clear the folder and note where the log stood.
 */
#include "app/preferences/EphemeralTrovanePreferences.h"
#include "app/preferences/QAFilePreferences.h"
#include "app/preferences/UserDefaultsPreferences.h"
#include "foundation/Uuid.h"
#include "platform/fake/FakeEnvironment.h"
#include "platform/fake/FakeLogger.h"
#include "platform/posix/PropertyListCodec.h"
#include "tests/support/FailingFileCalls.h"
#include "tests/support/HostilePropertyLists.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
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

// Reads in binary so the bytes come back exactly as stored. A file that cannot be opened gives an
// empty string, not an error.
std::string contentsOf(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Creates the parent folders first, because an output stream does not make them. The unnamed
// stream is destroyed at the end of its statement, so the bytes are flushed and the file closed
// before a store opens it. Existing content is replaced.
void writeFile(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Files beside `file` whose names start with its name and ".unreadable-".
std::vector<fs::path> setAsideCopies(const fs::path& file) {
  std::vector<fs::path> found;
  // Iterating a folder that does not exist would throw, so a missing folder counts as having no
  // copies.
  if (!fs::exists(file.parent_path())) return found;
  for (const auto& entry : fs::directory_iterator(file.parent_path())) {
    // With a start position of 0, rfind can match only at the beginning, which makes this a prefix
    // test.
    if (entry.path().filename().string().rfind(file.filename().string() + ".unreadable-", 0) == 0) {
      found.push_back(entry.path());
    }
  }
  return found;
}

// The lines logged from line `from` on, one per line.
std::string logText(const FakeLogger& logger, std::size_t from = 0) {
  std::string text;
  // Takes the lines once, so the loop's bound and its indexing refer to the same list. A `from` at
  // or past the end gives an empty text.
  const auto lines = logger.lines();
  for (std::size_t i = from; i < lines.size(); ++i) text += lines[i].text + "\n";
  return text;
}

class TemporaryFolderTest : public ::testing::Test {
 protected:
  // Must stay declared before folder_, which is initialised from it; members are built in
  // declaration order. It is also destroyed after folder_ and log_.
  testing::TemporaryFolder temporary_;
  const fs::path folder_ = temporary_.path();
  // Mutable because the const open() of the derived fixture hands it to stores as a non-const
  // Logger.
  mutable FakeLogger log_;
};

// One kind of store, opened on the files of a folder.
struct StoreKind {
  // Becomes the suffix of the generated test names, so it may hold only characters GoogleTest
  // accepts there: letters, digits and underscores.
  const char* name;
  std::function<std::unique_ptr<TrovanePreferences>(const fs::path& folder, Logger& logger)> open;
  // The file a persistent store keeps; no value for a store in memory.
  std::function<std::optional<fs::path>(const fs::path& folder)> file;
};

// GoogleTest finds this by argument-dependent lookup and prints the name; without it a failure
// would show the raw bytes of the struct.
void PrintTo(const StoreKind& kind, std::ostream* out) { *out << kind.name; }

// Ignores both arguments. Its file function returns no value, which is how a shared test knows
// that reopening cannot bring values back.
const StoreKind ephemeralStore{
    "Ephemeral", [](const fs::path&, Logger&) { return std::make_unique<EphemeralTrovanePreferences>(); },
    [](const fs::path&) { return std::optional<fs::path>(); }};
// The path appears in both functions and must stay the same in both, or the tests would prepare
// and inspect a file the store never touches.
const StoreKind qaFileStore{
    "QAFile",
    [](const fs::path& folder, Logger& logger) {
      return std::make_unique<QAFilePreferences>(folder / "onboarding-preferences.plist", logger);
    },
    [](const fs::path& folder) { return std::optional<fs::path>(folder / "onboarding-preferences.plist"); }};
// This store is given a folder and a name and derives the file itself: "Trovane" and
// "com.example.trovane" give Trovane/com.example.trovane.plist. The second function has to follow
// that rule.
const StoreKind userDefaultsStore{
    "UserDefaults",
    [](const fs::path& folder, Logger& logger) {
      return std::make_unique<UserDefaultsPreferences>(folder / "Trovane", "com.example.trovane", logger);
    },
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
  // Each call builds a new store over the same folder_, so a second call in a test acts like a
  // later run of the program and sees only what reached the file.
  std::unique_ptr<TrovanePreferences> open() const { return GetParam().open(folder_, log_); }
};

TEST_P(PreferenceStoreContractTest, SetsReadsAndRemovesValues) {
  const auto store = open();
  EXPECT_EQ(store->object("shelfTheme"), std::nullopt);
  EXPECT_FALSE(store->bool_("hasSeenPermissionOnboarding"));
  // The value comes first and the key second. Swapped arguments would still compile here, since
  // both are text.
  store->set("warmShelf", "shelfTheme");
  store->set(true, "hasSeenPermissionOnboarding");
  store->set(2, "featureOnboardingStepV1");
  EXPECT_EQ(store->string("shelfTheme"), "warmShelf");
  EXPECT_EQ(store->object("shelfTheme"), PropertyListValue("warmShelf"));
  EXPECT_TRUE(store->bool_("hasSeenPermissionOnboarding"));
  EXPECT_EQ(store->object("featureOnboardingStepV1"), PropertyListValue(2));
  // Setting a key that is present replaces its value, and the next read has to show the new one.
  store->set("dark", "shelfTheme");
  EXPECT_EQ(store->string("shelfTheme"), "dark");

  store->set(std::nullopt, "shelfTheme");
  EXPECT_EQ(store->object("shelfTheme"), std::nullopt);
  EXPECT_EQ(store->string("shelfTheme"), std::nullopt);
  // Removing a key that is absent changes nothing else.
  store->set(std::nullopt, "neverSet");
  EXPECT_EQ(store->object("neverSet"), std::nullopt);
  EXPECT_TRUE(store->bool_("hasSeenPermissionOnboarding"));
  EXPECT_EQ(store->object("featureOnboardingStepV1"), PropertyListValue(2));
}

// Booleans and integers are easily merged when stored, since 1 and true convert to each other in
// C++. The pairs true/1 and false/0 check both the held type and that comparison tells them apart.
TEST_P(PreferenceStoreContractTest, KeepsBooleansAndIntegersApart) {
  const auto store = open();
  store->set(true, "boolean");
  store->set(1, "one");
  store->set(false, "no");
  store->set(0, "zero");
  // Written as a function of a store so the same checks run on the live store and on one that has
  // read the file back.
  const auto check = [](const TrovanePreferences& preferences) {
    EXPECT_TRUE(preferences.object("boolean")->is<bool>());
    EXPECT_TRUE(preferences.object("no")->is<bool>());
    EXPECT_EQ(preferences.object("one"), PropertyListValue(1));
    EXPECT_TRUE(preferences.object("one")->is<std::int64_t>());
    EXPECT_TRUE(preferences.object("zero")->is<std::int64_t>());
    EXPECT_NE(preferences.object("one"), PropertyListValue(true));
  };
  check(*store);
  // Only a store with a file can be reopened with its values. The first store is still alive here,
  // so the second one passes only if set() has already written the file, not if writing waits for
  // destruction.
  if (GetParam().file(folder_)) check(*open());
}

TEST_P(PreferenceStoreContractTest, CarriesEveryValueKind) {
  const auto store = open();
  // The dictionary yields key then value, while set() takes value then key.
  for (const auto& [key, value] : everyKind) store->set(value, key);
  for (const auto& [key, value] : everyKind) EXPECT_EQ(store->object(key), value) << key;
}

INSTANTIATE_TEST_SUITE_P(Stores, PreferenceStoreContractTest,
                         ::testing::Values(ephemeralStore, qaFileStore, userDefaultsStore),
                         [](const auto& info) { return std::string(info.param.name); });

// Adds the file path to the contract fixture. Tests registered under the base fixture are not run
// again through this class; GoogleTest ties them to the suite they name.
class PersistentPreferenceStoreContractTest : public PreferenceStoreContractTest {
 protected:
  // Dereferences the optional without a check, so this suite may be instantiated only with kinds
  // whose file function returns a path. That is why the in-memory store is left out of the list
  // below.
  fs::path file() const { return *GetParam().file(folder_); }
};

TEST_P(PersistentPreferenceStoreContractTest, ReopenedStoreReadsBackEveryKindAndEveryRemoval) {
  {
    // The inner scope destroys the first store before the second is opened, so nothing can pass
    // from one to the other except through the file.
    const auto store = open();
    for (const auto& [key, value] : everyKind) store->set(value, key);
    store->set("gone soon", "removed");
    // Adding a key and then removing it shows that a removal reaches the file too; otherwise
    // "removed" would come back after reopening.
    store->set(std::nullopt, "removed");
  }
  const auto reopened = open();
  for (const auto& [key, value] : everyKind) EXPECT_EQ(reopened->object(key), value) << key;
  EXPECT_EQ(reopened->object("removed"), std::nullopt);
  // The file is a binary property list of exactly these values.
  const std::string bytes = contentsOf(file());
  // These eight bytes are the signature and version that begin a binary property list.
  EXPECT_EQ(bytes.substr(0, 8), "bplist00");
  EXPECT_EQ(PropertyListCodec::decode(bytes), PropertyListValue(everyKind));
}

// A kind the program never writes survives rewrites caused by other keys.
TEST_P(PersistentPreferenceStoreContractTest, UnusedKindsSurviveRewrites) {
  // The seed holds the eleven kinds plus shelfTheme, twelve entries. One set adds a key and one
  // removal drops shelfTheme, so twelve remain, and the eleven that no call named must be
  // unchanged after both rewrites.
  PropertyListDictionary initial = everyKind;
  initial.emplace("shelfTheme", "warmShelf");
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
  // A well-formed property list whose root is an array. It decodes, but a store needs a dictionary
  // at the root, so it counts as unreadable all the same.
  const std::string notADictionary = PropertyListCodec::encodeBinary(PropertyListArray{"a"});
  // The first 60 bytes keep the valid signature but lose the trailer at the end of the format, so
  // a check of the opening bytes alone would not reject this.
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
    // Removes the previous case's file and its copy, so that exactly one copy can be expected
    // below. writeFile then makes the folder again.
    fs::remove_all(file().parent_path());
    writeFile(file(), c.bytes);
    const auto store = open();
    EXPECT_EQ(store->object("shelfTheme"), std::nullopt) << c.name;
    const auto copies = setAsideCopies(file());
    // An assertion rather than an expectation, because the lines below index copies[0].
    ASSERT_EQ(copies.size(), 1u) << c.name;
    EXPECT_EQ(contentsOf(copies[0]), c.bytes) << c.name;
    // The marker ".unreadable-" is 12 characters long, so the text after the file's own name plus
    // 12 is the unique part, which must parse as a Uuid.
    EXPECT_TRUE(Uuid::parse(copies[0].filename().string().substr(file().filename().string().size() + 12)))
        << copies[0];
    // The file was moved, not copied, and opening does not create a new one; that waits for the
    // first set.
    EXPECT_FALSE(fs::exists(file())) << c.name;

    store->set("nativeTeal", "shelfTheme");
    EXPECT_EQ(open()->string("shelfTheme"), "nativeTeal") << c.name;
    EXPECT_EQ(contentsOf(copies[0]), c.bytes) << c.name;
    // Reopening after the set finds a readable file, so no second copy appears and the first keeps
    // its bytes.
    EXPECT_EQ(setAsideCopies(file()).size(), 1u) << c.name;
  }
}

// When an unreadable file cannot be moved aside, the store keeps its values in memory and
// never writes over the file.
TEST_P(PersistentPreferenceStoreContractTest, NeverOverwritesAnUnreadableFileItCannotMove) {
  writeFile(file(), "damaged");
  // Readable by anyone, but the folders can be changed only by their owner.
  for (fs::path folder = file().parent_path(); folder != folder_.parent_path(); folder = folder.parent_path()) {
    // These bits are 0755. Moving or creating a file needs write permission on its folder, which
    // only the owner has here. The loop climbs from the file's folder up to and including folder_,
    // so the path can also be traversed by the other user.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
  }
  fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  // Root is not bound by permission bits, so the move would succeed if the tests ran as root;
  // hence the run without privileges. The callback reports through its return value: 0 if the
  // value just set can be read back, 1 if not.
  const int status = testing::runUnprivileged([this] {
    const auto store = open();
    store->set("nativeTeal", "shelfTheme");
    return store->string("shelfTheme") == "nativeTeal" ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  // The set inside the callback must have changed memory only: the damaged bytes are still there
  // and no copy was made.
  EXPECT_EQ(contentsOf(file()), "damaged");
  EXPECT_TRUE(setAsideCopies(file()).empty());
}

// A store written to over and over and killed at an arbitrary moment leaves a complete file.
TEST_P(PersistentPreferenceStoreContractTest, AKillDuringWritesLeavesACompleteFile) {
  // Lets the parent wait until the child has really written, so that the kill cannot come before
  // there is a file to examine.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child never leaves this block: the loop has no end, so it cannot fall through into the
  // parent's checks. It stops by the signal or by _exit.
  if (child == 0) {
    ::close(ready[0]);
    const auto store = open();
    for (std::int64_t i = 1;; ++i) {
      store->set(i, "counter");
      // The padding is i % 4096 characters long, so successive files differ in size: 50 characters
      // at i = 50, 4095 at i = 4095, then none at 4096. A file only partly replaced would then
      // fail to decode.
      store->set(std::string(static_cast<std::size_t>(i % 4096), 'x'), "padding");
      // By now both sets of round 50 have returned, which is what the lower bound on the counter
      // rests on. The byte is sent once, and the loop goes on writing so that the kill lands among
      // writes.
      if (i == 50) {
        const char signal = 1;
        // _exit ends the forked child without running the exit handlers and static destructors it
        // inherited from the test program.
        if (::write(ready[1], &signal, 1) != 1) ::_exit(1);
      }
    }
  }
  ::close(ready[1]);
  char signal = 0;
  // Blocks until the child's byte arrives. The parent has closed its own write end, so if the
  // child dies early this returns 0 and fails instead of waiting forever.
  ASSERT_EQ(::read(ready[0], &signal, 1), 1);
  ::close(ready[0]);
  ::kill(child, SIGKILL);
  int status = 0;
  // The kill only requests the end of the child; waiting for it ensures that no writer is left
  // when the file is opened.
  ASSERT_EQ(::waitpid(child, &status, 0), child);

  const auto store = open();
  const auto counter = store->object("counter");
  ASSERT_TRUE(counter);
  // The child may have gone further before it was killed, so 50 is a minimum. A smaller number
  // would mean that a finished write was lost.
  EXPECT_GE(*counter->get<std::int64_t>(), 50);
  // A copy here would mean the store had found a half-written file and moved it away, even if the
  // checks on the new file passed.
  EXPECT_TRUE(setAsideCopies(file()).empty());
  EXPECT_TRUE(PropertyListCodec::decode(contentsOf(file())).has_value());
}

std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  // Reserves the full length up front: 20000 pieces of the 7-character "<array>" need one buffer
  // of 140000 bytes rather than repeated growth.
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// A valid file with one recognisable value. Where a case is read, or read later once its error is
// gone, "warmShelf" is the sign that these contents were used.
const std::string soundXml =
    "<plist version=\"1.0\"><dict><key>shelfTheme</key><string>warmShelf</string></dict></plist>";

// What a store finds in place of its file, and what becomes of the file.
struct HostileInput {
  const char* name;
  std::function<void(const fs::path& file)> make;
  // With `read` the contents are used and later sets go to the file. With `setAside` the input is
  // renamed and a fresh file takes its place. With `leftInPlace` the store starts without the
  // values and may not write at all.
  enum class Outcome { read, setAside, leftInPlace } outcome;
  // An error of the system injected while the store reads the file.
  std::optional<testing::FailingFileCalls::Call> failingCall = std::nullopt;
  // The errno value that the failing call reports; it has meaning only when failingCall is set.
  int error = 0;
  // What the log says about it.
  std::string logged = "";
};

std::vector<HostileInput> hostileInputs() {
  using Call = testing::FailingFileCalls::Call;
  using Outcome = HostileInput::Outcome;
  // Returns a function that owns a copy of the bytes, so a case stays valid after the local
  // strings of this function are gone.
  const auto write = [](std::string bytes) { return [bytes](const fs::path& file) { writeFile(file, bytes); }; };
  std::string manyKeys = "<plist><dict>";
  // With 30000 keys the text comes to 678918 bytes, below the bound of 1048576. The refusal
  // therefore has to come from the decoder, as the expected log text "not a property list" says,
  // and not from the size check.
  for (int i = 0; i < 30000; ++i) manyKeys += "<key>" + std::to_string(i) + "</key><true/>";
  manyKeys += "</dict></plist>";
  // In the size case the 1 << 20 spaces alone equal the bound of 1048576 bytes, and the XML around
  // them passes it. The deep nesting, at about 300000 bytes, and the many values, at about 700000,
  // stay below it and reach the decoder. Of the injected errors, EACCES leads to setting the file
  // aside, while EMFILE, ENOMEM and EIO leave it where it is.
  return {
      {"link to a sound file", [](const fs::path& file) {
         writeFile(file.string() + ".real", soundXml);
         // The link's target is a bare file name, which is resolved relative to the folder of the
         // link, so it reaches the file written beside it.
         fs::create_symlink(file.filename().string() + ".real", file);
       }, Outcome::read},
      {"FIFO", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, Outcome::setAside,
       std::nullopt, 0, "not a regular file; set aside as "},
      {"link to /dev/zero", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); }, Outcome::setAside,
       std::nullopt, 0, "not a regular file"},
      {"folder", [](const fs::path& file) { fs::create_directory(file); }, Outcome::setAside, std::nullopt, 0,
       "not a regular file"},
      {"over the size bound", write(soundXml + "<!--" + std::string(1 << 20, ' ') + "-->"), Outcome::setAside,
       std::nullopt, 0, "larger than 1048576 bytes"},
      {"deep nesting", write("<plist>" + repeated("<array>", 20000) + repeated("</array>", 20000) + "</plist>"),
       Outcome::setAside, std::nullopt, 0, "not a property list"},
      {"reserve chain", write(testing::reserveChain(200000)), Outcome::setAside, std::nullopt, 0, "not a property list"},
      {"many keys", write(manyKeys), Outcome::setAside, std::nullopt, 0, "not a property list"},
      {"many values", write("<plist><array>" + repeated("<true/>", 100000) + "</array></plist>"), Outcome::setAside,
       std::nullopt, 0, "not a property list"},
      {"no permission", write(soundXml), Outcome::setAside, Call::open, EACCES, "open: Permission denied"},
      {"too many open files", write(soundXml), Outcome::leftInPlace, Call::open, EMFILE,
       "open: Too many open files; left in place"},
      {"out of memory", write(soundXml), Outcome::leftInPlace, Call::open, ENOMEM,
       "open: Cannot allocate memory; left in place"},
      {"input/output error", write(soundXml), Outcome::leftInPlace, Call::read, EIO,
       "read: Input/output error; left in place"},
  };
}

// Every hostile input gives a usable store at once; an unreadable file is set aside as it was
// and the store writes a fresh one, while a file met by an error of the moment stays as it is
// and is never written over.
TEST_P(PersistentPreferenceStoreContractTest, HoldsUpAgainstHostileFilesAndTransientErrors) {
  using Outcome = HostileInput::Outcome;
  for (const auto& c : hostileInputs()) {
    fs::remove_all(file().parent_path());
    // Making a link, a FIFO or a folder does not create missing parents, so the folder must exist
    // before make runs.
    fs::create_directories(file().parent_path());
    // The log is shared by all the cases. Remembering its length keeps a message of an earlier
    // case from satisfying a later one.
    const std::size_t linesBefore = log_.lines().size();
    c.make(file());
    // symlink_status does not follow links, so a link is recorded as a link and not as the thing
    // it points to.
    const auto type = fs::symlink_status(file()).type();
    // Only a regular file is read here. Opening the FIFO would block for want of a writer, and
    // /dev/zero has no end.
    const std::string bytes = fs::is_regular_file(fs::symlink_status(file())) ? contentsOf(file()) : "";

    std::unique_ptr<TrovanePreferences> store;
    {
      // The error is injected only while the store opens. Leaving the block ends it before the
      // later sets, reads and reopenings, which must meet the real system calls.
      std::optional<testing::FailingFileCalls> failing;
      if (c.failingCall) failing.emplace(*c.failingCall, file().string(), c.error);
      store = open();
    }
    EXPECT_EQ(store->string("shelfTheme"), c.outcome == Outcome::read ? std::optional<std::string>("warmShelf")
                                                                      : std::nullopt)
        << c.name;
    EXPECT_NE(logText(log_, linesBefore).find(c.logged), std::string::npos) << c.name << ": " << logText(log_, linesBefore);
    // This set is what separates the outcomes: it updates the file that was read, creates a fresh
    // one after a set-aside, and must stay in memory for a file left in place.
    store->set("nativeTeal", "appearancePreference");
    const auto copies = setAsideCopies(file());
    switch (c.outcome) {
      case Outcome::read:
        EXPECT_TRUE(copies.empty()) << c.name;
        EXPECT_EQ(open()->string("appearancePreference"), "nativeTeal") << c.name;
        break;
      case Outcome::setAside:
        ASSERT_EQ(copies.size(), 1u) << c.name;
        // Compares the types without following links, so a link has to have been moved as a link,
        // and a FIFO as a FIFO.
        EXPECT_EQ(fs::symlink_status(copies[0]).type(), type) << c.name;
        if (!bytes.empty()) {
          EXPECT_EQ(contentsOf(copies[0]), bytes) << c.name;
        }
        EXPECT_EQ(open()->string("appearancePreference"), "nativeTeal") << c.name;
        break;
      case Outcome::leftInPlace:
        EXPECT_TRUE(copies.empty()) << c.name;
        // Checked after the set above, so equal bytes show that the set did not reach the file.
        EXPECT_EQ(contentsOf(file()), bytes) << c.name << ": never written over";
        // The next run, without the error, finds the settings as they were.
        EXPECT_EQ(open()->string("shelfTheme"), "warmShelf") << c.name;
        break;
    }
  }
}

TEST_P(PersistentPreferenceStoreContractTest, SaysWhereAFileWentWhenOnlyTheFolderSyncFailed) {
  writeFile(file(), "damaged");
  std::unique_ptr<TrovanePreferences> store;
  {
    // Only the sync of the folder fails, and that follows the move. The file already has its new
    // name, so the log must give that name together with the error, not report the move as failed.
    const testing::FailingFileCalls failing(testing::FailingFileCalls::Call::fsync, file().parent_path().string(), EIO);
    store = open();
  }
  const auto copies = setAsideCopies(file());
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(contentsOf(copies[0]), "damaged");
  EXPECT_NE(logText(log_).find("set aside as " + copies[0].filename().string() + " (fsync folder: Input/output error)"),
            std::string::npos)
      << logText(log_);
  // The failed sync must not put the store into the memory-only state: this value has to be there
  // after reopening.
  store->set("nativeTeal", "shelfTheme");
  EXPECT_EQ(open()->string("shelfTheme"), "nativeTeal");
}

TEST_P(PersistentPreferenceStoreContractTest, RemovesStaleTemporaryFilesOfItsOwnWhenMade) {
  const fs::path folder = file().parent_path();
  // For a file named settings.plist this would be ".settings.plist."; the six characters the test
  // adds after it have the length of the part mkstemp fills in.
  const std::string prefix = "." + file().filename().string() + ".";
  writeFile(folder / (prefix + "Stale1"), "killed write");
  writeFile(folder / (prefix + "Fresh1"), "write under way");
  writeFile(folder / ".other.plist.Stale1", "not ours");
  // Five minutes in the past, in whole seconds since the epoch, as timespec wants them.
  const auto old = std::chrono::duration_cast<std::chrono::seconds>(
                       (std::chrono::system_clock::now() - std::chrono::minutes(5)).time_since_epoch())
                       .count();
  // The first entry is the access time and the second the modification time; both are set back.
  const timespec times[2] = {{old, 0}, {old, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (folder / (prefix + "Stale1")).c_str(), times, 0), 0);
  // Just as old as the stale file but under another name, so age alone must not be enough for
  // removal.
  ASSERT_EQ(::utimensat(AT_FDCWD, (folder / ".other.plist.Stale1").c_str(), times, 0), 0);

  // The store is discarded at once, so the cleaning has to happen while it is being constructed
  // and not at a first set.
  open();
  EXPECT_FALSE(fs::exists(folder / (prefix + "Stale1")));
  EXPECT_TRUE(fs::exists(folder / (prefix + "Fresh1")));
  EXPECT_TRUE(fs::exists(folder / ".other.plist.Stale1"));
  // The count of 1 confirms that, of the three files, only the one both old and carrying this
  // store's prefix was taken.
  EXPECT_NE(logText(log_).find("Removed 1 temporary files"), std::string::npos) << logText(log_);
}

INSTANTIATE_TEST_SUITE_P(Stores, PersistentPreferenceStoreContractTest, ::testing::Values(qaFileStore, userDefaultsStore),
                         [](const auto& info) { return std::string(info.param.name); });

// --- what each store does of its own ---

TEST(EphemeralTrovanePreferencesTest, ReadsOnlyTheKindAsked) {
  EphemeralTrovanePreferences store;
  store.set("yes", "text");
  store.set(1, "number");
  store.set(true, "flag");
  // This store does not convert: text is not a boolean here, whatever it says. The user settings
  // store differs and reads "YES" as true.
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

// Seeds the store with hand-written XML. Reading accepts that format, while writing always
// produces the binary one, so the first set changes the format of the file.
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
  QAFilePreferences store(file, log_);
  EXPECT_EQ(store.url(), file);
  EXPECT_EQ(store.object("featureOnboardingStepV1"), PropertyListValue(2));
  EXPECT_EQ(store.string("appLanguage"), "en");
  EXPECT_FALSE(store.bool_("featureOnboardingCompletedV1"));
  EXPECT_EQ(store.setAsideFile(), std::nullopt);

  // Even a removal of an absent key writes the file.
  store.set(std::nullopt, "absent");
  const auto written = PropertyListCodec::decode(contentsOf(file));
  EXPECT_EQ(contentsOf(file).substr(0, 8), "bplist00");
  // The file must equal the complete set of values in memory, which shows that a rewrite carries
  // the keys no call has touched.
  EXPECT_EQ(written, PropertyListValue(store.values()));
  // Four keys were seeded, and removing an absent one neither adds an entry nor drops one.
  EXPECT_EQ(written->get<PropertyListDictionary>()->size(), 4u);
}

TEST_F(QAFilePreferencesTest, AMissingFileStartsEmptyAndIsCreatedOnFirstSet) {
  const fs::path file = folder_ / "onboarding-preferences.plist";
  QAFilePreferences store(file, log_);
  EXPECT_TRUE(store.values().empty());
  // Opening alone leaves no trace on disk; only the set below brings the file into being.
  EXPECT_FALSE(fs::exists(file));
  store.set(true, "featureOnboardingCompletedV1");
  EXPECT_EQ(QAFilePreferences(file, log_).object("featureOnboardingCompletedV1"), PropertyListValue(true));
  // Masking with perms::all leaves the permission bits, which must be 0600: readable and writable
  // by the owner alone.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

using UserDefaultsPreferencesTest = TemporaryFolderTest;

TEST_F(UserDefaultsPreferencesTest, ReadsOtherKindsAsThePlatformDatabaseDoes) {
  // Without a folder the store lives in memory only, so the conversions are tested without a file,
  // and file() has no value.
  UserDefaultsPreferences store(std::nullopt, "com.example.trovane", log_);
  // A number is true unless it is zero, so -3 and 2.5 are true and 0.0 is false, and as text it is
  // written out in digits. Text is returned unchanged, while its boolean depends on what it says:
  // "YES", "true" and " 12abc" are true, "no", "false", "0" and "-0" are false. Data, arrays and
  // dates are false and have no text.
  const struct {
    PropertyListValue value;
    bool asBool;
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
    // Reading a value as another kind must not alter it: object() still returns what was stored.
    EXPECT_EQ(store.object("key"), c.value);
  }
  EXPECT_FALSE(store.bool_("absent"));
  EXPECT_EQ(store.string("absent"), std::nullopt);
  EXPECT_EQ(store.file(), std::nullopt);
}

TEST_F(UserDefaultsPreferencesTest, LivesInTheXdgConfigurationFolder) {
  // XDG_CONFIG_HOME counts only when it is an absolute path; "relative/cfg" is passed over in
  // favour of .config under HOME. HOME must be absolute as well, and if neither variable serves
  // there is no folder.
  const struct {
    std::map<std::string, std::string, std::less<>> variables;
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
  // Two levels are missing, config and Trovane, so the first set has to create the parent folder
  // too.
  const fs::path folder = folder_ / "config" / "Trovane";
  UserDefaultsPreferences store(folder, "com.kelva.trovane.dev", log_);
  EXPECT_FALSE(fs::exists(folder));
  store.set("ko", "appLanguage");
  EXPECT_EQ(store.file(), folder / "com.kelva.trovane.dev.plist");
  // The folder is 0700 and the file 0600, so other users can neither list the one nor read the
  // other.
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(*store.file()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  // Nothing but the settings file is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  // The name becomes part of a file name, so one holding a separator, or made only of dots, is
  // refused by an exception from the constructor.
  for (const char* bad : {"", ".", "..", "a/b", "../escape"}) {
    EXPECT_THROW(UserDefaultsPreferences(folder, bad, log_), std::invalid_argument) << bad;
  }
}

TEST_F(UserDefaultsPreferencesTest, KeepsValuesWhenTheFileCannotBeWrittenAndWritesThemLater) {
  const fs::path folder = folder_ / "Trovane";
  UserDefaultsPreferences store(folder, "com.example.trovane", log_);
  // Saved while the folder is still usable, so it must outlive the failures that follow.
  store.set("first", "a");
  // The settings folder turns into a file: no write can succeed.
  fs::remove_all(folder);
  writeFile(folder, "in the way");
  // The write fails, but set() does not throw, and the value stays in memory for the checks below
  // and for a later write.
  store.set("second", "b");
  EXPECT_EQ(store.string("b"), "second");
  EXPECT_EQ(contentsOf(folder), "in the way");
  // The log says why, and keeps the user's folders to itself.
  EXPECT_NE(logText(log_).find("Could not save settings to <private>: mkstemp: Not a directory"), std::string::npos)
      << logText(log_);
  EXPECT_EQ(logText(log_).find(folder_.string()), std::string::npos) << logText(log_);
  writeFile(folder_ / "blocker", "a file where a folder should be");
  // Here the obstacle lies further up the path, so creating the folders fails rather than creating
  // the file. The value must still be kept, and the log must still leave out the path.
  UserDefaultsPreferences blocked(folder_ / "blocker/deeper/Trovane", "com.example.trovane", log_);
  blocked.set("value", "key");
  EXPECT_EQ(blocked.string("key"), "value");
  EXPECT_EQ(logText(log_).find(folder_.string()), std::string::npos) << logText(log_);

  fs::remove(folder);
  // Each set writes the whole store, so this one also carries "second", whose own write failed. No
  // call repeats it.
  store.set("third", "c");
  const UserDefaultsPreferences reopened(folder, "com.example.trovane", log_);
  EXPECT_EQ(reopened.string("a"), "first");
  EXPECT_EQ(reopened.string("b"), "second");
  EXPECT_EQ(reopened.string("c"), "third");
}

TEST_F(UserDefaultsPreferencesTest, ReportsWhereAnUnreadableFileWent) {
  const fs::path folder = folder_ / "Trovane";
  writeFile(folder / "com.example.trovane.plist", "damaged");
  const UserDefaultsPreferences store(folder, "com.example.trovane", log_);
  // Asserted first, because the lines below dereference the optional.
  ASSERT_TRUE(store.setAsideFile());
  EXPECT_EQ(contentsOf(*store.setAsideFile()), "damaged");
  EXPECT_EQ(store.setAsideFile()->parent_path(), folder);
}

}  // namespace
}  // namespace trovane
