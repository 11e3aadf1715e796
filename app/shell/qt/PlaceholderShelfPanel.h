#pragma once

#include <QStringList>
#include <QWidget>

namespace trovane {

// The floating panel a QA run opens while the real shelf window does not exist yet: a
// top-level tool window without frame that stays on top and takes no focus, listing the names
// it is given.
class PlaceholderShelfPanel final : public QWidget {
 public:
  explicit PlaceholderShelfPanel(QStringList itemNames);

  // Shows the panel centred on the primary screen without activating it.
  void present();
  void setItemNames(QStringList itemNames);
  const QStringList& itemNames() const { return itemNames_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QStringList itemNames_;
};

}  // namespace trovane
