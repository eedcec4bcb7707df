// Runs a command once and prints, on one line, its wall time, its processor
// time (user + system) in microseconds and its peak resident set size in
// kB: "WALL_US CPU_US PEAK_KB".  The command reads /dev/null and writes its
// standard output and standard error to OUTPUT (created or emptied).  A
// benchmark tool for bench/compare_ngspice.sh: it measures a whole process,
// which the shell can only do to the hundredth of a second.
//
//   run_measured OUTPUT COMMAND [ARGUMENT...]
//
// Exit status: the command's, or 127 when it cannot be started.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace {

long long Microseconds(const timeval& t) { return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_usec; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: run_measured OUTPUT COMMAND [ARGUMENT...]\n");
        return 2;
    }
    const auto begin = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("run_measured: fork");
        return 127;
    }
    if (child == 0) {
        const int input = open("/dev/null", O_RDONLY);
        const int output = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (input < 0 || output < 0) {
            std::perror("run_measured: open");
            _exit(127);
        }
        dup2(input, 0);
        dup2(output, 1);
        dup2(output, 2);
        close(input);
        close(output);
        execvp(argv[2], argv + 2);
        std::perror("run_measured: exec");
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) {
        std::perror("run_measured: wait4");
        return 127;
    }
    const auto wall = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin);
    std::printf("%lld %lld %ld\n", static_cast<long long>(wall.count()),
                Microseconds(usage.ru_utime) + Microseconds(usage.ru_stime), usage.ru_maxrss);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
