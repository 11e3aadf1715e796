/*
 * Builds the report panel on demand and carries text in and requests out. The view's buttons call
 * back into the controller through the functions makePanel() sets; a send goes on through
 * onComposeMail and its answer comes back to finishMail(). Since reports and answers may come
 * late, each is matched against the generation it was asked under before the view is touched.
 * After close() the widget pointers are null, so the methods that reach the view test for that.
 */
#include "app/report/ProblemReportPanelController.h"

#include "core/model/ClipboardCapturePolicy.h"
#include "core/model/LocalizedText.h"
#include "core/model/PasteboardSnapshot.h"
#include "core/model/PasteboardSnapshotItemWriter.h"
#include "platform/PasteboardType.h"
#include "platform/qt/FrontWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <memory>

namespace trovane {

namespace {

QString panelText(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

}  // namespace

ProblemReportPanelController::ProblemReportPanelController(Pasteboard& pasteboard) : pasteboard_(&pasteboard) {}

// Deletes a panel still shown directly: it has no parent widget that would do so.
ProblemReportPanelController::~ProblemReportPanelController() { delete panel_.data(); }

void ProblemReportPanelController::show() {
  // makePanel() overwrites panel_ without releasing it, so the old panel has to go first.
  close();
  makePanel();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect available = screen->availableGeometry();
    // makePanel() has already fixed the size. On a free area of 1920 x 1040 at the origin the
    // centre is (959, 519), and a 620 x 520 panel goes to (649, 259).
    panel_->move(available.center() - QPoint(panel_->width() / 2, panel_->height() / 2));
  }
  // In front of the shelf when it shows, with the keyboard focus in the report.
  FrontWindow::present(*panel_);
}

void ProblemReportPanelController::makePanel() {
  // Counted up here and not in close(): a closed panel's number stays current until the next panel
  // is made.
  ++generation_;
  auto* panel = new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                         Qt::CustomizeWindowHint);
  panel->setWindowTitle(panelText(L("문제 신고")));
  auto* view = new ProblemReportView(panel);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view);
  panel->setFixedSize(ProblemReportView::defaultWidth, ProblemReportView::defaultHeight);
  panel->installEventFilter(this);

  // The callbacks may outlive the controller, because a closed panel lives on until the event loop
  // deletes it.
  const QPointer<ProblemReportPanelController> self(this);
  view->onCancel = [self] {
    if (self) self->close();
  };
  view->onSend = [self](const std::string& body) {
    if (self) self->requestMail(body);
  };
  view->onCopy = [pasteboard = pasteboard_](const std::string& report) {
    auto item = PasteboardSnapshot::Item{{{std::string(PasteboardType::string), PasteboardValue::string(SharedString(report))}}};
    pasteboard->clearContents();
    pasteboard->writeObjects({std::make_shared<PasteboardSnapshotItemWriter>(
        std::move(item), std::vector<std::string>{std::string(ClipboardCapturePolicy::recopyMarkerType)})});
  };
  panel_ = panel;
  view_ = view;
  didRequestMail_ = false;
}

void ProblemReportPanelController::showReport(const std::string& report, std::uint64_t generation) {
  // The number alone is not enough: right after close() it still matches while view_ is null.
  if (generation != generation_ || !view_) return;
  view_->textView()->setPlainText(panelText(report));
  view_->textView()->setReadOnly(false);
  view_->textView()->setTextInteractionFlags(Qt::TextEditorInteraction);
  view_->sendButton()->setEnabled(true);
}

void ProblemReportPanelController::close() {
  if (panel_) {
    panel_->removeEventFilter(this);
    panel_->hide();
    // Never deleted at once: close() runs from the panel's own button handlers.
    panel_->deleteLater();
  }
  // deleteLater() leaves the widget alive for now, so the pointers are cleared by hand to make the
  // panel count as gone at once.
  panel_ = nullptr;
  view_ = nullptr;
}

void ProblemReportPanelController::requestMail(const std::string& body) {
  if (didRequestMail_) return;
  didRequestMail_ = true;
  if (view_) view_->sendButton()->setEnabled(false);
  const std::uint64_t requested = generation_;
  // Takes the ordinary failure path, so the error line and the copy button appear.
  if (!onComposeMail) return finishMail(false, requested);
  const QPointer<ProblemReportPanelController> self(this);
  onComposeMail(body, [self, requested](bool handedOver) {
    if (self) self->finishMail(handedOver, requested);
  });
}

void ProblemReportPanelController::finishMail(bool success, std::uint64_t generation) {
  // If panel 3 is replaced by panel 4 while its mail is being opened, the answer for 3 must not
  // close 4.
  if (generation != generation_) return;
  if (success) return close();
  // Allows another try from the same panel.
  didRequestMail_ = false;
  if (!view_) return;
  view_->errorLabel()->setText(panelText(L("Mail 초안을 열지 못했습니다. 아무 내용도 전송되지 않았습니다.")));
  view_->copyButton()->show();
  view_->sendButton()->setEnabled(true);
}

bool ProblemReportPanelController::eventFilter(QObject* watched, QEvent* event) {
  // The close box closes the panel the controller's way and refuses the window's own close.
  if (watched == panel_ && event->type() == QEvent::Close) {
    event->ignore();
    close();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace trovane
