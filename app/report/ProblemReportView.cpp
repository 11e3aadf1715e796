/*
 * Sets up the report panel's widgets in their loading state and passes button presses and
 * shortcuts on to the callbacks its owner sets. The view takes no decision about the report
 * itself: the owner fills in the text, enables sending and shows the copy button. Positions are
 * computed by hand in layoutParts(), at construction and on every resize.
 */
#include "app/report/ProblemReportView.h"

#include "core/model/LocalizedText.h"
#include "platform/qt/ChildFrame.h"

#include <QFontDatabase>
#include <QKeySequence>
#include <QShortcut>

#include <algorithm>

namespace trovane {

namespace {

QString viewText(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

}  // namespace

ProblemReportView::ProblemReportView(QWidget* parent)
    : AuxiliarySurfaceView(parent),
      textView_(new QPlainTextEdit(this)),
      sendButton_(new QPushButton(viewText(L("메일 작성…")), this)),
      cancelButton_(new QPushButton(viewText(L("취소")), this)),
      copyButton_(new QPushButton(viewText(L("전문 복사")), this)),
      errorLabel_(new QLabel(this)) {
  resize(defaultWidth, defaultHeight);

  // Only selectable while the loading text stands here; the owner makes it editable together with
  // the finished report.
  textView_->setReadOnly(true);
  textView_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  QFont monospaced = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  monospaced.setPointSize(12);
  textView_->setFont(monospaced);
  textView_->document()->setDocumentMargin(12);
  textView_->setPlainText(viewText(L("진단 정보를 불러오는 중…")));
  textView_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  textView_->setFrameShape(QFrame::StyledPanel);

  // Return belongs to the text, which the user edits line by line: the send button is the
  // default button, and Ctrl+Return sends from the text as well.
  sendButton_->setDefault(true);
  // Keeps the loading text from being sent as a report.
  sendButton_->setEnabled(false);
  copyButton_->hide();
  errorLabel_->setWordWrap(true);
  errorLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  connect(sendButton_, &QPushButton::clicked, this, [this] { send(); });
  connect(cancelButton_, &QPushButton::clicked, this, [this] { cancel(); });
  connect(copyButton_, &QPushButton::clicked, this, [this] { copyReport(); });
  auto* sendShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
  connect(sendShortcut, &QShortcut::activated, this, [this] {
    // The shortcut belongs to the view, not to the button, so a disabled button does not stop it
    // without this test.
    if (sendButton_->isEnabled()) send();
  });
  auto* cancelShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(cancelShortcut, &QShortcut::activated, this, [this] { cancel(); });
  layoutParts();
}

// Hands over the text as edited at this moment; without a callback the press does nothing.
void ProblemReportView::send() {
  if (onSend) onSend(currentText());
}

void ProblemReportView::cancel() {
  if (onCancel) onCancel();
}

void ProblemReportView::copyReport() {
  if (onCopy) onCopy(currentText());
}

std::string ProblemReportView::currentText() const { return textView_->toPlainText().toStdString(); }

void ProblemReportView::resizeEvent(QResizeEvent* event) {
  AuxiliarySurfaceView::resizeEvent(event);
  layoutParts();
}

// Heights count from the bottom edge: buttons from 20 to 50, error line from 56 to 88, text from
// 96 up to 20 below the top. At a height of 520 the text gets 520 - 116 = 404; below 116 it gets 0
// instead of a negative height.
void ProblemReportView::layoutParts() {
  const int w = width();
  const int h = height();
  // From the right: cancel, send, copy; the copy button keeps its place while hidden.
  int rightEdge = w - 20;
  for (QPushButton* button : {cancelButton_, sendButton_, copyButton_}) {
    // A size hint of 50 gives max(66, 80) = 80. In a view 620 wide such a cancel button starts at
    // 520, and the next button ends at 510.
    const int buttonWidth = std::max(button->sizeHint().width() + 16, 80);
    ChildFrame::place(*button, ShelfRect{double(rightEdge - buttonWidth), 20, double(buttonWidth), 30});
    rightEdge -= buttonWidth + 10;
  }
  ChildFrame::place(*errorLabel_, ShelfRect{20, 56, double(w - 40), 32});
  ChildFrame::place(*textView_, ShelfRect{20, 96, double(w - 40), double(std::max(h - 116, 0))});
}

}  // namespace trovane
