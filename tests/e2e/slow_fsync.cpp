// A stand-in for a slow disc, preloaded into qz by the end-to-end tests: the
// fsync of a save's temporary file (".qz-save-...") never returns; it
// leaves the file "fsync-waiting" in the current directory and waits there
// until a signal ends the program.  Every other fsync is the C library's.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

extern "C" int fsync(int fd) {
    using Fsync = int (*)(int);
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length > 0) {
        path[length] = '\0';
        if (std::strstr(path, "/.qz-save-") != nullptr) {
            close(open("fsync-waiting", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
            for (;;) pause();
        }
    }
    const auto real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    return real != nullptr ? real(fd) : -1;
}
