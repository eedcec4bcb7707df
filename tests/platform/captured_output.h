// Standard output or standard error of this process, and of any child it
// starts meanwhile, caught in a temporary file for the life of the object.
// It works on the file descriptor, so output written with write(2) or by a
// spawned program is caught as well as stdio's.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

class CapturedOutput {
public:
    explicit CapturedOutput(std::FILE* stream) : stream_(stream), fd_(fileno(stream)) {
        std::fflush(stream_);
        file_ = std::tmpfile();
        saved_ = dup(fd_);
        if (file_ != nullptr && saved_ >= 0) dup2(fileno(file_), fd_);
    }
    ~CapturedOutput() { Restore(); }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    // Ends the capture and returns everything written meanwhile.
    std::string Take() {
        Restore();
        std::string text;
        if (file_ == nullptr) return text;
        std::rewind(file_);
        for (int ch = std::fgetc(file_); ch != EOF; ch = std::fgetc(file_)) text.push_back(static_cast<char>(ch));
        std::fclose(file_);
        file_ = nullptr;
        return text;
    }

private:
    void Restore() {
        if (saved_ < 0) return;
        std::fflush(stream_);
        dup2(saved_, fd_);
        close(saved_);
        saved_ = -1;
    }

    std::FILE* stream_;
    int fd_;
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};
