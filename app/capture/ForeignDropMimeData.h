#pragma once

#include <QMimeData>

#include <atomic>
#include <functional>
#include <string_view>

namespace trovane {

// The data of a drop from another program, read after the drop on a thread that is not the GUI
// thread (and used there only). It also says whether the source went silent while asked: a drop
// given up that way is refused and the user is told, unlike one that offers nothing readable.
class ForeignDropMimeData : public QMimeData {
 public:
  bool sourceWentSilent() const { return sourceWentSilent_; }

  // How a value read in pieces ended: all of it came, its bytes ran past the drop's budget (the
  // pieces end with what still fitted), or the source refused or went silent.
  enum class PiecesRead { whole, cutAtBudget, failed };
  using Piece = std::function<void(std::string_view piece)>;
  // Hands the value of `mimeType` to `piece` as it arrives, so that a long one (a list of a
  // million files) is never held whole. By default it is read whole and handed over at once.
  virtual PiecesRead readInPieces(const QString& mimeType, const Piece& piece) const {
    const QByteArray bytes = data(mimeType);
    if (!bytes.isEmpty()) piece(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    return sourceWentSilent() ? PiecesRead::failed : PiecesRead::whole;
  }

 protected:
  void noteSourceWentSilent() const { sourceWentSilent_ = true; }

 private:
  mutable std::atomic<bool> sourceWentSilent_{false};
};

}  // namespace trovane
