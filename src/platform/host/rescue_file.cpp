/*
 * Gives a signal handler a way to save bytes under a fresh name and to say so on standard error,
 * working in buffers the caller supplies. The copying function belongs to the time before:
 * ordinary code uses it to prepare text that a handler may read later. The functions share no
 * state of their own.
 */
#include "platform/host/rescue_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/host/host_files.h"

namespace {

constexpr int MAX_NUMBER = 9999;

// NAME, or NAME.number; false when it does not fit.
bool NumberedName(const char* name, int number, char* out, std::size_t capacity) {
    const std::size_t length = std::strlen(name);
    char digits[8] = {};
    std::size_t count = 0;
    for (int n = number; n > 0; n /= 10) ++count;
    // Fills from the last digit back, leaving digits[0] for the dot: 12 gives ".12", and 0 adds
    // nothing, so the plain name is tried first.
    for (std::size_t i = count, n = static_cast<std::size_t>(number); i >= 1; --i, n /= 10) {
        digits[i] = static_cast<char>('0' + n % 10);
    }
    if (count > 0) digits[0] = '.', ++count;
    if (length + count + 1 > capacity) return false;
    std::memcpy(out, name, length);
    std::memcpy(out + length, digits, count);
    out[length + count] = '\0';
    return true;
}

}  // namespace

bool HostCreateRescueFile(const char* name, const char* bytes, std::size_t length, char* written,
                          std::size_t capacity) {
    if (capacity == 0) return false;
    written[0] = '\0';
    for (int number = 0; number <= MAX_NUMBER; ++number) {
        if (!NumberedName(name, number, written, capacity)) break;
        // O_EXCL makes the test for an existing name and the creation one step; only EEXIST moves
        // on to the next number.
        const int fd = open(written, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) break;
        const bool done = HostWriteAll(fd, bytes, length) && (fsync(fd) == 0 || errno == EINVAL);
        // A failed close also counts as a failed write, so the file is removed.
        if (close(fd) == 0 && done) return true;
        unlink(written);
        break;
    }
    written[0] = '\0';
    return false;
}

void HostTellStandardError(const char* first, const char* second) {
    struct stat status {};
    if (fstat(STDERR_FILENO, &status) != 0 || !(S_ISREG(status.st_mode) || isatty(STDERR_FILENO) == 1)) return;
    HostWriteAll(STDERR_FILENO, first, std::strlen(first));
    HostWriteAll(STDERR_FILENO, second, std::strlen(second));
    HostWriteAll(STDERR_FILENO, "\n", 1);
}

void HostCopyForSignalHandler(std::string_view text, char* to, std::size_t capacity) {
    if (capacity == 0) return;
    sigset_t ending;
    sigset_t previous;
    sigemptyset(&ending);
    sigaddset(&ending, SIGHUP);
    sigaddset(&ending, SIGTERM);
    sigprocmask(SIG_BLOCK, &ending, &previous);
    const std::size_t length = std::min(text.size(), capacity - 1);
    std::memcpy(to, text.data(), length);
    to[length] = '\0';
    // Restoring the old mask delivers a signal held back meanwhile, when the copy is complete.
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}
