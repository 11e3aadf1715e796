#pragma once

#include <QMimeData>

#include <atomic>

namespace trovane {

// The data of a drop from another program, read after the drop on a thread that is not the GUI
// thread (and used there only). It also says whether the source went silent while asked: a drop
// given up that way is refused and the user is told, unlike one that offers nothing readable.
class ForeignDropMimeData : public QMimeData {
 public:
  bool sourceWentSilent() const { return sourceWentSilent_; }

 protected:
  void noteSourceWentSilent() const { sourceWentSilent_ = true; }

 private:
  mutable std::atomic<bool> sourceWentSilent_{false};
};

}  // namespace trovane
