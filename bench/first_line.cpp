// Runs a command with its standard output on a pipe and prints when the first
// byte came through and when the command ended, in milliseconds from the
// start, and how many bytes it wrote.
//
// usage: first_line COMMAND [ARG...]   prints "first_ms total_ms bytes"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: first_line COMMAND [ARG...]\n");
        return 2;
    }
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        std::perror("first_line: pipe");
        return 2;
    }
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) {
        std::perror("first_line: fork");
        return 2;
    }
    if (pid == 0) {
        ::dup2(ends[1], STDOUT_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDERR_FILENO);
        ::execvp(argv[1], argv + 1);
        ::_exit(127);
    }
    ::close(ends[1]);
    double first = -1;
    long long bytes = 0;
    char buffer[65536];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0)
            continue; // EINTR
        if (first < 0)
            first = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        bytes += n;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double total = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("%.1f %.1f %lld\n", first, total, bytes);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
