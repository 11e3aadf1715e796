/*
 * Collects the names of the running user and the machine, then turns them into a list of texts to
 * mask. current() fills the three fields from the system, leaving a field empty when its source
 * fails. maskedNames() works from the fields alone, so it gives the same result for an identity
 * filled in by hand.
 */
#include "app/report/CrashLogIdentity.h"

#include "foundation/Unicode.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <limits.h>
#include <pwd.h>
#include <unistd.h>

namespace trovane {
namespace {

std::string accountField(const char* value) { return value ? std::string(value) : std::string(); }

std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

}  // namespace

CrashLogIdentity CrashLogIdentity::current() {
  CrashLogIdentity identity;
  std::vector<char> buffer(16 * 1024);
  passwd entry{};
  passwd* found = nullptr;
  // A return of 0 with `found` still null means that the uid has no entry. In that case, or on an
  // error, the real name stays empty and only the login name has a fallback.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
    identity.loginName = accountField(found->pw_name);
    const std::string comment = accountField(found->pw_gecos);
    // "Alice Smith,Room 1" gives "Alice Smith"; without a comma, find gives npos and the whole
    // comment is kept.
    identity.realName = comment.substr(0, comment.find(','));
  }
  if (identity.loginName.empty()) identity.loginName = environmentValue("USER");
  if (identity.loginName.empty()) identity.loginName = environmentValue("LOGNAME");
  // Zero-filled, with the last byte withheld from gethostname, so the name is terminated even if
  // it was cut short.
  char host[HOST_NAME_MAX + 1] = {};
  if (::gethostname(host, sizeof host - 1) == 0) identity.hostName = host;
  return identity;
}

std::vector<std::string> CrashLogIdentity::maskedNames() const {
  std::vector<std::string> candidates{loginName, realName, hostName};
  if (const auto dot = hostName.find('.'); dot != std::string::npos) candidates.push_back(hostName.substr(0, dot));
  std::vector<std::string> names;
  std::vector<std::string> seen;
  for (const auto& candidate : candidates) {
    const std::string name(Unicode::trimmingWhitespaceAndNewlines(Unicode::repairedUtf8(candidate)));
    const std::string folded = Unicode::lowercased(name);
    if (name.empty() || folded == "localhost" || folded == "localhost.localdomain") continue;
    // Compares lowercased forms but keeps the first spelling met, so login "alice" wins over host
    // "Alice".
    if (std::find(seen.begin(), seen.end(), folded) != seen.end()) continue;
    seen.push_back(folded);
    names.push_back(name);
  }
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  return names;
}

}  // namespace trovane
