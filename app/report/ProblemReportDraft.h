#pragma once

#include <string>
#include <vector>

namespace trovane {

// A mail draft for the user's mail program: nothing is sent by the program itself.
struct ProblemReportDraft {
  std::vector<std::string> recipients;
  std::string subject;
  std::string body;

  bool operator==(const ProblemReportDraft&) const = default;
};

}  // namespace trovane
