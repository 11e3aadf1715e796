/*
 * Resolves the theme's colours once for the current desktop appearance, then writes them into the
 * Qt palette of the buttons and combo boxes at any depth below the root, not the root itself. The
 * colours are copied, so controls added later, or a changed theme, need another call.
 */
#include "app/onboarding/OnboardingControlStyle.h"

#include "app/items/DesktopPreferencesCenter.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QWidget>

namespace trovane {

void applyOnboardingControlColors(QWidget& root, const ShelfThemePalette& palette) {
  const DesktopAppearance appearance = DesktopPreferencesCenter::appearance();
  const QColor ink = palette.ink.resolved(appearance);
  const QColor face = palette.headerSurface.resolved(appearance);
  const QColor surface = palette.surface.resolved(appearance);
  QColor dimmed = ink;
  dimmed.setAlphaF(0.4);
  const auto style = [&](QWidget& control) {
    QPalette colors = control.palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
      colors.setColor(group, QPalette::Button, face);
      colors.setColor(group, QPalette::ButtonText, ink);
      colors.setColor(group, QPalette::WindowText, ink);
      colors.setColor(group, QPalette::Base, surface);
      colors.setColor(group, QPalette::Text, ink);
    }
    colors.setColor(QPalette::Disabled, QPalette::Button, face);
    colors.setColor(QPalette::Disabled, QPalette::ButtonText, dimmed);
    colors.setColor(QPalette::Disabled, QPalette::WindowText, dimmed);
    colors.setColor(QPalette::Disabled, QPalette::Text, dimmed);
    // Setting a palette makes Qt send a change event and repaint, so a control that already has
    // these colours is left alone.
    if (colors != control.palette()) control.setPalette(colors);
  };
  for (QAbstractButton* button : root.findChildren<QAbstractButton*>()) style(*button);
  for (QComboBox* popUp : root.findChildren<QComboBox*>()) style(*popUp);
}

}  // namespace trovane
