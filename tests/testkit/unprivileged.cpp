/*
 * Forks so that dropping root affects only the child, and carries the check's result back through
 * the exit status.
 */
#include "testkit/unprivileged.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace gryndle::testkit {

int RunUnprivileged(const std::function<int()>& check) {
#ifdef _WIN32
    return check();
#else
    pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        constexpr uid_t nobody = 65534;
        // The group goes first, since setgid would fail once root is given up.
        if (geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0))
            _exit(255);
        // The mask keeps results within 0 to 127, leaving 255 to signal a failed drop.
        _exit(check() & 0x7f);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
#endif
}

} // namespace gryndle::testkit
