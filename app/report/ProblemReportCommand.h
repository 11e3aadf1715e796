#pragma once

#include "app/preferences/TrovanePreferences.h"
#include "app/report/ProblemReportDiagnosticsCollector.h"
#include "app/report/ProblemReportEmailComposer.h"
#include "app/report/ProblemReportPanelController.h"

#include <string>
#include <string_view>

namespace trovane {

// The status menu's problem-report command: opens the panel at once with the loading text,
// collects the diagnostics off the GUI thread and puts the report into the panel that asked for
// it; the panel's send button hands the edited text to the mail composer.
class ProblemReportCommand {
 public:
  // The setting that holds the support address the draft goes to, and its value when unset.
  static constexpr std::string_view supportAddressKey = "problemReportSupportAddress";
  static constexpr std::string_view defaultSupportAddress = "support@kelva.com";

  // All three must outlive the command.
  ProblemReportCommand(ProblemReportPanelController& panel, ProblemReportEmailComposer& composer,
                       const TrovanePreferences& preferences);

  // Shows a new panel and starts `collector` on a worker thread; the report comes back by a
  // queued call and is dropped when that panel is no longer the one shown.
  void open(ProblemReportDiagnosticsCollector collector);

  // The draft for an edited report text: the one support address, the localized subject.
  ProblemReportDraft draft(const std::string& text) const;

 private:
  ProblemReportPanelController* panel_;
  ProblemReportEmailComposer* composer_;
  const TrovanePreferences* preferences_;
};

}  // namespace trovane
