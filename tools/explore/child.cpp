/*
 * Forks the process, runs the body in the child and pipes its returned text to the parent, which
 * reads to the end before it waits for the exit status.
 */
#include "tools/explore/child.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace explore {

ChildResult in_child(const std::function<std::string()>& body) {
    ChildResult r;
    int fds[2];
    if (pipe(fds) != 0) {
        r.error = "cannot make a pipe";
        return r;
    }
    // Text still in the buffer would be copied into the child and could be printed twice.
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        r.error = "cannot fork";
        return r;
    }
    if (pid == 0) {
        close(fds[0]);
        const std::string out = body();
        std::size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        // No destructors, no atexit: the parent's objects are not the child's to tear down.
        std::_Exit(0);
    }
    // While the parent held its own write end, read() below would never come to the end.
    close(fds[1]);
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) r.text.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    waitpid(pid, &r.status, 0);
    return r;
}

std::string describe_status(int status) {
    return WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status)) : "exit " + std::to_string(WEXITSTATUS(status));
}

}  // namespace explore
