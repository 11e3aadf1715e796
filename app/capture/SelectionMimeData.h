#pragma once

#include <QMimeData>

#include <deque>
#include <string>

namespace trovane {

class X11SelectionReader;

// The current content of an X selection as Qt's data, read through our own selection reader on
// the reader's thread (never the GUI thread): the formats are the owner's targets, named as Qt
// names them (plain-text targets as "text/plain"), and each value is asked for when read. After
// a request that the owner left unanswered nothing more is asked, so a hung owner costs one
// deadline; a target it refuses only leaves that value empty.
//
// The bytes it hands out are views of values it keeps, not copies (a copied list of a million
// files is tens of megabytes): they are valid for as long as this data lives.
class SelectionMimeData final : public QMimeData {
 public:
  // `reader` has begun a read and outlives this data.
  explicit SelectionMimeData(X11SelectionReader& reader);

  QStringList formats() const override;
  bool hasFormat(const QString& mimeType) const override;

  // Whether a value did not fit in the reader's byte budget.
  bool exceededBudget() const { return exceededBudget_; }
  // Whether the owner stopped answering (or the read was abandoned).
  bool failed() const { return failed_; }

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

 private:
  X11SelectionReader& reader_;
  mutable bool listed_ = false;
  mutable QStringList formats_;
  mutable QStringList targets_;
  mutable bool exceededBudget_ = false;
  mutable bool failed_ = false;
  // Every value read, where the bytes handed out view it; a deque never moves its elements.
  mutable std::deque<std::string> values_;
};

}  // namespace trovane
