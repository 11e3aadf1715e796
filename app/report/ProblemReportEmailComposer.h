#pragma once

#include "app/report/ProblemReportDraft.h"

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QStringList>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

namespace trovane {

// Hands a draft to the user's mail program through xdg-email, started with an argument list
// (never a shell or a URI of ours), once a worker thread has found that a mail program is set up
// to take it (MailHandlerCheck). One hand-over at a time; GUI thread only.
class ProblemReportEmailComposer {
 public:
  // Replaces the mail program in tests: answers whether the draft was handed over.
  using Perform = std::function<bool(const ProblemReportDraft&)>;
  using Completion = std::function<void(bool handedOver)>;

  // A body above this many bytes does not fit in one argument on every system: such a draft
  // is refused, and the user copies the text instead.
  static constexpr std::size_t maximumBodyBytes = 40'000;

  // Without `perform`, the system's xdg-email.
  explicit ProblemReportEmailComposer(Perform perform);
  ~ProblemReportEmailComposer();
  ProblemReportEmailComposer(const ProblemReportEmailComposer&) = delete;
  ProblemReportEmailComposer& operator=(const ProblemReportEmailComposer&) = delete;

  // How long xdg-mime may take to name the mail program before the hand-over fails.
  static constexpr std::chrono::milliseconds handlerQueryDeadline{5000};

  // Calls `completion` on the GUI thread exactly once: at once when the draft cannot be handed
  // over (a hand-over still running, a recipient that is not a plain address, a body too large, no
  // thread to look with), else with false when no mail program takes mailto links or there is no
  // xdg-email, else when xdg-email has ended, with true only for a clean exit with status 0.
  void compose(const ProblemReportDraft& draft, Completion completion);

  // An address of the plain form local@domain, of letters, digits and ". _ + -" only: nothing a
  // URI, a shell or an option parser reads as structure (? & : % # quotes, spaces, line breaks),
  // and not starting with "-".
  static bool isPlainAddress(std::string_view address);
  // xdg-email's arguments for a draft; none when the draft cannot go through it.
  static std::optional<QStringList> mailArguments(const ProblemReportDraft& draft);

 private:
  void openMailDraft(const ProblemReportDraft& draft, Completion completion);
  void startMailProgram(const QString& program, const QStringList& arguments);
  void finish(bool handedOver);

  Perform perform_;
  // Receives the worker's answer; gone with the composer, and the answer with it.
  QObject answers_;
  bool lookingForMailProgram_ = false;
  QPointer<QProcess> activeService_;
  Completion activeCompletion_;
};

}  // namespace trovane
