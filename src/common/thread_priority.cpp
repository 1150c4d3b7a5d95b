#include "common/thread_priority.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace quill {
namespace {

// On Linux the priority named by a thread's id is that thread's alone; the process's id
// names its main thread.
int niceOf(pid_t thread) {
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
    return errno == 0 ? nice : 0;
}

}  // namespace

int threadNice() {
    return niceOf(gettid());
}

void runInBackground() {
    const int target = std::min(niceOf(getpid()) + kBackgroundNice, 19);
    if (threadNice() < target) {
        (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), target);
    }
}

}  // namespace quill
