#include "app/report/ProblemReportEmailComposer.h"

#include "app/capture/OffGuiThread.h"
#include "app/report/MailHandlerCheck.h"

#include <QMetaObject>
#include <QStandardPaths>
#include <QString>

#include <algorithm>
#include <system_error>
#include <utility>

namespace trovane {

namespace {

// Letters, digits and the few marks ordinary addresses use: nothing a shell, a URI or an
// option parser reads as structure.
bool isLocalPartCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '+' || c == '-';
}

bool isDomainCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

QString fromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

ProblemReportEmailComposer::ProblemReportEmailComposer(Perform perform) : perform_(std::move(perform)) {}

ProblemReportEmailComposer::~ProblemReportEmailComposer() {
  if (activeService_) {
    // Leave the user's mail program alone; only stop listening.
    activeService_->disconnect();
    activeService_->deleteLater();
  }
}

bool ProblemReportEmailComposer::isPlainAddress(std::string_view address) {
  const auto at = address.find('@');
  if (at == std::string_view::npos || at == 0 || at + 1 == address.size()) return false;
  if (address.find('@', at + 1) != std::string_view::npos || address.front() == '-') return false;
  const auto local = address.substr(0, at);
  const auto domain = address.substr(at + 1);
  return std::all_of(local.begin(), local.end(), isLocalPartCharacter) &&
         std::all_of(domain.begin(), domain.end(), isDomainCharacter) && domain.front() != '.' &&
         domain.front() != '-';
}

std::optional<QStringList> ProblemReportEmailComposer::mailArguments(const ProblemReportDraft& draft) {
  if (draft.recipients.empty() || draft.body.size() > maximumBodyBytes) return std::nullopt;
  if (draft.body.find('\0') != std::string::npos || draft.subject.find('\0') != std::string::npos) return std::nullopt;
  QStringList arguments{"--utf8", "--subject", fromUtf8(draft.subject)};
  if (!draft.body.empty()) arguments << "--body" << fromUtf8(draft.body);
  for (const auto& recipient : draft.recipients) {
    if (!isPlainAddress(recipient)) return std::nullopt;
    arguments << fromUtf8(recipient);
  }
  return arguments;
}

void ProblemReportEmailComposer::compose(const ProblemReportDraft& draft, Completion completion) {
  if (perform_) {
    completion(perform_(draft));
    return;
  }
  openMailDraft(draft, std::move(completion));
}

void ProblemReportEmailComposer::openMailDraft(const ProblemReportDraft& draft, Completion completion) {
  if (activeService_ || lookingForMailProgram_) return completion(false);
  auto arguments = mailArguments(draft);
  if (!arguments) return completion(false);
  lookingForMailProgram_ = true;
  activeCompletion_ = std::move(completion);
  auto program = std::make_shared<QString>();
  // The answer comes back only while the composer is there: its guard is tested on the GUI thread.
  const bool started = OffGuiThread::startThenQueuedCall(
      &answers_,
      [program] {
        // xdg-email alone cannot say: it ends with 0 after handing the link to a browser.
        if (MailHandlerCheck::mailProgramIsSet(handlerQueryDeadline)) {
          *program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
        }
      },
      [this, program, arguments = std::move(*arguments)] {
        lookingForMailProgram_ = false;
        if (program->isEmpty()) return finish(false);
        startMailProgram(*program, arguments);
      });
  if (!started) {
    // No thread to look with: this hand-over fails, and the next one tries again.
    lookingForMailProgram_ = false;
    finish(false);
  }
}

void ProblemReportEmailComposer::startMailProgram(const QString& program, const QStringList& arguments) {
  auto* process = new QProcess();
  process->setProgram(program);
  process->setArguments(arguments);
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  activeService_ = process;
  QObject::connect(process, &QProcess::finished, process, [this](int exitCode, QProcess::ExitStatus status) {
    finish(status == QProcess::NormalExit && exitCode == 0);
  });
  QObject::connect(process, &QProcess::errorOccurred, process, [this](QProcess::ProcessError error) {
    // A process that ran reports its end through `finished`; one that never started does not.
    if (error == QProcess::FailedToStart) finish(false);
  });
  process->start();
}

void ProblemReportEmailComposer::finish(bool handedOver) {
  if (activeService_) {
    activeService_->disconnect();
    activeService_->deleteLater();
    activeService_ = nullptr;
  }
  auto completion = std::exchange(activeCompletion_, nullptr);
  if (completion) completion(handedOver);
}

}  // namespace trovane
