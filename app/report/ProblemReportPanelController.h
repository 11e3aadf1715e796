#pragma once

#include "app/report/ProblemReportView.h"
#include "platform/Pasteboard.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

namespace trovane {

// The problem report panel: made afresh on every show() and dropped on close. Each panel gets
// the next generation number; a report or a mail result of an older generation is dropped.
// GUI thread only.
class ProblemReportPanelController : public QObject {
 public:
  using Completion = std::function<void(bool handedOver)>;

  // The copy button writes to `pasteboard`, which must outlive the controller.
  explicit ProblemReportPanelController(Pasteboard& pasteboard);
  ~ProblemReportPanelController() override;

  // Asked to open a mail draft with the text; must call the completion on the GUI thread, with
  // true when the draft was handed over. Without it every send fails.
  std::function<void(const std::string& text, Completion completion)> onComposeMail;

  // Closes a panel still shown, makes a new one with the loading text and brings it up.
  void show();
  // Puts a finished report into the panel of that generation, if it is still the one shown.
  void showReport(const std::string& report, std::uint64_t generation);
  // Orders the panel out and drops it.
  void close();
  // The send path: asks for a mail draft with the text, once per panel until it fails.
  void requestMail(const std::string& body);

  std::uint64_t generation() const { return generation_; }
  bool didRequestMail() const { return didRequestMail_; }
  QWidget* panel() const { return panel_; }
  ProblemReportView* view() const { return view_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void makePanel();
  void finishMail(bool success, std::uint64_t generation);
  void copy(const std::string& text);

  QPointer<QWidget> panel_;
  QPointer<ProblemReportView> view_;
  bool didRequestMail_ = false;
  std::uint64_t generation_ = 0;
  Pasteboard* pasteboard_;
};

}  // namespace trovane
