#pragma once

#include <string>
#include <vector>

namespace trovane {

// The names that tie a crash log to a person and a machine: the user's login name, the real name
// from the user's account entry, and the machine's host name. They show up in free text ("logged
// in as alice on alice-laptop"), so the masking looks for them wherever they stand.
struct CrashLogIdentity {
  std::string loginName;
  std::string realName;
  std::string hostName;

  // The running user's names: the passwd entry of the real uid (the real name is the first
  // comma-separated field of its comment), else $USER or $LOGNAME, and gethostname.
  static CrashLogIdentity current();

  // Every text worth masking, longest first so that a name inside a longer one ("alice" in
  // "alice-laptop") does not split it: the three names, the host name without its domain, each
  // repaired to valid UTF-8, trimmed, without duplicates (ignoring case) and without names that
  // identify nobody ("localhost").
  std::vector<std::string> maskedNames() const;

  bool operator==(const CrashLogIdentity&) const = default;
};

}  // namespace trovane
