// The problem report's "Compose Mail…" on a desktop whose mailto handler is a web browser, which
// only asks where to open the link while xdg-email still ends with 0: the panel stays open, says
// nothing was sent, offers the copy, and keeps what the user typed. Once a mail program is set
// up, the same text goes to xdg-email and the panel closes. The desktop is the scenario's own:
// its mimeapps.list and entries, read by the real xdg-mime, and an xdg-email that records.

#include "tests/e2e/support/AccessibilityTree.h"
#include "tests/e2e/support/ChildProcess.h"
#include "tests/e2e/support/StatusMenuDriver.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/XTestInput.h"
#include "tests/e2e/support/XvfbSession.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>

namespace trovane::e2e {
namespace {

constexpr const char* typed = "Lost words 42";
constexpr const char* failureText = "Mail 초안을 열지 못했습니다. 아무 내용도 전송되지 않았습니다.";

std::function<bool(const AccessibleNode&)> shown(const std::string& role, const std::string& name) {
  return [role, name](const AccessibleNode& node) { return node.showing && node.role == role && node.name == name; };
}

std::string mailtoDefault(const std::string& id) {
  return "[Default Applications]\nx-scheme-handler/mailto=" + id + "\n";
}

std::string desktopEntry(const std::string& name, const std::string& categories) {
  return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true %u\nCategories=" + categories + "\n";
}

class ProblemReportMailTest : public ::testing::Test {
 protected:
  ScenarioFolder folder_;
  XvfbSession x_{{.folder = folder_.path(), .tray = true}};
  AccessibilitySession accessibility_{folder_.path(), x_.display()};

  void click(const AccessibleNode& node) const {
    XTestInput input(x_.display());
    input.moveTo(node.centerX(), node.centerY());
    input.press(1);
    input.release(1);
  }
  void run(const std::vector<std::string>& arguments) const {
    ChildProcess program({arguments, {{"DISPLAY", x_.display()}}});
    program.waitForExit(programDeadline);
  }
  std::string clipboard() const {
    ChildProcess xclip({{"xclip", "-o", "-selection", "clipboard"},
                        {{"DISPLAY", x_.display()}},
                        folder_.path() / "clipboard.out"});
    xclip.waitForExit(programDeadline);
    return xclip.standardOutput();
  }
};

TEST_F(ProblemReportMailTest, WithOnlyABrowserForMailtoThePanelKeepsTheTypedTextAndOffersTheCopy) {
  folder_.write("desktop/config/mimeapps.list", mailtoDefault("scenario-web.desktop"));
  folder_.write("desktop/data/applications/scenario-web.desktop", desktopEntry("Web", "Network;WebBrowser;"));
  folder_.write("desktop/data/applications/scenario-mail.desktop", desktopEntry("Mail", "Office;Email;"));
  const auto calls = folder_.path() / "desktop/xdg-email.calls";
  const auto xdgEmail = folder_.write("desktop/bin/xdg-email",
                                      "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" +
                                          calls.string() + "'\nexit 0\n");
  ::chmod(xdgEmail.c_str(), 0755);
  auto environment = accessibility_.environment();
  environment["LANGUAGE"] = "ko";
  environment["PATH"] = (folder_.path() / "desktop/bin").string() + ":" + std::getenv("PATH");
  environment["XDG_CONFIG_DIRS"] = (folder_.path() / "desktop/config").string();
  environment["XDG_DATA_DIRS"] = (folder_.path() / "desktop/data").string() + ":/usr/local/share:/usr/share";
  TrovaneProgram trovane(folder_, {.display = x_.display(), .openShelf = false, .environment = environment});
  ASSERT_TRUE(trovane.waitForReady()) << trovane.process().standardError();
  AccessibilityTree tree(accessibility_);
  ASSERT_TRUE(tree.listenForFocus("Trovane")) << trovane.process().standardError();

  StatusMenuDriver menu(x_.display(), tree);
  ASSERT_TRUE(menu.open()) << trovane.process().standardError();
  ASSERT_TRUE(menu.moveTo("Down", "문제 신고"));
  menu.type({"Return"});
  // The report is in once its send button is enabled.
  auto panel = tree.waitFor("Trovane", programDeadline, [](const AccessibleNode& application) {
    const auto send = application.find(shown("push button", "메일 작성…"));
    return send && send->enabled && application.find(shown("text", "신고 내용"));
  });
  ASSERT_TRUE(panel) << trovane.process().standardError();
  click(*panel->find(shown("text", "신고 내용")));
  menu.type({"ctrl+End", "Return"});
  run({"xdotool", "type", "--delay", "40", typed});
  click(*panel->find(shown("push button", "메일 작성…")));

  panel = tree.waitFor("Trovane", programDeadline, [](const AccessibleNode& application) {
    const auto send = application.find(shown("push button", "메일 작성…"));
    return send && send->enabled && application.find(shown("label", failureText)) &&
           application.find(shown("push button", "전문 복사"));
  });
  ASSERT_TRUE(panel) << "no failure shown; " << trovane.process().standardError();
  EXPECT_FALSE(std::filesystem::exists(calls)) << "xdg-email was started";
  // The copy holds what the user typed, at the end of the report.
  click(*panel->find(shown("push button", "전문 복사")));
  std::string copied;
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return (copied = clipboard()).find(typed) != std::string::npos; }))
      << copied;
  EXPECT_NE(copied.find("Trovane"), std::string::npos) << copied;

  // With a mail program set up, the same panel hands the same text over and closes.
  folder_.write("desktop/config/mimeapps.list", mailtoDefault("scenario-mail.desktop"));
  click(*panel->find(shown("push button", "메일 작성…")));
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return fileContent(calls).find(typed) != std::string::npos; }))
      << fileContent(calls);
  EXPECT_TRUE(tree.waitFor("Trovane", programDeadline, [](const AccessibleNode& application) {
    return !application.find(shown("push button", "메일 작성…"));
  })) << "the panel stayed open";
}

}  // namespace
}  // namespace trovane::e2e
