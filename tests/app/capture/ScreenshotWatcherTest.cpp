/*
 * Checks how new screenshots are recognised and reported, and which folders are searched for them.
 * The recognition tests call the name and PNG checks directly, with PNG bytes built in memory. The
 * watcher tests save real files under a temporary home and then call timers.tick(), which stands
 * for the passing of the polling interval, and compare what the callback collected. Most of that
 * depends on order: a file saved before start() counts as old, and one saved afterwards is
 * expected only once a tick has run. The last two tests look only at how folders are derived from
 * the environment and the user-dirs file.
 */
#include "app/capture/ScreenshotWatcher.h"

#include "app/capture/ScreenshotFileRecognition.h"
#include "platform/fake/FakeEnvironment.h"
#include "platform/fake/FakeFolderWatch.h"
#include "platform/fake/FakeLogger.h"
#include "platform/posix/InotifyFolderWatch.h"
#include "platform/posix/PosixFileSystem.h"
#include "tests/app/capture/AtOnce.h"
#include "tests/app/capture/ManualTimers.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>

#include <sys/time.h>

namespace trovane {
namespace {

namespace fs = std::filesystem;

// Dereferences the first file URL unchecked, so the entry must hold one.
std::string pathOf(const ShelfEntry& entry) { return entry.snapshot.firstFileURL()->path(); }

// Lays out one PNG chunk: a four-byte length, the type, the data and four bytes where the CRC
// belongs. The length covers the data alone, so a chunk takes 12 bytes more than its data.
std::string chunk(std::string_view type, std::string_view data) {
  std::string bytes;
  const auto length = static_cast<std::uint32_t>(data.size());
  // Writes the highest byte first, as PNG wants: the 13 bytes of IHDR give 0, 0, 0, 13.
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>((length >> shift) & 0xFF));
  bytes += type;
  bytes += data;
  bytes += std::string(4, '\0');  // CRC, not checked
  return bytes;
}

// A small PNG, with a Software text when given one (as tEXt, or iTXt when asked).
std::string png(std::string_view software = {}, bool international = false) {
  // The signature that opens a PNG, exactly 8 bytes; the chunks follow straight after it.
  std::string bytes("\x89PNG\r\n\x1a\n", 8);
  // Thirteen bytes is the length PNG sets for IHDR. The values are filler, so this is no image a
  // decoder could be expected to show.
  bytes += chunk("IHDR", std::string(13, '\1'));
  // The zero byte that ends the keyword is added as a std::string of its own, because a zero
  // inside the literal would end the text there.
  if (!software.empty() && !international) bytes += chunk("tEXt", "Software" + std::string(1, '\0') + std::string(software));
  if (!software.empty() && international) {
    // In iTXt the three zeros are the end of the keyword, the compression flag and the compression
    // method, here uncompressed. Then come the language with its zero, an empty translated keyword
    // with its zero, and the text.
    bytes += chunk("iTXt", "Software" + std::string(3, '\0') + "en" + std::string(1, '\0') + std::string(1, '\0') + std::string(software));
  }
  bytes += chunk("IDAT", "pixels");
  bytes += chunk("IEND", "");
  return bytes;
}

TEST(ScreenshotFileRecognitionTest, KnowsTheDefaultNamesOfTheCommonTools) {
  struct Case {
    const char* folder;
    const char* name;
    bool screenshot;
  };
  const std::vector<Case> cases{
      {"Screenshots", "Screenshot from 2024-05-01 10-20-30.png", true},
      {"Pictures", "Screenshot from 2024-05-01 10-20-30.png", true},
      {"Pictures", "Screenshot from 2024-05-01 10-20-30-2.png", true},
      {"스크린샷", "스크린샷, 2024-05-01 10-20-30.png", true},
      {"Bildschirmfotos", "Bildschirmfoto vom 2024-05-01 10-20-30.png", true},
      {"Pictures", "Bildschirmfoto vom 2024-05-01 10-20-30.png", false},
      {"Pictures", "Screenshot_20240501_102030.png", true},
      {"Screenshots", "Screenshot_20240501_102030_1.jpg", true},
      {"Pictures", "2024-05-01_10-20.png", true},
      {"Pictures", "2024-05-01_10-20_1.png", true},
      {"Pictures", "holiday.png", false},
      {"Screenshots", "holiday.png", false},
      {"Pictures", "Screenshot from 2024-05-01 10-20-30.txt", false},
      {"Pictures", "Screenshot_2024.png", false},
      {"Pictures", "Screenshot_2026-12-16_20-08-36.png", true},
      {"Pictures", "Screenshot_2026-12-16_20-08-36.txt", false},
      {"Desktop", "Screenshot at 2026-12-16 20-09-50.png", true},
      {"Desktop", "Screenshot at 2026-12-16 20-09-50-1.png", true},
      {"alice", "2026-12-16-200950_1440x900_scrot.png", true},
      {"alice", "2026-12-16-200950_1440x900_scrot_000.png", true},
      {"alice", "2026-12-16-200950_scrot.png", false},
      {"alice", "ksnip_20261216-200950.png", true},
      {"alice", "ksnip_notes.png", false},
      {"Pictures", "Selection_001.png", true},
      {"Pictures", "Workspace 1_012.png", true},
      {"Pictures", "Selection.png", false},
      {"Pictures", "Deepin Screenshot_select area_20261216200950.png", true},
      {"Pictures", "深度截图_选择区域_20261216200950.png", true},
      {"Pictures", "Deepin Screenshot_select area.png", false},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(ScreenshotFileRecognition::hasScreenshotName(testCase.folder, testCase.name), testCase.screenshot)
        << testCase.folder << "/" << testCase.name;
  }
}

// Both text chunk kinds must give the same plain value, and bytes that are no PNG, are cut short
// or carry a wrong length must give no value.
TEST(ScreenshotFileRecognitionTest, ReadsTheSoftwareTextBeforeTheImageData) {
  EXPECT_EQ(ScreenshotFileRecognition::pngSoftware(png("gnome-screenshot")), "gnome-screenshot");
  EXPECT_EQ(ScreenshotFileRecognition::pngSoftware(png("Spectacle", true)), "Spectacle");
  EXPECT_EQ(ScreenshotFileRecognition::pngSoftware(png()), std::nullopt);
  EXPECT_EQ(ScreenshotFileRecognition::pngSoftware("GIF89a"), std::nullopt);
  std::string truncated = png("gnome-screenshot");
  // The signature and IHDR take 8 + 25 = 33 bytes and the next length 4 more, so 40 bytes end
  // after three letters of the tEXt type.
  truncated.resize(40);
  EXPECT_EQ(ScreenshotFileRecognition::pngSoftware(truncated), std::nullopt);
  std::string lying = png();
  // Bytes 8 to 11 hold the IHDR length, so this changes its lowest byte from 13 to 127. The whole
  // file has only 63 bytes, and the reader must not follow the length past its end.
  lying[11] = '\x7f';  // IHDR claims far more bytes than there are
  EXPECT_EQ(ScreenshotFileRecognition::pngSoftware(lying), std::nullopt);
  // The tool's name may be followed by more text, such as a release number, and still count; an
  // image editor's name does not.
  EXPECT_TRUE(ScreenshotFileRecognition::namesScreenshotTool("gnome-screenshot"));
  EXPECT_TRUE(ScreenshotFileRecognition::namesScreenshotTool("Flameshot 12.1"));
  EXPECT_FALSE(ScreenshotFileRecognition::namesScreenshotTool("GIMP 2.10"));
  EXPECT_TRUE(ScreenshotFileRecognition::namesScreenshotTool("xfce4-screenshooter"));
}

// A pictures folder in a temporary home, watched through inotify.
class ScreenshotWatcherTest : public ::testing::Test {
 protected:
  // The folder exists before any test body runs, so a test that wants it missing has to remove it
  // first. Reported paths are kept relative to it, which lets tests compare short names and still
  // see the subfolder.
  ScreenshotWatcherTest() {
    fs::create_directories(pictures);
    environment.set("HOME", home.path().string());
    watcher.onScreenshotDetected = [this](const ShelfEntry& entry) {
      reported.push_back(fs::path(pathOf(entry)).lexically_relative(pictures));
    };
  }

  // Files are looked at as the batch is handled, so each tick's outcome shows at once.
  ScreenshotWatcher::Services services() {
    // Only the pictures folder is given here. Tests that also want folders watched without their
    // subfolders set flatFolders on the returned value before building a watcher of their own.
    ScreenshotWatcher::Services made{logger, fileSystem, [this] { return std::optional<std::string>(pictures.string()); },
                                     [] { return std::make_unique<InotifyFolderWatch>(); }, &Date::now,
                                     &ScreenshotFileRecognition::isScreenshot, timers.factory()};
    made.inBackground = testing::atOnce();
    return made;
  }

  // The default bytes carry no Software text, so such a file can be recognised only by its name.
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // the next line runs.
  void write(const std::string& relative, const std::string& bytes = png()) {
    std::ofstream(pictures / relative, std::ios::binary) << bytes;
  }
  // Makes a file look as if it was saved an hour ago.
  void age(const std::string& relative) {
    const auto path = (pictures / relative).string();
    struct timeval times[2];
    ::gettimeofday(&times[0], nullptr);
    times[0].tv_sec -= 3600;
    // utimes takes the access time first and the modification time second; both are set an hour
    // back.
    times[1] = times[0];
    // A failed assertion here returns from this helper only; the test that called it goes on,
    // marked as failed.
    ASSERT_EQ(::utimes(path.c_str(), times), 0);
  }

  testing::TemporaryFolder home;
  // Initialised from home, so it has to stay declared after it.
  fs::path pictures = home.path() / "Pictures";
  FakeEnvironment environment;
  PosixFileSystem fileSystem;
  FakeLogger logger;
  testing::ManualTimers timers;
  // services() runs while the fixture is still being constructed and uses the logger, the file
  // system and the timers, so they must stay declared above this member.
  ScreenshotWatcher watcher{services()};
  std::vector<std::string> reported;

  const std::string gnomeName = "Screenshot from 2024-05-01 10-20-30.png";
};

// One new file may be written many times, before and after the tick that reports it, and still
// gives one report. A file present at the start stays unreported even when its contents change
// later.
TEST_F(ScreenshotWatcherTest, ReportsANewScreenshotOnceAndNeverAnOlderOne) {
  write("Screenshot from 2020-01-01 00-00-00.png");
  watcher.start();
  EXPECT_EQ(timers.last().interval, std::chrono::milliseconds(300));
  write("Screenshot from 2020-01-01 00-00-00.png", png() + "rewritten");  // an old file rewritten
  write(gnomeName);
  write("holiday.png");
  write(gnomeName, png() + "changed");  // added then changed
  timers.tick();
  write(gnomeName, png() + "changed again");
  timers.tick(2);
  EXPECT_EQ(reported, std::vector<std::string>{gnomeName});
  bool logged = false;
  // The line must show the path behind a private marker, so the text is compared only up to that
  // marker.
  for (const auto& line : logger.lines()) logged = logged || line.text.starts_with("Screenshot detected at <private:");
  EXPECT_TRUE(logged);
}

TEST_F(ScreenshotWatcherTest, TakesAFileRenamedIntoPlaceButNotAnOldOneMovedIn) {
  // This folder lies beside the watched one, so a file can be prepared in it unseen, and a rename
  // from there stays within the temporary home.
  fs::create_directory(home.path() / "elsewhere");
  std::ofstream(home.path() / "elsewhere" / "Screenshot_20200101_000000.png", std::ios::binary) << png();
  watcher.start();
  // Saved under a temporary name that matches no tool, then renamed: the screenshot name appears
  // only through the rename.
  write(".goutputstream-ABC123", png());
  fs::rename(pictures / ".goutputstream-ABC123", pictures / gnomeName);
  const auto old = home.path() / "elsewhere" / "Screenshot_20200101_000000.png";
  struct timeval times[2];
  ::gettimeofday(&times[0], nullptr);
  times[0].tv_sec -= 3600;
  times[1] = times[0];
  ASSERT_EQ(::utimes(old.c_str(), times), 0);
  // A rename keeps the modification time. The file arrives as a new name in the folder, but it
  // still looks an hour old, and with a recognised name its age is what must keep it out.
  fs::rename(old, pictures / "Screenshot_20200101_000000.png");
  timers.tick();
  EXPECT_EQ(reported, std::vector<std::string>{gnomeName});
}

// Covers a subfolder present at the start, one two levels down that must be ignored, and one made
// while the watcher runs.
TEST_F(ScreenshotWatcherTest, WatchesFirstLevelSubfoldersIncludingOneMadeLater) {
  fs::create_directory(pictures / "Screenshots");
  fs::create_directories(pictures / "Albums" / "2024");
  watcher.start();
  write("Screenshots/" + gnomeName);
  write("Albums/2024/Screenshot_20240501_102030.png");  // too deep
  timers.tick();
  EXPECT_EQ(reported, std::vector<std::string>{"Screenshots/" + gnomeName});

  // GNOME makes its translated folder at the first screenshot and saves at once.
  fs::create_directory(pictures / "스크린샷");
  // No tick runs between making the folder and saving into it, so the file may be there before the
  // folder has a watch. It has to be reported all the same, and only once.
  write("스크린샷/스크린샷, 2024-05-01 10-20-31.png");
  timers.tick();
  write("스크린샷/스크린샷, 2024-05-01 10-20-32.png");
  timers.tick();
  EXPECT_EQ(reported, (std::vector<std::string>{"Screenshots/" + gnomeName, "스크린샷/스크린샷, 2024-05-01 10-20-31.png",
                                                "스크린샷/스크린샷, 2024-05-01 10-20-32.png"}));
}

// None of these names fits a tool's pattern, so the contents decide. The third file holds a tool's
// name as bare text without a PNG signature, which must not count.
TEST_F(ScreenshotWatcherTest, RecognisesAToolsSoftwareTextWhateverTheName) {
  watcher.start();
  write("capture.png", png("gnome-screenshot"));
  write("drawing.png", png("GIMP 2.10"));
  write("not-an-image.png", "gnome-screenshot");
  timers.tick();
  EXPECT_EQ(reported, std::vector<std::string>{"capture.png"});
}

// What was reported in the first run must still be remembered in the second, while a file saved
// between the two runs is treated like any other that was there before a start.
TEST_F(ScreenshotWatcherTest, AfterStopAndStartNothingIsReportedTwiceAndNothingFromTheGap) {
  watcher.start();
  write(gnomeName);
  timers.tick();
  watcher.stop();
  EXPECT_FALSE(watcher.isRunning());
  EXPECT_EQ(timers.runningCount(), 0u);
  write("Screenshot from 2024-05-01 10-20-40.png");  // while stopped
  watcher.start();
  EXPECT_TRUE(watcher.isRunning());
  timers.tick();
  fs::remove(pictures / gnomeName);
  // The file is new on disk, yet its path was reported before stop(), so no second report is
  // expected.
  write(gnomeName);  // the same path once more
  write("Screenshot from 2024-05-01 10-20-50.png");
  timers.tick();
  EXPECT_EQ(reported, (std::vector<std::string>{gnomeName, "Screenshot from 2024-05-01 10-20-50.png"}));
}

TEST_F(ScreenshotWatcherTest, ArmsAgainAfterAnOverflowAndPicksUpWhatCameMeanwhile) {
  FakeFolderWatch* fake = nullptr;
  auto services = this->services();
  // The watcher owns the fake; the raw pointer kept here lets the test drive it and is usable only
  // while the watcher still holds that object.
  services.makeFolderWatch = [&fake] {
    auto made = std::make_unique<FakeFolderWatch>();
    fake = made.get();
    return made;
  };
  ScreenshotWatcher subject(std::move(services));
  std::vector<std::string> seen;
  subject.onScreenshotDetected = [&](const ShelfEntry& entry) { seen.push_back(fs::path(pathOf(entry)).filename()); };
  write("Screenshot from 2020-01-01 00-00-00.png");
  // Set back an hour so that it is plainly older than the start when the folder's files are gone
  // through after the overflow.
  age("Screenshot from 2020-01-01 00-00-00.png");
  subject.start();
  ASSERT_NE(fake, nullptr);
  EXPECT_FALSE(fake->isWatching(pictures.string())) << "the fake knows no folder yet";
  fake->folderMade(pictures.string());
  fake->overflow();
  // The fake is told nothing of this file, so it can be found only by looking through the folder
  // again.
  write(gnomeName);  // lost in the overflow
  timers.tick();
  EXPECT_TRUE(fake->isWatching(pictures.string()));
  EXPECT_EQ(seen, std::vector<std::string>{gnomeName});
}

// Where each common tool saves by default and the name it gives: each lands, and an ordinary
// picture saved beside it at the same moment does not.
TEST_F(ScreenshotWatcherTest, EveryCommonToolsScreenshotLandsAndAnOrdinaryPictureBesideItDoesNot) {
  const fs::path desktop = home.path() / "Desktop";
  fs::create_directories(desktop);
  fs::create_directories(pictures / "Screenshots");
  const struct {
    const char* tool;
    fs::path folder;
    const char* name;
  } cases[] = {
      {"gnome-screenshot", pictures, "Screenshot from 2026-12-16 20-08-36.png"},
      {"GNOME Shell", pictures / "Screenshots", "Screenshot from 2026-12-16 20-08-37.png"},
      {"Spectacle", pictures, "Screenshot_20261216_200838.png"},
      {"Flameshot", pictures, "2026-12-16_20-08.png"},
      {"xfce4-screenshooter", pictures, "Screenshot_2026-12-16_20-08-36.png"},
      {"mate-screenshot", desktop, "Screenshot at 2026-12-16 20-09-50.png"},
      {"scrot", home.path(), "2026-12-16-200950_1440x900_scrot.png"},
      {"ksnip", home.path(), "ksnip_20261216-200950.png"},
      {"Shutter", pictures, "Selection_001.png"},
      {"deepin-screenshot", pictures, "Deepin Screenshot_select area_20261216200951.png"},
      {"a tool named in the Software text", desktop, "capture.png"},
  };
  ScreenshotWatcher::Services services = this->services();
  // The home folder is itself watched here, and it contains both the desktop and the pictures
  // folder. The size check below therefore also shows that no shot is reported through two
  // folders.
  services.flatFolders = [&] { return std::vector<std::string>{desktop.string(), home.path().string()}; };
  ScreenshotWatcher subject(std::move(services));
  std::vector<std::string> landed;
  subject.onScreenshotDetected = [&](const ShelfEntry& entry) { landed.push_back(pathOf(entry)); };
  subject.start();
  int ordinary = 0;
  for (const auto& c : cases) {
    // Only capture.png gets a Software text. For the rest the empty string makes png() leave the
    // chunk out, so they must be known by name.
    const auto software = std::string_view(c.name) == "capture.png" ? "xfce4-screenshooter" : "";
    std::ofstream(c.folder / c.name, std::ios::binary) << png(software);
    std::ofstream(c.folder / ("holiday-" + std::to_string(++ordinary) + ".png"), std::ios::binary) << png("GIMP 2.10");
    // One tick for each pair, so that the last entry landed belongs to the tool under test and a
    // failure names it.
    timers.tick();
    ASSERT_FALSE(landed.empty()) << c.tool;
    EXPECT_EQ(landed.back(), (c.folder / c.name).string()) << c.tool;
  }
  EXPECT_EQ(landed.size(), std::size(cases)) << "only the screenshots land, each once";
  // Deeper folders are not watched, and a text file with a tool's name is no picture.
  fs::create_directories(home.path() / "Documents");
  // A recognised name on a proper PNG: only the depth of its folder keeps it out.
  std::ofstream(home.path() / "Documents" / "ksnip_20261216-200952.png", std::ios::binary) << png();
  std::ofstream(home.path() / "2026-12-16-200953_1440x900_scrot.png", std::ios::binary) << "not a picture";
  timers.tick();
  EXPECT_EQ(landed.size(), std::size(cases));
}

TEST_F(ScreenshotWatcherTest, ThePicturesFolderMadeAfterTheStartIsWatchedFromThen) {
  fs::remove_all(pictures);
  ScreenshotWatcher::Services services = this->services();
  // With the pictures folder gone, watching its parent gives the watcher a place where the
  // folder's creation shows.
  services.flatFolders = [&] { return std::vector<std::string>{home.path().string()}; };
  ScreenshotWatcher subject(std::move(services));
  std::vector<std::string> landed;
  subject.onScreenshotDetected = [&](const ShelfEntry& entry) { landed.push_back(pathOf(entry)); };
  subject.start();
  // xfce4-screenshooter makes the folder when it saves the first shot.
  fs::create_directory(pictures);
  // Saved before any tick has run, so the file may precede the watch on its folder; the second one
  // below comes after a tick has taken the folder in.
  write("Screenshot_2026-12-16_20-08-36.png");
  timers.tick();
  write("Screenshot_2026-12-16_20-08-37.png");
  timers.tick();
  EXPECT_EQ(landed, (std::vector<std::string>{(pictures / "Screenshot_2026-12-16_20-08-36.png").string(),
                                              (pictures / "Screenshot_2026-12-16_20-08-37.png").string()}));
}

// The files are looked at on a thread of their own: a pictures folder that stops answering holds
// nothing of the program, and its screenshot is reported, with its captured entry, once the
// folder answers again.
TEST_F(ScreenshotWatcherTest, AFolderThatStopsAnsweringHoldsNothingAndItsScreenshotLandsOnceItAnswers) {
  std::promise<void> answer;
  // A shared future can be copied, which the std::function holding the hook below needs; a promise
  // or a plain future could not be captured there by value.
  const std::shared_future<void> answered = answer.get_future().share();
  // Whatever happens below, the held look is let go before the test's folders go.
  const std::unique_ptr<std::promise<void>, void (*)(std::promise<void>*)> release(&answer, [](std::promise<void>* held) {
    // On the normal path the test has already answered, and a second set_value throws. The
    // exception has to be caught because this runs as a unique_ptr's deleter during destruction.
    // Nothing is freed, since the promise lives on the stack.
    try {
      held->set_value();
    } catch (const std::future_error&) {
    }
  });
  // Shared with the hook by value, so a look still running on another thread does not depend on
  // this test's locals.
  auto looked = std::make_shared<std::atomic<bool>>(false);
  auto services = this->services();
  // Takes away the runner that works at once. With it the wait below would block the tick on this
  // very thread, which could then never reach set_value.
  services.inBackground = {};
  services.isScreenshot = [answered, looked](const std::string& path) {
    *looked = true;
    answered.wait();
    return ScreenshotFileRecognition::isScreenshot(path);
  };
  services.captureEntry = [](const Url& fileURL) {
    return ShelfEntry(Uuid::random(), PasteboardSnapshot(fileURL), FileReference(fileURL), ShelfSourceState::verified,
                      std::nullopt);
  };
  ScreenshotWatcher subject(std::move(services));
  std::vector<ShelfEntry> landed;
  subject.onScreenshotDetected = [&](const ShelfEntry& entry) { landed.push_back(entry); };
  // Runs the event loop in short turns until the condition holds or ten seconds pass, so that work
  // posted from other threads can arrive. The condition is asked once more at the end, so one met
  // just at the deadline still counts.
  const auto waitFor = [](const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
  };
  subject.start();
  // The folder's watch is made on a thread of its own: saved before it is in place, a file is not seen.
  ASSERT_TRUE(waitFor([&] {
    // The log line is the sign that the watches are in place. If its wording changes in the
    // watcher, this wait runs out and the test fails.
    const auto lines = logger.lines();
    return std::any_of(lines.begin(), lines.end(), [](const auto& line) { return line.text == "Screenshot watcher is watching its folders"; });
  }));
  write(gnomeName);
  // The batch returns while the look at the file is held.
  timers.tick();
  // The flag is set just before the hook waits, so from here on the look has begun and cannot
  // finish until the promise is answered.
  ASSERT_TRUE(waitFor([&] { return looked->load(); }));
  QCoreApplication::processEvents();
  EXPECT_TRUE(landed.empty());

  answer.set_value();
  ASSERT_TRUE(waitFor([&] { return !landed.empty(); }));
  ASSERT_EQ(landed.size(), 1u);
  EXPECT_EQ(pathOf(landed.front()), (pictures / gnomeName).string());
  ASSERT_TRUE(landed.front().reference.has_value());
}

// Walks from nothing to everything: no home gives no folder, a home alone gives its Pictures, and
// an entry in the user-dirs file replaces that. The folder itself need not exist, as none is made
// here.
TEST(ScreenshotWatcherFolderTest, FindsThePicturesFolderInTheUserDirsFile) {
  testing::TemporaryFolder home;
  FakeEnvironment environment;
  EXPECT_EQ(ScreenshotWatcher::picturesFolder(environment), std::nullopt);
  environment.set("HOME", home.path().string());
  EXPECT_EQ(ScreenshotWatcher::picturesFolder(environment), (home.path() / "Pictures").string());
  fs::create_directories(home.path() / "config");
  environment.set("XDG_CONFIG_HOME", (home.path() / "config").string());
  // $HOME is written literally into the file, and the result must have it replaced by the home set
  // in the environment.
  std::ofstream(home.path() / "config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  EXPECT_EQ(ScreenshotWatcher::picturesFolder(environment), (home.path() / "Bilder").string());
}

// The list is compared in order, desktop first and home last. The user-dirs entry changes only the
// desktop, and without a home the list is empty.
TEST(ScreenshotWatcherFolderTest, WatchesTheDesktopFolderAndHomeWithoutTheirSubfolders) {
  testing::TemporaryFolder home;
  FakeEnvironment environment;
  EXPECT_TRUE(ScreenshotWatcher::flatFolders(environment).empty());
  environment.set("HOME", home.path().string());
  EXPECT_EQ(ScreenshotWatcher::flatFolders(environment),
            (std::vector<std::string>{(home.path() / "Desktop").string(), home.path().string()}));
  fs::create_directories(home.path() / "config");
  environment.set("XDG_CONFIG_HOME", (home.path() / "config").string());
  std::ofstream(home.path() / "config" / "user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
  EXPECT_EQ(ScreenshotWatcher::flatFolders(environment),
            (std::vector<std::string>{(home.path() / "Schreibtisch").string(), home.path().string()}));
}

}  // namespace
}  // namespace trovane
