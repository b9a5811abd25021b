#pragma once
// A forked child that does not outlive its test: killed and reaped when the test ends, however it
// ends (a failed assertion returns early).

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

namespace testsupport {

struct ChildReaper {
    pid_t pid;
    int status = 0;
    void reap() {
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        pid = 0;
    }
    ~ChildReaper() { reap(); }
};

}  // namespace testsupport
