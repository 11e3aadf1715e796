/*
 * Checks the geometry, colours and theme handling of the shelf's placeholder, backdrop and
 * empty-state illustration, and of the auxiliary surfaces that recolour their child widgets.
 * Expected colours are mostly built from ShelfThemePalette or SystemColor, so a check compares a
 * view with the palette it was given. The tests share two pieces of process-wide state, the
 * desktop preferences and the current auxiliary theme. The fixture resets the preferences before
 * and after each test and the theme afterwards, and a test that depends on a theme sets it before
 * creating its surface.
 */
#include "app/items/AuxiliarySurfaceView.h"
#include "app/items/AuxiliaryTheme.h"
#include "platform/fake/FakeDesktopSettings.h"
#include "platform/qt/ChildFrame.h"
#include "app/items/DesktopPreferencesCenter.h"
#include "app/items/ShelfDecorationImageView.h"
#include "app/items/ShelfEmptyIllustrationView.h"
#include "app/items/ShelfGlassBackgroundView.h"
#include "app/items/ShelfScrapFallbackView.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>

using namespace trovane;

namespace {

// Compares each component within a tolerance, because products such as 49 * 0.22 are not exact in
// floating point.
void expectRectNear(const QRectF& actual, const QRectF& expected, double tolerance = 1e-6) {
  EXPECT_NEAR(actual.x(), expected.x(), tolerance);
  EXPECT_NEAR(actual.y(), expected.y(), tolerance);
  EXPECT_NEAR(actual.width(), expected.width(), tolerance);
  EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

// Keeps the process-wide preferences and theme from leaking between tests. Derived fixtures
// inherit the reset and must call these methods if they override them.
class Surfaces : public ::testing::Test {
 protected:
  void SetUp() override { DesktopPreferencesCenter::instance().setCurrent({}); }
  void TearDown() override {
    DesktopPreferencesCenter::instance().setCurrent({});
    AuxiliaryTheme::setCurrent(ShelfTheme::nativeTeal);
  }
};

TEST_F(Surfaces, PlaceholderPutsTheSymbolInTheMiddleOfTheTile) {
  // The icon is inset by 22% on each side and takes the middle 56%. For 49 x 63 that gives x = 49
  // * 0.22 = 10.78, y = 63 * 0.22 = 13.86, width 27.44 and height 35.28. Each axis scales
  // separately, so the frame keeps the proportions of the tile.
  expectRectNear(ShelfScrapFallbackView::iconFrame(QSizeF(49, 63)), QRectF(10.78, 13.86, 27.44, 35.28));
  expectRectNear(ShelfScrapFallbackView::iconFrame(QSizeF(20, 26)), QRectF(4.4, 5.72, 11.2, 14.56));
  QWidget parent;
  auto* placeholder = new ShelfScrapFallbackView(&parent);
  placeholder->setGeometry(0, 0, 100, 100);
  // Qt holds back the resize event of a hidden widget, and childAt skips hidden children, so the
  // parent has to be shown before the checks below.
  parent.show();
  EXPECT_EQ(ChildFrame::of(placeholder->iconView()), (ShelfRect{22, 22, 56, 56}));
  EXPECT_EQ(parent.childAt(50, 50), placeholder);  // the symbol never takes the click
}

TEST_F(Surfaces, PlaceholderFollowsIncreaseContrastLive) {
  FakeDesktopSettings desktop;
  // From here the process-wide center listens to this local object, so it must be detached again
  // before the test ends.
  DesktopPreferencesCenter::instance().follow(&desktop);
  ShelfScrapFallbackView placeholder;
  // This compares unresolved colours, so it checks which system colour and alpha were chosen,
  // whatever the appearance.
  EXPECT_EQ(placeholder.backgroundColor(), SystemColor::label().withAlpha(0.08));
  desktop.set({DesktopAppearance::dark, false, true});
  // Detaching clears the callback, so the center does not keep a link to an object about to be
  // destroyed. The last settings stay in force, which is why the dark, high-contrast colours can
  // still be checked afterwards.
  DesktopPreferencesCenter::instance().follow(nullptr);
  EXPECT_FALSE(desktop.onChanged);
  EXPECT_EQ(placeholder.backgroundColor(), SystemColor::label().withAlpha(0.16));
  EXPECT_EQ(placeholder.backgroundColor().resolved().red(), 255);  // white label ink in the dark
  EXPECT_EQ(placeholder.iconView().contentTint(), SystemColor::secondaryLabel());
}

TEST_F(Surfaces, BackdropHasAHeaderBandAndShowsThePaletteAfterApply) {
  QWidget parent;
  parent.setAcceptDrops(true);
  auto* backdrop = new ShelfGlassBackgroundView(&parent);
  backdrop->setGeometry(0, 0, 400, 620);
  // The header takes the last 56 units of the y axis: 620 - 56 = 564.
  EXPECT_EQ(backdrop->headerRect(), QRectF(0, 564, 400, 56));
  // Before apply() the backdrop uses the system glass, and the effect covers the whole view.
  EXPECT_TRUE(backdrop->usesSystemGlass());
  EXPECT_EQ(backdrop->effectRect(), QRectF(0, 0, 400, 620));
  // The theme passed is systemGlass, yet apply() still turns the glass off. From then on the
  // effect is hidden and its rectangle shrinks from the whole view to the header band.
  backdrop->apply(ShelfTheme::systemGlass, ShelfThemePalette::resolved(ShelfTheme::systemGlass, DesktopAppearance::light));
  EXPECT_FALSE(backdrop->usesSystemGlass());
  EXPECT_TRUE(backdrop->isEffectHidden());
  EXPECT_EQ(backdrop->effectRect(), backdrop->headerRect());
  EXPECT_DOUBLE_EQ(ShelfGlassBackgroundView::cornerRadius, 18);
  EXPECT_EQ(parent.childAt(200, 300), nullptr);
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(backdrop)->state().invisible);
}

TEST_F(Surfaces, IllustrationDrawsTheDesignSpaceStretchedToItsBounds) {
  using Shape = ShelfEmptyIllustration::Shape;
  // 160 x 160: the table's coordinates, flipped to a top-left origin.
  expectRectNear(ShelfEmptyIllustration::path(Shape::halo, QSizeF(160, 160)).boundingRect(), QRectF(20, 6, 120, 112));
  // In the flipped result, top 6 is design y 160 - 6 = 154, and bottom 6 + 76 = 82 is design y 78.
  expectRectNear(ShelfEmptyIllustration::path(Shape::frontDocument, QSizeF(160, 160)).boundingRect(),
                 QRectF(42, 6, 66, 76));
  // 320 x 160: every x doubles.
  expectRectNear(ShelfEmptyIllustration::path(Shape::halo, QSizeF(320, 160)).boundingRect(), QRectF(40, 6, 240, 112));
  // The tray is open at the top: from (26, 47) to (134, 47), its floor dipping to y 10.
  const QPainterPath tray = ShelfEmptyIllustration::path(Shape::tray, QSizeF(160, 160));
  // The first and last path elements are the two rims. They differ in x and no segment joins them,
  // so a stroke leaves the top open. Flipping puts design y 47 at 160 - 47 = 113.
  EXPECT_EQ(QPointF(tray.elementAt(0)), QPointF(26, 160 - 47));
  EXPECT_EQ(QPointF(tray.elementAt(tray.elementCount() - 1)), QPointF(134, 160 - 47));
  EXPECT_NEAR(tray.boundingRect().bottom(), 160 - 10, 0.01);
  const QPainterPath arrow = ShelfEmptyIllustration::path(Shape::arrow, QSizeF(160, 160));
  EXPECT_EQ(arrow.elementAt(2).type, QPainterPath::MoveToElement);  // the head is a stroke of its own

  // No palette has been applied yet, so the line widths below are there from construction and do
  // not wait for apply().
  ShelfEmptyIllustration illustration;
  struct Width {
    Shape shape;
    double points;
  } widths[] = {{Shape::rearDocument, 3}, {Shape::middleDocument, 3}, {Shape::frontDocument, 4}, {Shape::fold, 4},
                {Shape::primaryLine, 6},  {Shape::secondaryLine, 5},  {Shape::arrow, 4},         {Shape::tray, 5},
                {Shape::halo, 0},         {Shape::trayFill, 0}};
  for (const auto& w : widths) EXPECT_DOUBLE_EQ(illustration.style(w.shape).lineWidth, w.points);
}

TEST_F(Surfaces, IllustrationColoursFollowEveryPalette) {
  ShelfEmptyIllustrationView view;
  // The same view takes both palettes in turn, so the second pass also shows that apply() replaces
  // the colours left by the first.
  for (auto theme : {ShelfTheme::warmShelf, ShelfTheme::indigoStudio}) {
    const auto palette = ShelfThemePalette::resolved(theme, DesktopAppearance::dark);
    view.apply(palette);
    const auto& art = view.illustration();
    using Shape = ShelfEmptyIllustration::Shape;
    EXPECT_EQ(art.style(Shape::halo).fill, palette.accent.withAlpha(0.10));
    EXPECT_EQ(art.style(Shape::rearDocument).stroke, palette.support.withAlpha(0.42));
    // Only the alpha is compared: a fully transparent fill shows nothing, whatever its colour
    // channels hold. The two documents at the back are therefore outlines, while the front one has
    // a fill of its own.
    EXPECT_EQ(art.style(Shape::rearDocument).fill.resolved().alpha(), 0);
    EXPECT_EQ(art.style(Shape::middleDocument).stroke, palette.accent.withAlpha(0.46));
    EXPECT_EQ(art.style(Shape::middleDocument).fill.resolved().alpha(), 0);
    EXPECT_EQ(art.style(Shape::frontDocument).fill, palette.surface.withAlpha(0.78));
    EXPECT_EQ(art.style(Shape::frontDocument).stroke, palette.ink);
    EXPECT_EQ(art.style(Shape::secondaryLine).stroke, palette.support.withAlpha(0.72));
    EXPECT_EQ(art.style(Shape::arrow).stroke, palette.accent);
    EXPECT_EQ(art.style(Shape::tray).stroke, palette.ink);
  }
  QWidget parent;
  auto* child = new ShelfEmptyIllustrationView(&parent);
  child->setGeometry(0, 0, 160, 160);
  EXPECT_EQ(parent.childAt(80, 80), nullptr);
}

// Adds the expected text colours. Both ink helpers read the appearance when called, so call them
// after any change of preferences.
class AuxiliarySurface : public Surfaces {
 protected:
  static QColor textColor(const QLabel& label) { return label.palette().color(QPalette::WindowText); }
  static QColor mutedInk(ShelfTheme theme) {
    const auto palette = ShelfThemePalette::resolved(theme, DesktopPreferencesCenter::appearance());
    // The blend is 0.2 here, while the palette's own mutedInk() is tested with 0.32, so the two
    // cannot stand in for each other.
    return palette.ink.blended(0.2, palette.surface).resolved();
  }
  static QColor ink(ShelfTheme theme) {
    return ShelfThemePalette::resolved(theme, DesktopPreferencesCenter::appearance()).ink.resolved();
  }
};

TEST_F(AuxiliarySurface, TextIsRecolouredFromTheRoleItWasFirstSeenWith) {
  AuxiliaryTheme::setCurrent(ShelfTheme::warmShelf);
  AuxiliarySurfaceView surface;
  auto* secondary = new QLabel("detail", &surface);
  TextRoles::set(*secondary, TextRole::secondaryLabel);
  auto* plain = new QLabel("title", &surface);
  auto* warning = new QLabel("warning", &surface);
  // A text colour set by the owner marks this label as having its own meaning; the surface must
  // leave it alone through each theme change.
  QPalette red = warning->palette();
  red.setColor(QPalette::WindowText, QColor(200, 0, 0));
  warning->setPalette(red);
  auto* destructive = new QPushButton("Delete", &surface);
  destructive->setProperty(AuxiliarySurfaceView::destructiveProperty, true);
  // Read before the theme is applied, so the check below compares against the untouched tint.
  const QColor destructiveTint = destructive->palette().color(QPalette::ButtonText);
  auto* button = new QPushButton("OK", &surface);

  // The first pass records the role of each label. It has to run before the role of the secondary
  // label is changed below, or the changed role would be the one remembered.
  surface.applyTheme();
  EXPECT_EQ(textColor(*secondary), mutedInk(ShelfTheme::warmShelf));
  EXPECT_EQ(textColor(*plain), ink(ShelfTheme::warmShelf));
  EXPECT_EQ(textColor(*warning), QColor(200, 0, 0));
  EXPECT_EQ(button->palette().color(QPalette::ButtonText), ink(ShelfTheme::warmShelf));
  EXPECT_EQ(destructive->palette().color(QPalette::ButtonText), destructiveTint);

  // The owner changes the role later: the first-seen role still rules.
  TextRoles::set(*secondary, TextRole::label);
  AuxiliaryTheme::setCurrent(ShelfTheme::indigoStudio);
  // The notification alone recolours the live surface; applyTheme() is not called a second time.
  AuxiliaryTheme::post();
  EXPECT_EQ(textColor(*secondary), mutedInk(ShelfTheme::indigoStudio));  // not a blend of a blend
  EXPECT_EQ(textColor(*plain), ink(ShelfTheme::indigoStudio));
  EXPECT_EQ(textColor(*warning), QColor(200, 0, 0));
  EXPECT_EQ(AuxiliarySurfaceView::firstSeenRole(*secondary), TextRole::secondaryLabel);

  // Switching to dark repaints without a theme notification.
  DesktopPreferencesCenter::instance().setCurrent({DesktopAppearance::dark, false, false});
  // This is the ink of the dark indigoStudio palette, so the surface kept its theme and changed
  // only the appearance.
  EXPECT_EQ(textColor(*plain), QColor(247, 246, 255));
}

TEST_F(AuxiliarySurface, NestedSurfacesAndTextViewsAreHandledApart) {
  AuxiliaryTheme::setCurrent(ShelfTheme::nativeTeal);
  AuxiliarySurfaceView outer;
  auto* nested = new AuxiliarySurfaceView(&outer);
  auto* nestedLabel = new QLabel("inner", nested);
  auto* scroll = new QScrollArea(&outer);
  auto* text = new QTextEdit(&outer);
  outer.applyTheme();
  // A label gets a remembered role when its own surface handles it. The nested surface has not
  // applied a theme yet, so there is no role to find.
  EXPECT_FALSE(AuxiliarySurfaceView::firstSeenRole(*nestedLabel).has_value());  // outer left it alone
  // An unfilled viewport and no frame let the themed surface show through behind the scrolled
  // content.
  EXPECT_FALSE(scroll->viewport()->autoFillBackground());
  EXPECT_EQ(scroll->frameShape(), QFrame::NoFrame);
  // A text view gets the palette's surface as its base and the ink as its text, here the light
  // nativeTeal values. The light appearance comes from the fixture's reset.
  EXPECT_EQ(text->palette().color(QPalette::Base), QColor(241, 250, 248));
  EXPECT_EQ(text->palette().color(QPalette::Text), QColor(18, 63, 61));
  EXPECT_EQ(outer.themePalette(), ShelfThemePalette::resolved(ShelfTheme::nativeTeal, DesktopAppearance::light));
}

}  // namespace
