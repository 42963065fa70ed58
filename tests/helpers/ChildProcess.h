#pragma once

#include <cstdlib>
#include <functional>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace helpers
{
// Runs `body` in a forked copy of the test process and returns its result as
// the child's exit code, or -1 when the child did not exit normally. The child
// ends with _Exit, so it flushes nothing the parent still holds and runs none
// of the test framework's teardown.
inline int exitCodeInChild (const std::function<int()>& body)
{
    const pid_t pid = ::fork();

    if (pid == 0)
        std::_Exit (body());

    int status = 0;

    if (pid < 0 || ::waitpid (pid, &status, 0) != pid)
        return -1;

    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}

// Gives up root for good (only ever call it in such a child): the user and
// group "nobody", without supplementary groups. A process that is not root
// keeps what it is. True when the process is no longer root afterwards.
inline bool dropRoot()
{
    if (::geteuid() != 0)
        return true;

    constexpr uid_t nobody = 65534;
    constexpr gid_t nogroup = 65534;
    return ::setgroups (0, nullptr) == 0 && ::setgid (nogroup) == 0 && ::setuid (nobody) == 0 && ::geteuid() != 0;
}
} // namespace helpers
