/*
 * Takes the machine field from uname, repaired to valid UTF-8, with "unknown" also covering an
 * empty field.
 */
#include "app/report/MachineArchitecture.h"

#include "foundation/Unicode.h"

#include <sys/utsname.h>

namespace trovane {

MachineArchitecture MachineArchitecture::current() {
  struct utsname names {};
  if (::uname(&names) != 0 || names.machine[0] == '\0') return {"unknown"};
  return {Unicode::repairedUtf8(names.machine)};
}

}  // namespace trovane
