#include "app/report/ProblemReportCommand.h"
#include "app/report/ProblemReportEmailComposer.h"

#include "app/preferences/EphemeralTrovanePreferences.h"
#include "core/model/AppLocalization.h"
#include "platform/memory/MemoryPasteboard.h"

#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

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

// A fake xdg-email first on PATH: records each argument on a line of its own and exits with
// the status in the file "status" (0 when absent); with a file "hold" it waits until it is gone.
class FakeXdgEmail {
 public:
  FakeXdgEmail() : previousPath_(qgetenv("PATH")) {
    const auto script = folder_.write("bin/xdg-email",
                                      "#!/bin/sh\n"
                                      "dir=$(dirname \"$0\")/..\n"
                                      "while [ -e \"$dir/hold\" ]; do sleep 0.01; done\n"
                                      "for a in \"$@\"; do printf '%s\\n--\\n' \"$a\"; done >> \"$dir/calls\"\n"
                                      "echo end >> \"$dir/calls\"\n"
                                      "[ -e \"$dir/status\" ] && exit \"$(cat \"$dir/status\")\"\n"
                                      "exit 0\n");
    ::chmod(script.c_str(), 0755);
    qputenv("PATH", QByteArray::fromStdString((folder_.path() / "bin").string()) + ":" + previousPath_);
  }
  ~FakeXdgEmail() { qputenv("PATH", previousPath_); }

  void exitWith(int status) const { folder_.write("status", std::to_string(status)); }
  void hold() const { folder_.write("hold", ""); }
  void release() const { std::filesystem::remove(folder_.path() / "hold"); }
  // The arguments of each call, in order.
  std::vector<std::vector<std::string>> calls() const {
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
        argument += (first ? "" : "\n") + line;
        first = false;
      }
    }
    calls.pop_back();
    return calls;
  }

 private:
  testing::TemporaryFolder folder_;
  QByteArray previousPath_;
};

ProblemReportDraft draft(std::string body) { return {{"support@example.com"}, "Trovane 문제 신고", std::move(body)}; }

// Composes and waits for the completion; no value when it did not come in time.
std::optional<bool> composeAndWait(ProblemReportEmailComposer& composer, const ProblemReportDraft& mail) {
  std::optional<bool> result;
  composer.compose(mail, [&](bool handedOver) { result = handedOver; });
  (void)QTest::qWaitFor([&] { return result.has_value(); }, 10000);
  return result;
}

TEST(ProblemReportEmailComposerTest, HandsTheDraftToXdgEmailAsArguments) {
  const FakeXdgEmail xdgEmail;
  ProblemReportEmailComposer composer(nullptr);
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
  const FakeXdgEmail xdgEmail;
  ProblemReportEmailComposer composer(nullptr);
  xdgEmail.exitWith(3);
  EXPECT_EQ(composeAndWait(composer, draft("text")), false);
  xdgEmail.exitWith(0);
  EXPECT_EQ(composeAndWait(composer, draft("text")), true);
}

TEST(ProblemReportEmailComposerTest, OneHandOverAtATime) {
  const FakeXdgEmail xdgEmail;
  ProblemReportEmailComposer composer(nullptr);
  xdgEmail.hold();
  std::optional<bool> first;
  composer.compose(draft("first"), [&](bool handedOver) { first = handedOver; });
  std::optional<bool> second;
  composer.compose(draft("second"), [&](bool handedOver) { second = handedOver; });
  EXPECT_EQ(second, false);
  EXPECT_EQ(first, std::nullopt);
  xdgEmail.release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return first.has_value(); }, 10000));
  EXPECT_EQ(first, true);
  EXPECT_EQ(xdgEmail.calls().size(), 1u);
}

TEST(ProblemReportEmailComposerTest, RefusesDraftsItCannotPassSafely) {
  const FakeXdgEmail xdgEmail;
  ProblemReportEmailComposer composer(nullptr);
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
  EXPECT_EQ(composeAndWait(composer, draft(std::string(ProblemReportEmailComposer::maximumBodyBytes, 'a'))), true);
}

TEST(ProblemReportEmailComposerTest, NoXdgEmailIsAFailure) {
  const QByteArray previousPath = qgetenv("PATH");
  const testing::TemporaryFolder empty;
  qputenv("PATH", QByteArray::fromStdString(empty.path().string()));
  ProblemReportEmailComposer composer(nullptr);
  EXPECT_EQ(composeAndWait(composer, draft("text")), false);
  qputenv("PATH", previousPath);
}

TEST(ProblemReportEmailComposerTest, ThePanelWaitsForXdgEmailAndKeepsTheTextWhenItFails) {
  const AppLocalization::OverrideLanguage korean(AppLanguage::korean);
  const FakeXdgEmail xdgEmail;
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
  EXPECT_EQ(xdgEmail.calls(), (std::vector<std::vector<std::string>>{
                                  {"--utf8", "--subject", "Trovane 문제 신고", "--body", "내 설명",
                                   std::string(ProblemReportCommand::defaultSupportAddress)}}));

  // Too large for one argument: refused at once, the same way.
  panel.view()->textView()->setPlainText(QString(int(ProblemReportEmailComposer::maximumBodyBytes) + 1, 'a'));
  panel.view()->send();
  EXPECT_TRUE(panel.view()->sendButton()->isEnabled());
  EXPECT_EQ(xdgEmail.calls().size(), 1u);

  xdgEmail.exitWith(0);
  panel.view()->textView()->setPlainText("짧은 설명");
  panel.view()->send();
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel.view() == nullptr; }, 10000));
}

TEST(ProblemReportEmailComposerTest, AReplacementAnswersInstead) {
  std::vector<ProblemReportDraft> seen;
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
