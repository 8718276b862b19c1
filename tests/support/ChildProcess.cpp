/*
 * Runs a function in a forked child and returns its exit code, and lets a process started as root
 * give up its rights.
 */
#include "ChildProcess.h"

#include <cstdio>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

int RunInChild(const std::function<int()>& body)
{
    constexpr int UnexpectedException = 101;
    // Output still buffered would be copied by fork and could appear twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        int result = UnexpectedException;
        try {
            result = body();
        } catch (...) {
        }
        _exit(result);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

bool BecomeOrdinaryUser()
{
    if (geteuid() != 0)
        return true;
    // The user id changes last, because the group calls need root's rights.
    return setgroups(0, nullptr) == 0 && setgid(NoGroupId) == 0 && setuid(NobodyId) == 0;
}
