/*
 * Turns the already formatted values of one item into labelled rows, translating the labels
 * whenever the rows are built.
 */
#include "core/policy/presentation/ShelfItemInfoPresentation.h"

#include "core/model/LocalizedText.h"

namespace trovane {

std::string ShelfItemInfoPresentation::nameLabel() { return L(LocalizedText("이름")); }
std::string ShelfItemInfoPresentation::kindLabel() { return L(LocalizedText("종류")); }
std::string ShelfItemInfoPresentation::sizeLabel() { return L(LocalizedText("크기")); }
std::string ShelfItemInfoPresentation::createdLabel() { return L(LocalizedText("생성일")); }
std::string ShelfItemInfoPresentation::modifiedLabel() { return L(LocalizedText("수정일")); }
std::string ShelfItemInfoPresentation::whereLabel() { return L(LocalizedText("위치")); }

std::vector<ShelfItemInfoPresentation::Row> ShelfItemInfoPresentation::rows() const {
  // The name skips the check in add, so the result has at least one row.
  std::vector<Row> result{{nameLabel(), name}};
  // The label comes as a function, so it is translated only for a row that is kept.
  const auto add = [&](std::string (*label)(), const std::optional<std::string>& value) {
    if (value && !value->empty()) result.push_back(Row{label(), *value});
  };
  // The order of these calls is the order of the rows.
  add(kindLabel, kind);
  add(sizeLabel, size);
  add(createdLabel, created);
  add(modifiedLabel, modified);
  add(whereLabel, location);
  return result;
}

}  // namespace trovane
