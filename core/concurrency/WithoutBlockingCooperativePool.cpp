#include "core/concurrency/WithoutBlockingCooperativePool.h"

#include <sys/resource.h>
#include <unistd.h>

namespace trovane {

void applyQualityOfServiceToCurrentThread(QualityOfService qos) {
  int nice = 0;
  switch (qos) {
    case QualityOfService::userInteractive:
    case QualityOfService::userInitiated:
    case QualityOfService::default_:
      return;
    case QualityOfService::utility:
      nice = 5;
      break;
    case QualityOfService::background:
      nice = 10;
      break;
  }
  // On Linux the nice value belongs to the thread named by its id. Failing to lower the
  // priority leaves the work at normal priority, which is harmless.
  (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), nice);
}

}  // namespace trovane
