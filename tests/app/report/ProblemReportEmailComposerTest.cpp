/*
 * Drives the hand-over of a report draft to a mail program, from the composer alone up to the
 * panel and command around it. A fake desktop puts scripted xdg-email and xdg-mime programs first
 * on PATH, so real processes are started and the tests judge their arguments and exit statuses.
 * Two things have to hold before xdg-email runs: the draft is acceptable, and the mailto handler
 * is a program that takes mail. Completions can arrive through the Qt event loop, so the tests run
 * it while they wait.
 */
#include "app/report/ProblemReportCommand.h"
#include "app/report/ProblemReportEmailComposer.h"
#include "app/report/MailHandlerCheck.h"

#include "app/preferences/EphemeralTrovanePreferences.h"
#include "core/model/AppLocalization.h"
#include "platform/memory/MemoryPasteboard.h"

#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace trovane {
namespace {

// A desktop of the test's own: a fake xdg-email and a fake xdg-mime first on PATH, and the data
// folders (XDG_DATA_HOME, XDG_DATA_DIRS) in a folder of its own. xdg-email records each argument
// on a line of its own and exits with the status in the file "status" (0 when absent); with a file
// "hold" it waits until it is gone. xdg-mime prints the file "handler" (a mail program's entry,
// "fake-mail.desktop", at first) and exits with the status in "mime-status"; with "mime-hold" it
// hangs.
class FakeMailDesktop {
 public:
  // The old values are saved in the initialisers, before the body changes the environment. That is
  // process-wide, so two of these may overlap only if they are destroyed in reverse order.
  FakeMailDesktop()
      : previousPath_(qgetenv("PATH")),
        previousDataHome_(qgetenv("XDG_DATA_HOME")),
        previousDataDirs_(qgetenv("XDG_DATA_DIRS")) {
    // The script finds its control files one level above its own folder. It waits on hold before
    // it records, so a held call leaves no trace until released. A line with -- closes an argument
    // and a line with end closes the call. The status is read after that, so failed calls are
    // listed too.
    const auto email = folder_.write("bin/xdg-email",
                                     "#!/bin/sh\n"
                                     "dir=$(dirname \"$0\")/..\n"
                                     "while [ -e \"$dir/hold\" ]; do sleep 0.01; done\n"
                                     "for a in \"$@\"; do printf '%s\\n--\\n' \"$a\"; done >> \"$dir/calls\"\n"
                                     "echo end >> \"$dir/calls\"\n"
                                     "[ -e \"$dir/status\" ] && exit \"$(cat \"$dir/status\")\"\n"
                                     "exit 0\n");
    // Any query but the mailto one exits with 9, which ties the tests to the exact arguments. exec
    // puts sleep in place of the shell, so killing the started process ends the sleep itself and
    // leaves no child behind.
    const auto mime = folder_.write("bin/xdg-mime",
                                    "#!/bin/sh\n"
                                    "dir=$(dirname \"$0\")/..\n"
                                    "[ \"$*\" = 'query default x-scheme-handler/mailto' ] || exit 9\n"
                                    "[ -e \"$dir/mime-hold\" ] && exec sleep 60\n"
                                    "cat \"$dir/handler\" 2>/dev/null\n"
                                    "[ -e \"$dir/mime-status\" ] && exit \"$(cat \"$dir/mime-status\")\"\n"
                                    "exit 0\n");
    ::chmod(email.c_str(), 0755);
    ::chmod(mime.c_str(), 0755);
    nameHandler("fake-mail.desktop");
    writeEntry("home/applications/fake-mail.desktop", "Office;Email;");
    // The fake folder goes in front of the old PATH and does not replace it, because the scripts
    // still need dirname, cat and sleep.
    qputenv("PATH", QByteArray::fromStdString((folder_.path() / "bin").string()) + ":" + previousPath_);
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((folder_.path() / "home").string()));
    qputenv("XDG_DATA_DIRS", QByteArray::fromStdString((folder_.path() / "system").string()));
  }
  // Runs before folder_ is destroyed, so the variables stop pointing into the folder while it
  // still exists.
  ~FakeMailDesktop() {
    qputenv("PATH", previousPath_);
    restore("XDG_DATA_HOME", previousDataHome_);
    restore("XDG_DATA_DIRS", previousDataDirs_);
  }

  void exitWith(int status) const { folder_.write("status", std::to_string(status)); }
  void hold() const { folder_.write("hold", ""); }
  void release() const { std::filesystem::remove(folder_.path() / "hold"); }
  // What xdg-mime prints for the mailto handler, and its status.
  void nameHandler(const std::string& output) const { folder_.write("handler", output); }
  void mimeExitsWith(int status) const { folder_.write("mime-status", std::to_string(status)); }
  void hangMime() const { folder_.write("mime-hold", ""); }
  // A desktop entry under the folder ("home/applications/x.desktop", "system/applications/...").
  void writeEntry(const std::string& relative, const std::string& categories, const std::string& more = "") const {
    folder_.write(relative, "[Desktop Entry]\nType=Application\nName=Mail\nExec=mail %u\nCategories=" + categories +
                                "\n" + more);
  }
  std::filesystem::path path() const { return folder_.path(); }
  // The arguments of each call, in order.
  std::vector<std::vector<std::string>> calls() const {
    // Starts with one open call, and an end line opens the next, so the last entry is a call not
    // yet ended and is dropped below. Two finished calls give three entries, then two; with no
    // calls file the result is empty.
    std::vector<std::vector<std::string>> calls(1);
    std::ifstream file(folder_.path() / "calls");
    std::string line;
    std::string argument;
    bool first = true;
    while (std::getline(file, line)) {
      if (line == "end") {
        calls.emplace_back();
        first = true;
      } else if (line == "--") {
        calls.back().push_back(argument);
        argument.clear();
        first = true;
      } else {
        // Rejoins an argument that spans lines: the lines a, b, -- give a, a line break and b. The
        // flag keeps the break off the first line even when that line is empty, so an empty
        // argument comes back as an empty string. An argument must not itself hold a line that is
        // just -- or end.
        argument += (first ? "" : "\n") + line;
        first = false;
      }
    }
    calls.pop_back();
    return calls;
  }

 private:
  // A null value means the variable was not set, so it is removed; setting it to an empty string
  // would leave it defined.
  static void restore(const char* name, const QByteArray& value) {
    if (value.isNull()) {
      qunsetenv(name);
    } else {
      qputenv(name, value);
    }
  }

  testing::TemporaryFolder folder_;
  QByteArray previousPath_;
  QByteArray previousDataHome_;
  QByteArray previousDataDirs_;
};

ProblemReportDraft draft(std::string body) { return {{"support@example.com"}, "Trovane 문제 신고", std::move(body)}; }

// Composes and waits for the completion; no value when it did not come in time.
std::optional<bool> composeAndWait(ProblemReportEmailComposer& composer, const ProblemReportDraft& mail) {
  // qWaitFor runs the event loop until result is filled. On a timeout it stays empty, which equals
  // neither true nor false, so a test that expects false does not pass on a missing answer.
  std::optional<bool> result;
  composer.compose(mail, [&](bool handedOver) { result = handedOver; });
  (void)QTest::qWaitFor([&] { return result.has_value(); }, 10000);
  return result;
}

TEST(ProblemReportEmailComposerTest, HandsTheDraftToXdgEmailAsArguments) {
  const FakeMailDesktop xdgEmail;
  ProblemReportEmailComposer composer(nullptr);
  // Shell syntax, quotes, a line break and URL characters in one body. Running it through a shell
  // or decoding it as a link would alter it; %0A has to stay three characters.
  const std::string body = "첫 줄 $(touch /tmp/x) `id` ; | & \"quoted\"\n둘째 줄 %0A ?a=b";
  EXPECT_EQ(composeAndWait(composer, draft(body)), true);
  EXPECT_EQ(composeAndWait(composer, draft("")), true);
  const auto calls = xdgEmail.calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], (std::vector<std::string>{"--utf8", "--subject", "Trovane 문제 신고", "--body", body,
                                                "support@example.com"}));
  // No empty body argument.
  EXPECT_EQ(calls[1], (std::vector<std::string>{"--utf8", "--subject", "Trovane 문제 신고", "support@example.com"}));
}

TEST(ProblemReportEmailComposerTest, FailuresComeFromTheRealExitStatus) {
  const FakeMailDesktop xdgEmail;
  ProblemReportEmailComposer composer(nullptr);
  xdgEmail.exitWith(3);
  EXPECT_EQ(composeAndWait(composer, draft("text")), false);
  // The same composer is used again: a failed hand-over must not leave it marked as busy.
  xdgEmail.exitWith(0);
  EXPECT_EQ(composeAndWait(composer, draft("text")), true);
}

TEST(ProblemReportEmailComposerTest, OneHandOverAtATime) {
  const FakeMailDesktop xdgEmail;
  ProblemReportEmailComposer composer(nullptr);
  xdgEmail.hold();
  std::optional<bool> first;
  composer.compose(draft("first"), [&](bool handedOver) { first = handedOver; });
  std::optional<bool> second;
  composer.compose(draft("second"), [&](bool handedOver) { second = handedOver; });
  // Refused before compose returns, since the event loop has not run yet, and without ending the
  // first hand-over.
  EXPECT_EQ(second, false);
  EXPECT_EQ(first, std::nullopt);
  xdgEmail.release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return first.has_value(); }, 10000));
  EXPECT_EQ(first, true);
  EXPECT_EQ(xdgEmail.calls().size(), 1u);
}

TEST(ProblemReportEmailComposerTest, RefusesDraftsItCannotPassSafely) {
  const FakeMailDesktop xdgEmail;
  ProblemReportEmailComposer composer(nullptr);
  // The cases answer false and no xdg-email call is recorded. Several addresses would change
  // meaning on the way: ?cc= adds a recipient, a leading dash reads as an option, %40 decodes to
  // @.
  const struct {
    const char* name;
    ProblemReportDraft draft;
  } cases[] = {
      {"a body too large for one argument", draft(std::string(ProblemReportEmailComposer::maximumBodyBytes + 1, 'a'))},
      {"an address with a query", {{"support@example.com?cc=x@y.z"}, "s", "b"}},
      {"an address that reads as an option", {{"-x@example.com"}, "s", "b"}},
      {"an address with a line break", {{"a@example.com\nb@example.com"}, "s", "b"}},
      {"an address with a scheme", {{"mailto:a@example.com"}, "s", "b"}},
      {"an address with a percent escape", {{"a%40b@example.com"}, "s", "b"}},
      {"no address", {{}, "s", "b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(composeAndWait(composer, c.draft), false) << c.name;
  EXPECT_TRUE(xdgEmail.calls().empty());
  // The limit is inclusive: exactly maximumBodyBytes goes through, one byte more was refused
  // above.
  EXPECT_EQ(composeAndWait(composer, draft(std::string(ProblemReportEmailComposer::maximumBodyBytes, 'a'))), true);
}

TEST(ProblemReportEmailComposerTest, NoXdgEmailIsAFailure) {
  // PATH becomes one empty folder, so neither xdg program is found there. It is put back by hand
  // at the end, which is reached on failure too because EXPECT does not leave the test.
  const QByteArray previousPath = qgetenv("PATH");
  const testing::TemporaryFolder empty;
  qputenv("PATH", QByteArray::fromStdString(empty.path().string()));
  ProblemReportEmailComposer composer(nullptr);
  EXPECT_EQ(composeAndWait(composer, draft("text")), false);
  qputenv("PATH", previousPath);
}

TEST(ProblemReportEmailComposerTest, ThePanelWaitsForXdgEmailAndKeepsTheTextWhenItFails) {
  const AppLocalization::OverrideLanguage korean(AppLanguage::korean);
  const FakeMailDesktop xdgEmail;
  MemoryPasteboard pasteboard("general");
  ProblemReportPanelController panel(pasteboard);
  ProblemReportEmailComposer composer(nullptr);
  EphemeralTrovanePreferences preferences;
  ProblemReportCommand command(panel, composer, preferences);
  testing::TemporaryFolder folder;
  command.open(ProblemReportDiagnosticsCollector{
      [] { return std::string("Linux"); }, [] { return MachineArchitecture{"x86_64"}; },
      [] { return std::string("1.0"); },   [] { return true; },
      [] { return true; },                 [] { return true; },
      CrashReportReader(folder.path(), [] { return Date::now(); }, CrashLogRedactor::standard()),
  });
  // Send is enabled once the report has landed. Text set earlier would be overwritten by the
  // report.
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel.view()->sendButton()->isEnabled(); }, 10000));
  panel.view()->textView()->setPlainText("내 설명");

  xdgEmail.exitWith(1);
  xdgEmail.hold();
  panel.view()->send();
  // Until xdg-email has ended the panel stays open, waiting.
  EXPECT_FALSE(panel.view()->sendButton()->isEnabled());
  xdgEmail.release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel.view()->sendButton()->isEnabled(); }, 10000));
  EXPECT_FALSE(panel.view()->copyButton()->isHidden());
  EXPECT_EQ(panel.view()->textView()->toPlainText().toStdString(), "내 설명");
  // The preferences hold no address, so the default one is the recipient.
  EXPECT_EQ(xdgEmail.calls(), (std::vector<std::vector<std::string>>{
                                  {"--utf8", "--subject", "Trovane 문제 신고", "--body", "내 설명",
                                   std::string(ProblemReportCommand::defaultSupportAddress)}}));

  // Too large for one argument: refused at once, the same way.
  panel.view()->textView()->setPlainText(QString(int(ProblemReportEmailComposer::maximumBodyBytes) + 1, 'a'));
  // No wait follows, so the refusal has to be answered before send returns. The letter a is one
  // byte, which puts the text one byte over the limit.
  panel.view()->send();
  EXPECT_TRUE(panel.view()->sendButton()->isEnabled());
  EXPECT_EQ(xdgEmail.calls().size(), 1u);

  xdgEmail.exitWith(0);
  panel.view()->textView()->setPlainText("짧은 설명");
  panel.view()->send();
  // Success closes the panel and view() turns null, so nothing may go through the view after this.
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel.view() == nullptr; }, 10000));
}

TEST(MailHandlerCheckTest, TakesOnlyAPlainEntryIdAndCountsABrowserWithoutMailAsNoMailProgram) {
  EXPECT_EQ(MailHandlerCheck::desktopId("thunderbird.desktop\n"), "thunderbird.desktop");
  EXPECT_EQ(MailHandlerCheck::desktopId("  org.gnome.Evolution.desktop \nsecond.desktop\n"),
            "org.gnome.Evolution.desktop");
  // A slash could lead outside the applications folders, so an id with one is refused, as are a
  // leading dot, a name without the suffix and an empty first line.
  for (const char* refused : {"", "\n", "thunderbird", ".desktop", "../../x.desktop", "a/b.desktop", ".hidden.desktop"}) {
    EXPECT_EQ(MailHandlerCheck::desktopId(refused), std::nullopt) << refused;
  }
  // A dash may stand for a subfolder, so kde-mail is also tried as kde/mail. Both forms in /a come
  // before those in /b, which keeps the folders in order of precedence.
  EXPECT_EQ(MailHandlerCheck::entryCandidates("kde-mail.desktop", {"/a", "/b"}),
            (std::vector<std::filesystem::path>{"/a/applications/kde-mail.desktop", "/a/applications/kde/mail.desktop",
                                                "/b/applications/kde-mail.desktop",
                                                "/b/applications/kde/mail.desktop"}));

  // A browser counts only when Email is among its categories, a program with no categories is
  // accepted, and Hidden=true refuses even a mail program. Categories come from the [Desktop
  // Entry] group alone, so action groups must not tip the result either way.
  const struct {
    const char* name;
    const char* entry;
    bool takesMail;
  } entries[] = {
      {"a mail program", "[Desktop Entry]\nName=Mail\nCategories=Office;Email;\n", true},
      {"a program with no categories", "[Desktop Entry]\nName=Mail\n", true},
      {"a web browser, which only asks where to open the link",
       "[Desktop Entry]\nName=Web\nCategories=Network;WebBrowser;\n", false},
      {"a browser with mail of its own", "[Desktop Entry]\nCategories = Network;WebBrowser;Email\n", true},
      {"a hidden entry", "[Desktop Entry]\nCategories=Email;\nHidden=true\n", false},
      {"a browser's category in another group only",
       "[Desktop Entry]\nCategories=Email;\n[Desktop Action web]\nCategories=WebBrowser;\n", true},
      {"a browser whose action group names mail",
       "[Desktop Entry]\nCategories=WebBrowser;\n[Desktop Action compose]\nCategories=Email;\n", false},
  };
  for (const auto& c : entries) EXPECT_EQ(MailHandlerCheck::takesMail(c.entry), c.takesMail) << c.name;
}

TEST(MailHandlerCheckTest, AsksXdgMimeAndReadsTheEntryItNames) {
  // Each case starts from a working desktop, which arrange may then change. In the last one
  // xdg-mime still prints fake-mail.desktop, but its status 4 alone makes the answer false.
  const struct {
    const char* name;
    std::function<void(const FakeMailDesktop&)> arrange;
    bool isSet;
  } cases[] = {
      {"a mail program in the user's data folder", [](const FakeMailDesktop&) {}, true},
      {"no handler at all", [](const FakeMailDesktop& desktop) { desktop.nameHandler(""); }, false},
      {"a web browser",
       [](const FakeMailDesktop& desktop) {
         desktop.nameHandler("web.desktop\n");
         desktop.writeEntry("system/applications/web.desktop", "Network;WebBrowser;");
       },
       false},
      {"an entry that is not there", [](const FakeMailDesktop& desktop) { desktop.nameHandler("gone.desktop\n"); },
       false},
      {"a folder where the entry would be",
       [](const FakeMailDesktop& desktop) {
         desktop.nameHandler("odd.desktop\n");
         // The path exists but is a folder, so finding it is not enough; there is no entry to
         // read.
         std::filesystem::create_directories(desktop.path() / "home/applications/odd.desktop");
       },
       false},
      {"a mail program in a subfolder of the system's data folder",
       [](const FakeMailDesktop& desktop) {
         desktop.nameHandler("kde-mail.desktop\n");
         desktop.writeEntry("system/applications/kde/mail.desktop", "Qt;KDE;Office;Email;");
       },
       true},
      {"the user's browser entry over the system's mail entry of the same id",
       [](const FakeMailDesktop& desktop) {
         desktop.nameHandler("shared.desktop\n");
         // The home folder comes first and its entry decides, so the system's Email entry does not
         // serve as a fallback.
         desktop.writeEntry("home/applications/shared.desktop", "WebBrowser;");
         desktop.writeEntry("system/applications/shared.desktop", "Email;");
       },
       false},
      {"xdg-mime failing", [](const FakeMailDesktop& desktop) { desktop.mimeExitsWith(4); }, false},
  };
  for (const auto& c : cases) {
    // A new desktop for each round, so handler names and entries do not carry over.
    const FakeMailDesktop desktop;
    c.arrange(desktop);
    EXPECT_EQ(MailHandlerCheck::mailProgramIsSet(std::chrono::seconds(10)), c.isSet) << c.name;
  }

  // One that hangs is given up at the deadline.
  const FakeMailDesktop desktop;
  desktop.hangMime();
  QElapsedTimer timer;
  timer.start();
  // The script would sleep 60 seconds. The bound of 5000 ms leaves a slow machine room beyond the
  // 300 ms deadline and still proves that the sleep was not waited out.
  EXPECT_FALSE(MailHandlerCheck::mailProgramIsSet(std::chrono::milliseconds(300)));
  EXPECT_LT(timer.elapsed(), 5000);
}

TEST(ProblemReportEmailComposerTest, NoMailProgramFailsWithoutStartingXdgEmail) {
  // xdg-email would end with 0 here, having handed the link to a browser that only asks.
  const FakeMailDesktop xdgEmail;
  ProblemReportEmailComposer composer(nullptr);
  xdgEmail.nameHandler("");
  EXPECT_EQ(composeAndWait(composer, draft("text")), false);
  xdgEmail.nameHandler("web.desktop\n");
  xdgEmail.writeEntry("system/applications/web.desktop", "Network;WebBrowser;");
  EXPECT_EQ(composeAndWait(composer, draft("text")), false);
  EXPECT_TRUE(xdgEmail.calls().empty());
  // Set up one, and the same composer hands the draft over.
  xdgEmail.nameHandler("fake-mail.desktop\n");
  // The constructor wrote this entry, so naming it again is enough. The composer has to look up
  // the handler anew and not remember the earlier refusals.
  EXPECT_EQ(composeAndWait(composer, draft("text")), true);
  EXPECT_EQ(xdgEmail.calls().size(), 1u);
}

TEST(ProblemReportEmailComposerTest, AReplacementAnswersInstead) {
  std::vector<ProblemReportDraft> seen;
  // A function given here takes the place of xdg-email, where the other tests pass nullptr. Its
  // return value is the answer, and the check follows compose with no wait, so the completion has
  // to run before compose returns.
  ProblemReportEmailComposer composer([&](const ProblemReportDraft& mail) {
    seen.push_back(mail);
    return false;
  });
  std::optional<bool> result;
  composer.compose(draft("text"), [&](bool handedOver) { result = handedOver; });
  EXPECT_EQ(result, false);
  EXPECT_EQ(seen, std::vector<ProblemReportDraft>{draft("text")});
}

}  // namespace
}  // namespace trovane
