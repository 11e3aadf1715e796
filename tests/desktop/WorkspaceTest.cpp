/*
 * Runs the shared WorkspaceContract cases and some Qt-specific ones against QtWorkspace, with both
 * ways out of the program recorded. What the workspace opens ends in a script named xdg-open that
 * writes its arguments to a file; what it reveals goes over a private session bus to a fake file
 * manager, or to the opener when there is none. The opener is shared by the whole process while
 * the record belongs to one fixture, so each fixture restarts the record before its test body
 * runs.
 */
#include "tests/platform/WorkspaceContract.h"

#include "platform/fake/FakeEnvironment.h"
#include "platform/qt/QtWorkspace.h"
#include "tests/desktop/PrivateSessionBus.h"
#include "tests/support/TemporaryFolder.h"

#include <gmock/gmock.h>

#include <QDBusMetaType>
#include <QTest>
#include <QUrl>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace trovane {
namespace {

using testing::PrivateSessionBus;
using testing::ServiceObject;
using testing::TemporaryFolder;

// An xdg-open of ours first on PATH for the whole program (Qt remembers the launcher it found):
// it appends each argument it gets, one per line, to the file named by TROVANE_TEST_OPEN_RECORD.
class RecordingOpener {
 public:
  // Built on the first call and kept until the program ends, so PATH is extended once and the
  // folder it names stays in place between tests.
  static RecordingOpener& installed() {
    static RecordingOpener opener;
    return opener;
  }

  // Starts a new record; the lines opened since, as local paths.
  void restart(const std::string& record) {
    // The reader uses this copy and the script uses the variable set below, so both must name the
    // same file.
    record_ = record;
    ::setenv("TROVANE_TEST_OPEN_RECORD", record.c_str(), 1);
  }
  // Returns everything recorded once at least `count` lines are there, or whatever has arrived
  // after five seconds. A surplus line therefore shows up in the caller's comparison instead of
  // being cut off.
  std::vector<std::string> opened(std::size_t count) const {
    std::vector<std::string> paths;
    (void)QTest::qWaitFor([&] { return (paths = read()).size() >= count; }, count == 0 ? 200 : 5000);
    return paths;
  }

 private:
  RecordingOpener() {
    const std::string path = (folder_.path() / "xdg-open").string();
    // printf repeats its format for each argument, and the quoted "$@" keeps an argument with
    // spaces whole: `a b` and `c` give two lines, not three. Appending lets several launches share
    // one record.
    std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$TROVANE_TEST_OPEN_RECORD\"\n";
    // A newly written file has no execute permission, and without it the script would be passed
    // over in the search of PATH.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    ::setenv("PATH", (folder_.path().string() + ":" + std::getenv("PATH")).c_str(), 1);
  }
  std::vector<std::string> read() const {
    std::vector<std::string> paths;
    std::ifstream in(record_);
    for (std::string line; std::getline(in, line);) {
      paths.push_back(QUrl::fromEncoded(QByteArray::fromStdString(line)).toLocalFile().toStdString());
    }
    return paths;
  }

  TemporaryFolder folder_;
  std::string record_;
};

// org.freedesktop.FileManager1 that records the items it was asked to show.
class RecordingFileManager {
 public:
  // The handler captures `this`, so the object must stay where it was built while it is
  // registered.
  explicit RecordingFileManager(const std::string& address)
      : object_(address, QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
                [this](const QDBusMessage& call, const QDBusConnection& bus) {
                  if (call.member() == QLatin1String("ShowItems")) {
                    // value() gives an empty variant when the argument is missing, so a malformed
                    // call is recorded as an empty list instead of reading out of range.
                    const QStringList uris = call.arguments().value(0).toStringList();
                    requests_.push_back(uris);
                    for (const QString& uri : uris) uris_.push_back(uri);
                    startupIds_.push_back(call.arguments().value(1).toString());
                  }
                  // Calls other than ShowItems are answered too, so a caller that waits for a
                  // reply is not left to its timeout.
                  bus.send(call.createReply());
                }) {}

  bool registered() const { return object_.registered(); }
  const std::vector<QString>& uris() const { return uris_; }
  // The uris of each call, call by call.
  const std::vector<QStringList>& requests() const { return requests_; }
  const std::vector<QString>& startupIds() const { return startupIds_; }

 private:
  std::vector<QString> uris_;
  std::vector<QStringList> requests_;
  std::vector<QString> startupIds_;
  // Declared last so that the lists the handler writes to exist before the service does and
  // outlive it.
  ServiceObject object_;
};

// Gives each test its own folder and a record inside it, so lines from an earlier test cannot be
// mistaken for this one's. The folder member is ready before the constructor body asks for its
// path.
class QtWorkspaceFixture {
 public:
  QtWorkspaceFixture() { RecordingOpener::installed().restart((folder.path() / "opened.txt").string()); }

  // Creates one level only, so a parent has to be made first: "Reports" before "Reports/note.txt".
  std::string make(const std::string& name, bool isFolder) {
    const std::string path = (folder.path() / name).string();
    if (isFolder) {
      std::filesystem::create_directory(path);
    } else {
      std::ofstream(path) << "content";
    }
    return path;
  }

  TemporaryFolder folder;
  FakeEnvironment environment;
};

struct QtWorkspaceFactory {
  // Probe's own folder(name) hides the fixture's `folder` member, which is why missing() spells
  // out the base class.
  class Probe final : public contract::WorkspaceProbe, QtWorkspaceFixture {
   public:
    // Dereferences the bus address unconditionally, so a Probe may only be made where a private
    // bus can start; unavailable() is the test for that.
    Probe() : fileManager_(*bus_.address()), workspace_(environment, bus_.address()) {
      EXPECT_TRUE(fileManager_.registered());
    }
    Workspace& workspace() override { return workspace_; }
    std::string file(const std::string& name) override { return make(name, false); }
    std::string folder(const std::string& name) override { return make(name, true); }
    // The "missing" folder is not created here, so the path lacks its parent as well as the file
    // itself.
    std::string missing(const std::string& name) override { return (QtWorkspaceFixture::folder.path() / "missing" / name).string(); }
    std::vector<std::string> opened(std::size_t count) override { return RecordingOpener::installed().opened(count); }
    // Waits up to five seconds for `count` calls, then returns all of them. The inner lists keep
    // the calls apart, so one call with two files differs from two calls with one file each.
    std::vector<std::vector<std::string>> revealRequests(std::size_t count) override {
      (void)QTest::qWaitFor([&] { return fileManager_.requests().size() >= count; }, 5000);
      std::vector<std::vector<std::string>> requests;
      for (const QStringList& uris : fileManager_.requests()) {
        auto& paths = requests.emplace_back();
        for (const QString& uri : uris) paths.push_back(QUrl(uri).toLocalFile().toStdString());
      }
      return requests;
    }

   private:
    // Members are built in this order and destroyed in reverse: the bus runs before the file
    // manager registers on it and the workspace uses it, and it stops after both are gone.
    PrivateSessionBus bus_;
    RecordingFileManager fileManager_;
    QtWorkspace workspace_;
  };
  // Starts a throwaway bus just to see whether it yields an address.
  static std::string unavailable() {
    if (!PrivateSessionBus().address()) return "dbus-daemon could not be started";
    return {};
  }
  static std::unique_ptr<contract::WorkspaceProbe> make() { return std::make_unique<Probe>(); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Qt, WorkspaceContract, QtWorkspaceFactory);

class QtWorkspaceTest : public ::testing::Test, protected QtWorkspaceFixture {};

TEST_F(QtWorkspaceTest, AFileNameReachesTheOpenerAsOneArgumentNeverAsShellText) {
  QtWorkspace workspace(environment, std::nullopt);
  // The literal %20 must survive as well: passed on unescaped, it would be decoded to a space when
  // the record is read, and the # would begin a URL fragment and cut the name short.
  const std::string hostile = make("it's $(touch pwned); `touch pwned2` a&b #1 %20 선반.txt", false);
  ASSERT_TRUE(workspace.open(hostile));
  EXPECT_EQ(RecordingOpener::installed().opened(1), (std::vector<std::string>{hostile}));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "pwned"));
  // A shell would run touch with a relative name, which lands in the working directory, so that is
  // searched besides the test's folder.
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_FALSE(std::filesystem::exists("pwned2"));
}

TEST_F(QtWorkspaceTest, RevealsThroughTheFileManagerWithTheFilesUrl) {
  PrivateSessionBus bus;
  ASSERT_TRUE(bus.address());
  RecordingFileManager fileManager(*bus.address());
  QtWorkspace workspace(environment, bus.address());
  const std::string photo = make("Photo 1 #2.png", false);

  ASSERT_TRUE(workspace.reveal({photo}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !fileManager.uris().empty(); }, 5000));
  EXPECT_EQ(fileManager.uris(), (std::vector<QString>{QUrl::fromLocalFile(QString::fromStdString(photo)).toString(QUrl::FullyEncoded)}));
  // The space becomes %20 and the # becomes %23; a bare # would end the path at "Photo 1 ".
  EXPECT_THAT(fileManager.uris()[0].toStdString(), ::testing::HasSubstr("Photo%201%20%232.png"));
  // Comparing the whole list also shows that ShowItems was called once, with an empty startup id.
  EXPECT_EQ(fileManager.startupIds(), (std::vector<QString>{QString()}));
  EXPECT_TRUE(RecordingOpener::installed().opened(0).empty());
}

TEST_F(QtWorkspaceTest, WithoutAFileManagerRevealingOpensTheFolder) {
  const std::string inFolder = make("Reports", true);
  const std::string note = make("Reports/note.txt", false);
  const std::string draft = make("Reports/draft.txt", false);
  const std::string otherFolder = make("Photos", true);
  const std::string photo = make("Photos/one.png", false);
  {
    // No bus at all: each folder of the files opens once.
    QtWorkspace workspace(environment, std::nullopt);
    ASSERT_TRUE(workspace.reveal({note, draft, photo}));
    // Three files give two launches: note and draft share Reports, and Photos follows in the order
    // the files were given.
    EXPECT_EQ(RecordingOpener::installed().opened(2), (std::vector<std::string>{inFolder, otherFolder}));
  }
  // A bus where nobody owns the file manager's name.
  PrivateSessionBus bus;
  ASSERT_TRUE(bus.address());
  QtWorkspace workspace(environment, bus.address());
  ASSERT_TRUE(workspace.reveal({note}));
  // The first two entries are left from the block above, since only the fixture's constructor
  // restarts the record; the third is this reveal.
  EXPECT_EQ(RecordingOpener::installed().opened(3), (std::vector<std::string>{inFolder, otherFolder, inFolder}));
}

TEST_F(QtWorkspaceTest, NamesEachFilesKindAndIcon) {
  QtWorkspace workspace(environment, std::nullopt);
  const struct {
    const char* name;
    std::string path;
    std::string kind;
    std::string icon;
  } cases[] = {
      {"folder", make("Photos", true), "folder", "inode-directory"},
      {"PNG by its bytes, whatever its name", [&] {
         const std::string path = (folder.path() / "picture.dat").string();
         // The length is given because the bytes contain NULs: built from the bare literal, the
         // string would stop after the first 8 of its 16 bytes.
         std::ofstream(path, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
         return path;
       }(), "PNG image", "image-png"},
      {"plain text", make("notes.txt", false), "plain text document", "text-plain"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(workspace.kindText(c.path), c.kind) << c.name;
    EXPECT_EQ(workspace.iconName(c.path), c.icon) << c.name;
    EXPECT_FALSE(workspace.icon(c.path).isNull()) << c.name;
  }
}

// Named from the name and the kind the caller knows: what the file holds, or whether anything is
// there at all, makes no difference.
TEST_F(QtWorkspaceTest, NamesAnIconFromTheNameAloneWithoutLookingAtTheFile) {
  QtWorkspace workspace(environment, std::nullopt);
  const std::string png = (folder.path() / "picture.dat").string();
  // The same bytes that kindText and iconName recognise as a PNG in the test above; here the .dat
  // name has to win and give the generic icon.
  std::ofstream(png, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  const struct {
    const char* name;
    std::string path;
    bool isFolder;
    std::string icon;
  } cases[] = {
      {"a folder said to be one, though nothing is there", (folder.path() / "gone").string(), true, "inode-directory"},
      {"a PNG's bytes under another extension", png, false, "application-octet-stream"},
      {"a text file that does not exist", (folder.path() / "missing.txt").string(), false, "text-plain"},
      {"an existing folder not said to be one", make("Photos.png", true), false, "image-png"},
  };
  for (const auto& c : cases) EXPECT_EQ(workspace.iconNameFromName(c.path, c.isFolder), c.icon) << c.name;
}

}  // namespace
}  // namespace trovane
