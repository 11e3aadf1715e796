#pragma once

#include <QObject>

namespace trovane {

// Light or dark: the application-wide appearance every dynamic colour resolves against.
enum class Appearance { light, dark };

// The desktop's display settings the shelf's drawing follows.
struct DisplayOptions {
  Appearance appearance = Appearance::light;
  bool reduceMotion = false;
  bool increaseContrast = false;

  bool operator==(const DisplayOptions&) const = default;
};

// The display settings in force for the whole process. The composition root feeds it from the
// desktop settings service; views read it at paint time and restyle on `changed`.
class DisplayOptionsCenter final : public QObject {
  Q_OBJECT

 public:
  static DisplayOptionsCenter& instance();
  static DisplayOptions current() { return instance().options_; }
  static Appearance appearance() { return instance().options_.appearance; }

  // Stores new settings; `changed` follows only when they differ.
  void setCurrent(const DisplayOptions& options);

 signals:
  void changed();

 private:
  DisplayOptionsCenter() = default;
  DisplayOptions options_;
};

}  // namespace trovane
