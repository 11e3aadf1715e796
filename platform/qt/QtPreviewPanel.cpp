/*
 * Shows files from a list one at a time, with the reading separated from the display. A step or
 * reload goes to showCurrent, which takes a new generation number and hands the static read to a
 * worker; the result is posted back to the GUI thread, where display accepts it if its number is
 * still the latest. One of three stacked pages then shows it: the card with icon and details, the
 * image or the text. Paths given to setItems wait in pending_ until reloadItems or show copies
 * them to shown_.
 */
#include "platform/qt/QtPreviewPanel.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QStringDecoder>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace trovane {

namespace {

constexpr int iconSide = 128;

QToolButton* arrowButton(Qt::ArrowType arrow, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setArrowType(arrow);
  button->setAutoRaise(true);
  // The window itself takes the keys, so a button never swallows an arrow or Space.
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

// Gives nothing when no decoder knows the file or decoding fails; read then goes on to try it as
// text.
std::optional<QImage> readImage(const QString& path) {
  QImageReader reader(path);
  // Applies the orientation stored in the file, so that a photo taken sideways stands upright.
  reader.setAutoTransform(true);
  if (!reader.canRead()) return std::nullopt;
  const QSize size = reader.size();
  const int largest = QtPreviewPanel::largestDecodedSide;
  // Both sides shrink by the same factor: 6000 by 4000 becomes 2048 by 1365, while 1500 by 1000 is
  // left alone.
  if (size.isValid() && (size.width() > largest || size.height() > largest)) {
    reader.setScaledSize(size.scaled(largest, largest, Qt::KeepAspectRatio));
  }
  QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  return image;
}

std::optional<QString> readTextHead(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray head = file.read(qint64(QtPreviewPanel::textHeadByteCount));
  // An empty file can give a null array as well, so it takes a recorded error to count as a
  // failure.
  if (head.isNull() && file.error() != QFileDevice::NoError) return std::nullopt;
  // A character cut in two at the end of the head stays in the decoder's state and is left out.
  QStringDecoder decoder(QStringDecoder::Utf8);
  QString text = decoder.decode(head);
  // Marks that the file goes on: one of exactly 65536 bytes is shown whole, one of 65537 gets the
  // extra line.
  if (!file.atEnd()) text += QStringLiteral("\n…");
  return text;
}

}  // namespace

// The arrows and the text view refuse focus, so key presses reach the window's own keyPressEvent.
// The three card labels start without a parent and get one when they join the card's layout.
QtPreviewPanel::QtPreviewPanel(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint),
      previous_(arrowButton(Qt::LeftArrow, this)),
      next_(arrowButton(Qt::RightArrow, this)),
      counter_(new QLabel(this)),
      pages_(new QStackedWidget(this)),
      imageView_(new QLabel(pages_)),
      textView_(new QPlainTextEdit(pages_)),
      iconView_(new QLabel),
      nameView_(new QLabel),
      detailsView_(new QLabel) {
  setObjectName(QStringLiteral("previewPanel"));
  setFocusPolicy(Qt::StrongFocus);
  resize(720, 540);
  previous_->setObjectName(QStringLiteral("previewPrevious"));
  next_->setObjectName(QStringLiteral("previewNext"));
  counter_->setObjectName(QStringLiteral("previewCounter"));
  counter_->setAlignment(Qt::AlignCenter);
  imageView_->setObjectName(QStringLiteral("previewImage"));
  imageView_->setAlignment(Qt::AlignCenter);
  // The pixmap follows the window, never the other way round.
  imageView_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  textView_->setObjectName(QStringLiteral("previewText"));
  textView_->setReadOnly(true);
  textView_->setFocusPolicy(Qt::NoFocus);
  textView_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  iconView_->setObjectName(QStringLiteral("previewIcon"));
  iconView_->setAlignment(Qt::AlignCenter);
  nameView_->setObjectName(QStringLiteral("previewName"));
  nameView_->setAlignment(Qt::AlignCenter);
  nameView_->setWordWrap(true);
  detailsView_->setObjectName(QStringLiteral("previewDetails"));
  detailsView_->setAlignment(Qt::AlignCenter);

  auto* card = new QWidget(pages_);
  auto* cardLayout = new QVBoxLayout(card);
  cardLayout->addStretch();
  cardLayout->addWidget(iconView_);
  cardLayout->addWidget(nameView_);
  cardLayout->addWidget(detailsView_);
  cardLayout->addStretch();
  // The card has to be added first, because display finds it as page 0.
  pages_->addWidget(card);
  pages_->addWidget(imageView_);
  pages_->addWidget(textView_);

  auto* header = new QHBoxLayout;
  header->addWidget(previous_);
  header->addWidget(counter_, 1);
  header->addWidget(next_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(header);
  layout->addWidget(pages_, 1);

  connect(previous_, &QToolButton::clicked, this, [this] { step(-1); });
  connect(next_, &QToolButton::clicked, this, [this] { step(+1); });
  // With the list still empty, this hides both arrows and blanks the counter.
  updateControls();
}

QtPreviewPanel::~QtPreviewPanel() = default;

// Both base classes have an isVisible; this one answers for the interface with the widget's real
// state.
bool QtPreviewPanel::isVisible() const { return QWidget::isVisible(); }

// Stores the list without touching what is on screen, so the current file and index_ stay matched
// until reloadItems or show.
void QtPreviewPanel::setItems(std::vector<std::string> paths) { pending_ = std::move(paths); }

// Starts again at the first file, even if the one on screen is also in the new list. A hidden
// panel takes the list over without reading anything.
void QtPreviewPanel::reloadItems() {
  shown_ = pending_;
  index_ = 0;
  if (isVisible()) showCurrent();
}

void QtPreviewPanel::show() {
  shown_ = pending_;
  index_ = 0;
  QWidget::show();
  showCurrent();
  raise();
  activateWindow();
  setFocus(Qt::ActiveWindowFocusReason);
}

// The list is kept after closing, so visibility is checked too: a closed panel has no current
// item.
std::optional<std::string> QtPreviewPanel::currentItem() const {
  if (!isVisible() || index_ >= shown_.size()) return std::nullopt;
  return shown_[index_];
}

void QtPreviewPanel::setButtonNames(const QString& previous, const QString& next) {
  previous_->setAccessibleName(previous);
  previous_->setToolTip(previous);
  next_->setAccessibleName(next);
  next_->setToolTip(next);
}

QWidget* QtPreviewPanel::previousButton() const { return previous_; }
QWidget* QtPreviewPanel::nextButton() const { return next_; }

void QtPreviewPanel::step(int direction) {
  // The empty check also protects the clamp below, whose upper bound would be -1 and so lie under
  // its lower one.
  if (!isVisible() || shown_.empty()) return;
  // Signed arithmetic lets index 0 with -1 become -1 and clamp to 0, where an unsigned index would
  // wrap round. At index 2 of 3 files, +1 gives 3, which clamps back to 2, and the file is not
  // read again.
  const long next = std::clamp(long(index_) + direction, 0L, long(shown_.size()) - 1);
  if (std::size_t(next) == index_) return;
  index_ = std::size_t(next);
  showCurrent();
}

QtPreviewPanel::Content QtPreviewPanel::read(const QString& path) {
  Content content;
  const QFileInfo info(path);
  // A missing file yields the default Content, which display shows as the card with a plain file
  // icon and the name.
  if (!info.exists()) return content;
  const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
  content.kindText = type.comment();
  content.iconName = type.iconName();
  content.genericIconName = type.genericIconName();
  content.isFolder = info.isDir();
  // Folders leave before the size is set, so the card shows no size for them.
  if (content.isFolder) return content;
  content.size = info.size();
  if (type.name().startsWith(QLatin1String("image/"))) {
    if (auto image = readImage(path)) {
      content.kind = Content::Kind::image;
      content.image = std::move(*image);
      return content;
    }
  }
  // Also reached by an image that could not be decoded: an SVG without a decoder can still show
  // its source. If this fails too, kind stays file and the card is used.
  if (type.inherits(QStringLiteral("text/plain"))) {
    if (auto text = readTextHead(path)) {
      content.kind = Content::Kind::text;
      content.text = std::move(*text);
    }
  }
  return content;
}

void QtPreviewPanel::showCurrent() {
  // Raised before anything else, even for an empty list, so that reads still running for an
  // earlier file are already out of date.
  const std::uint64_t generation = ++generation_;
  updateControls();
  image_ = QImage();
  imageView_->clear();
  textView_->clear();
  if (index_ >= shown_.size()) {
    loading_ = false;
    setWindowTitle(QString());
    iconView_->clear();
    nameView_->clear();
    detailsView_->clear();
    return;
  }
  loading_ = true;
  const QString path = QString::fromStdString(shown_[index_]);
  setWindowTitle(QFileInfo(path).fileName());
  QPointer<QtPreviewPanel> self(this);
  // The worker runs the static read on a copied path and does not touch the panel. The QPointer is
  // tested in the posted function, on the application's thread, as the panel may be deleted
  // meanwhile; for the same reason the application receives the call and not the panel.
  auto reading = [self, generation, path] {
    Content content = read(path);
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) return;
    QMetaObject::invokeMethod(
        application,
        [self, generation, content = std::move(content)]() mutable {
          if (self) self->display(generation, std::move(content));
        },
        Qt::QueuedConnection);
  };
  if (!readInBackground) {
    QThreadPool::globalInstance()->start(std::move(reading));
  } else if (!readInBackground(std::move(reading))) {
    // Nothing could read it now (every reader held by a folder that does not answer, or no
    // thread): the file is shown by its name alone rather than as loading for ever.
    display(generation, Content{});
  }
}

void QtPreviewPanel::display(std::uint64_t generation, Content content) {
  // If a read began as generation 5 and the user stepped on to 6, its answer ends here and
  // loading_ stays true for the newer read.
  if (generation != generation_ || index_ >= shown_.size()) return;
  loading_ = false;
  switch (content.kind) {
    case Content::Kind::image:
      image_ = std::move(content.image);
      pages_->setCurrentWidget(imageView_);
      fitImage();
      return;
    case Content::Kind::text:
      textView_->setPlainText(content.text);
      pages_->setCurrentWidget(textView_);
      return;
    case Content::Kind::file:
      break;
  }
  const QString path = QString::fromStdString(shown_[index_]);
  // Tries the exact type's icon, then its generic one; when the theme has neither, the icon
  // provider supplies a plain folder or file.
  QIcon icon = QIcon::fromTheme(content.iconName, QIcon::fromTheme(content.genericIconName));
  if (icon.isNull()) {
    icon = QFileIconProvider().icon(content.isFolder ? QFileIconProvider::Folder : QFileIconProvider::File);
  }
  iconView_->setPixmap(icon.pixmap(iconSide, iconSide));
  nameView_->setText(QFileInfo(path).fileName());
  QStringList details;
  if (!content.kindText.isEmpty()) details << content.kindText;
  // Absent for folders and missing files. SI units with one decimal: 1500000 bytes reads 1.5 MB in
  // an English locale.
  if (content.size) details << QLocale().formattedDataSize(*content.size, 1, QLocale::DataSizeSIFormat);
  detailsView_->setText(details.join(QStringLiteral(" — ")));
  pages_->setCurrentWidget(pages_->widget(0));
}

// Scales from the kept image_ each time, not from the last pixmap, so enlarging the window brings
// detail back. An image of 2000 by 1000 in a room of 700 by 500 is shown at 700 by 350.
void QtPreviewPanel::fitImage() {
  if (image_.isNull()) return;
  const QSize room = imageView_->contentsRect().size();
  const bool fits = image_.width() <= room.width() && image_.height() <= room.height();
  // Scaled down to the room there is, never up.
  const QImage shown = fits ? image_ : image_.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  imageView_->setPixmap(QPixmap::fromImage(shown));
}

void QtPreviewPanel::updateControls() {
  const std::size_t count = shown_.size();
  counter_->setText(count > 1 ? QStringLiteral("%1 / %2").arg(index_ + 1).arg(count) : QString());
  previous_->setVisible(count > 1);
  next_->setVisible(count > 1);
  previous_->setEnabled(index_ > 0);
  // Adding to the index avoids count - 1, which would wrap for an empty list. With three files at
  // index 0 the counter reads 1 / 3 and just the next arrow is enabled.
  next_->setEnabled(index_ + 1 < count);
}

void QtPreviewPanel::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left:
      step(-1);
      return;
    case Qt::Key_Right:
      step(+1);
      return;
    case Qt::Key_Escape:
    case Qt::Key_Space:
      close();
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

void QtPreviewPanel::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Nothing read for a closed window is shown later, and its image is let go.
  ++generation_;
  // Cleared here because display will now refuse the pending answer and so cannot clear it.
  loading_ = false;
  image_ = QImage();
  imageView_->clear();
}

void QtPreviewPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Text and card pages are laid out by their widgets; the image's pixmap has a fixed size and
  // must be made anew.
  if (pages_->currentWidget() == imageView_) fitImage();
}

}  // namespace trovane
