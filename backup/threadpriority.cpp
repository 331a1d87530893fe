#include "backup/threadpriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// From the kernel's ioprio.h, which Debian ships no header for.
constexpr int ioprioWhoProcess = 1;
constexpr int ioprioClassIdle = 3;
constexpr int ioprioClassShift = 13;

} // namespace

void yieldToTheTill() {
    const auto thread = static_cast<id_t>(::syscall(SYS_gettid));
    // On Linux both apply to the one thread named by its id. Failing, the work runs at the priority it has.
    (void)::setpriority(PRIO_PROCESS, thread, 19);
    (void)::syscall(SYS_ioprio_set, ioprioWhoProcess, int(thread), ioprioClassIdle << ioprioClassShift);
}
