/*
 * Paints a surface colour and rewrites the palettes of the widgets on it so that they follow the
 * auxiliary theme. Both change signals and the resize, layout and show events lead to applyTheme,
 * which stores the surface colour for paintEvent and then walks the widget tree. Each label or
 * line edit has its role recorded on the first pass, because later passes would read back colours
 * written here. Text colours already in place are not written again, so the frequent passes stay
 * cheap.
 */
#include "app/items/AuxiliarySurfaceView.h"

#include "app/items/AuxiliaryTheme.h"
#include "app/items/DesktopPreferencesCenter.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariant>

namespace trovane {

namespace {

constexpr const char* firstSeenProperty = "trovaneFirstSeenTextRole";

// A text widget with no declared role counts as a label, unless its owner gave it a colour of
// its own (an accent, a warning), which is then left alone.
TextRole roleAtFirstSight(const QWidget& widget, QPalette::ColorRole colorRole) {
  if (const auto declared = TextRoles::of(widget)) return *declared;
  return widget.palette().isBrushSet(QPalette::Active, colorRole) ? TextRole::custom : TextRole::label;
}

// Also used for backgrounds and button faces, not just text. Only the active and inactive groups
// are written, so whoever needs a disabled colour has to set it separately.
void setTextColor(QWidget& widget, QPalette::ColorRole role, const QColor& color) {
  QPalette palette = widget.palette();
  // An equal colour is not enough to skip the write: it must also be marked as set, or a colour
  // that merely matches the default today would drift with it later. Returning early spares the
  // widget a palette change event.
  if (palette.color(role) == color && palette.isBrushSet(QPalette::Active, role)) return;
  for (auto group : {QPalette::Active, QPalette::Inactive}) palette.setColor(group, role, color);
  widget.setPalette(palette);
}

}  // namespace

AuxiliarySurfaceView::AuxiliarySurfaceView(QWidget* parent) : QWidget(parent) {
  // Nothing is styled during construction; the first pass comes with a signal or an event, when a
  // subclass's override of the virtual applyTheme can run. Having this view as context ends the
  // connection with it, while the sender lives on.
  connect(&AuxiliaryTheme::instance(), &AuxiliaryTheme::changed, this, [this] { applyTheme(); });
  connect(&DesktopPreferencesCenter::instance(), &DesktopPreferencesCenter::changed, this, [this] { applyTheme(); });
}

ShelfThemePalette AuxiliarySurfaceView::themePalette() const {
  return ShelfThemePalette::resolved(AuxiliaryTheme::current(), DesktopPreferencesCenter::appearance());
}

std::optional<TextRole> AuxiliarySurfaceView::firstSeenRole(const QWidget& widget) {
  const QVariant value = widget.property(firstSeenProperty);
  // An invalid variant means the property was never written, which a plain toInt() could not tell
  // from the role numbered 0.
  if (!value.isValid()) return std::nullopt;
  return static_cast<TextRole>(value.toInt());
}

void AuxiliarySurfaceView::applyTheme() {
  const ShelfThemePalette themePalette = this->themePalette();
  surface_ = themePalette.surface;
  update();
  styleChildren(*this, themePalette);
}

void AuxiliarySurfaceView::styleChildren(QWidget& root, const ShelfThemePalette& palette) {
  const DesktopAppearance appearance = DesktopPreferencesCenter::appearance();
  const QColor ink = palette.ink.resolved(appearance);
  const QColor surface = palette.surface.resolved(appearance);
  const QColor mutedInk = palette.ink.blended(0.2, palette.surface).resolved(appearance);
  // A dark surface draws its buttons' faces a shade lighter than itself, under the ink; a light
  // one leaves them to the toolkit.
  const QColor buttonFace = appearance == DesktopAppearance::dark
                                ? palette.surface.blended(0.16, palette.ink).resolved(appearance)
                                : QGuiApplication::palette().color(QPalette::Button);
  // These are direct children only, and layouts and other plain objects are among them, hence the
  // cast. Deeper widgets are reached by the recursion at the end of the loop.
  for (QObject* object : root.children()) {
    auto* child = qobject_cast<QWidget*>(object);
    if (!child) continue;
    // A nested surface styles itself; an embedded shelf keeps its own theme.
    if (qobject_cast<AuxiliarySurfaceView*>(child) || child->inherits("trovane::ShelfView")) continue;

    const bool isTextField = qobject_cast<QLabel*>(child) || qobject_cast<QLineEdit*>(child);
    if (isTextField) {
      // A label draws its text with WindowText, a line edit with Text.
      const auto textRole = qobject_cast<QLabel*>(child) ? QPalette::WindowText : QPalette::Text;
      auto seen = firstSeenRole(*child);
      // The role must be stored before the first recolouring. An untouched label is seen as
      // `label` and painted in ink, which marks its brush as set; judged afresh on the next pass
      // it would count as `custom` and keep the old theme's ink.
      if (!seen) {
        seen = roleAtFirstSight(*child, textRole);
        child->setProperty(firstSeenProperty, static_cast<int>(*seen));
      }
      switch (*seen) {
        case TextRole::label:
        case TextRole::controlText:
          setTextColor(*child, textRole, ink);
          break;
        case TextRole::secondaryLabel:
        case TextRole::tertiaryLabel:
          setTextColor(*child, textRole, mutedInk);
          break;
        case TextRole::custom:
          break;
      }
    }
    const bool isTextView = qobject_cast<QTextEdit*>(child) || qobject_cast<QPlainTextEdit*>(child);
    if (isTextView) {
      setTextColor(*child, QPalette::Base, surface);
      setTextColor(*child, QPalette::Text, ink);  // the caret is drawn in the text colour
    }
    // Text views are scroll areas too, but they keep their frame and the Base fill set above. For
    // the others, an unfilled viewport lets the surface behind show through.
    if (auto* scrollArea = qobject_cast<QAbstractScrollArea*>(child); scrollArea && !isTextView) {
      scrollArea->setFrameShape(QFrame::NoFrame);
      scrollArea->viewport()->setAutoFillBackground(false);
    }
    const bool isButton = qobject_cast<QAbstractButton*>(child) || qobject_cast<QComboBox*>(child);
    // A button without the property yields an invalid variant, which reads as false, so unmarked
    // buttons are themed.
    if (isButton && !child->property(destructiveProperty).toBool()) {
      // The face in every state: a disabled button must not turn into a light block.
      QPalette face = child->palette();
      if (face.color(QPalette::Disabled, QPalette::Button) != buttonFace) {
        face.setColor(QPalette::Disabled, QPalette::Button, buttonFace);
        face.setColor(QPalette::Disabled, QPalette::ButtonText, mutedInk);
        child->setPalette(face);
      }
      // Each call starts from the widget's current palette, so the disabled colours stored just
      // before are kept.
      setTextColor(*child, QPalette::Button, buttonFace);
      setTextColor(*child, QPalette::ButtonText, ink);
    }
    // Fields, buttons and scroll areas are descended into as well, which reaches the line edit of
    // an editable combo box. Widgets skipped by `continue` never get here, so their whole subtree
    // stays untouched.
    styleChildren(*child, palette);
  }
}

bool AuxiliarySurfaceView::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  switch (event->type()) {
    case QEvent::Resize:
    case QEvent::LayoutRequest:
    case QEvent::Show:
      // A layout request also follows when a widget joins the layout later, so late children are
      // styled without their owner asking.
      applyTheme();
      break;
    default:
      break;
  }
  return handled;
}

void AuxiliarySurfaceView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), surface_.resolved());
}

}  // namespace trovane
