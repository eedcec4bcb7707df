// A full disc for the tests that need one, without mounting anything: while
// the object lives, no file of this process can grow past `bytes`, and a
// write beyond fails as on a full disc (EFBIG, with SIGXFSZ ignored).
#pragma once

#include <sys/resource.h>

#include <csignal>

struct FileSizeLimit {
    rlimit previous{};
    void (*previousHandler)(int) = nullptr;

    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &previous);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
};
