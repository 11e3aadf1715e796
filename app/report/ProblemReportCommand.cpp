/*
 * Connects the report panel, the background collection of diagnostics and the mail composer.
 * open() shows the panel, runs the collector on the global thread pool and posts the result back
 * to the GUI thread, while sending takes the separate path from the panel's callback through
 * draft() to the composer.
 */
#include "app/report/ProblemReportCommand.h"

#include "core/model/LocalizedText.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <memory>

namespace trovane {

ProblemReportCommand::ProblemReportCommand(ProblemReportPanelController& panel, ProblemReportEmailComposer& composer,
                                           const TrovanePreferences& preferences)
    : panel_(&panel), composer_(&composer), preferences_(&preferences) {}

ProblemReportDraft ProblemReportCommand::draft(const std::string& text) const {
  const auto stored = preferences_->string(supportAddressKey);
  return ProblemReportDraft{{stored ? *stored : std::string(defaultSupportAddress)}, L("Trovane 문제 신고"), text};
}

void ProblemReportCommand::open(ProblemReportDiagnosticsCollector collector) {
  // The draft is made when the user sends, so it uses the support address stored at that moment.
  // The callback holds this command, which must still exist then.
  panel_->onComposeMail = [this](const std::string& text, ProblemReportPanelController::Completion completion) {
    composer_->compose(draft(text), std::move(completion));
  };
  panel_->show();
  // Read after show() so that it identifies the panel just opened; a late report from an earlier
  // opening carries an older number.
  const auto generation = panel_->generation();
  // Becomes null if the panel is destroyed while the collector is still running.
  const QPointer<ProblemReportPanelController> panel(panel_);
  // The application waits for the global pool's work before it goes away, so the queued call
  // always has its receiver.
  QThreadPool::globalInstance()->start([collector = std::move(collector), panel, generation] {
    auto diagnostics = collector.collect();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [panel, diagnostics = std::move(diagnostics), generation] {
          // Rendered here, in the GUI thread's language.
          if (panel) panel->showReport(diagnostics.formattedReport(), generation);
        },
        Qt::QueuedConnection);
  });
}

}  // namespace trovane
