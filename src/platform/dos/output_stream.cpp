// The program's standard output text stream: the console, a list file, or
// the printer, which on this host is the print spooler `lp` reading the
// listing from a pipe.
//
// The I/O result is sticky like a DOS text stream's: once a write fails, later
// writes do nothing until the result is read, so a listing finds out about
// a failure when it next asks, and nothing meant for the printer or the file
// is ever diverted to the screen.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/dos/dos.h"

extern char** environ;

namespace {


void KeepResult(OutputStream& stream, int16_t code) {
    if (code != IO_OK && stream.ioResult == IO_OK) stream.ioResult = code;
}

// A spooler that stops reading makes the write fail with EPIPE; SIGPIPE is
// blocked around the write so that it cannot end the program, and one left
// pending by this write is taken before the mask is restored.
bool WriteToPipe(int fd, std::string_view bytes) {
    sigset_t pipeOnly;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
    bool ok = true;
    bool brokenPipe = false;
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            brokenPipe = n < 0 && errno == EPIPE;
            ok = false;
            break;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    if (brokenPipe && sigismember(&previous, SIGPIPE) == 0) {
        const timespec noWait{0, 0};
        while (sigtimedwait(&pipeOnly, nullptr, &noWait) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return ok;
}

// lp's standard input is the pipe's reading end; its "request id is ..."
// and any complaint go to /dev/null, since the screen is not its to write.
bool StartSpooler(int& pid, int& inputFd) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // The spooler gets the default SIGPIPE whatever this process does with it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    char program[] = "lp";
    char* argv[] = {program, nullptr};
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, program, &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    if (spawned != 0) {
        close(fds[1]);
        return false;
    }
    pid = child;
    inputFd = fds[1];
    return true;
}

// Closing the pipe tells the spooler the listing is complete; its exit
// status says whether it took the job.
int16_t StopSpooler(OutputStream& stream) {
    if (stream.printerFd >= 0) close(stream.printerFd);
    stream.printerFd = -1;
    if (stream.printerPid < 0) return IO_FILE_NOT_OPEN;
    int status = 0;
    pid_t waited = -1;
    do {
        waited = waitpid(stream.printerPid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    stream.printerPid = -1;
    if (waited < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return IO_DEVICE_WRITE_FAULT;
    return IO_OK;
}

int16_t CloseTarget(OutputStream& stream) {
    switch (stream.target) {
        case StreamTarget::ListFile:
            return DosClose(stream.file);
        case StreamTarget::Printer:
            if (stream.printerPid < 0 && stream.printerFd < 0) return IO_OK;
            return StopSpooler(stream);
        case StreamTarget::Console:
            break;
    }
    return IO_OK;
}

void WriteBytes(OutputStream& stream, std::string_view bytes) {
    if (stream.target == StreamTarget::ListFile) {
        KeepResult(stream, DosWrite(stream.file, bytes));
        return;
    }
    if (stream.printerFd < 0) {
        KeepResult(stream, IO_FILE_NOT_OPEN);
    } else if (!WriteToPipe(stream.printerFd, bytes)) {
        KeepResult(stream, IO_DEVICE_WRITE_FAULT);
    }
}

}  // namespace

void StreamInit(OutputStream& stream) { stream = OutputStream{}; }

int16_t StreamIoResult(OutputStream& stream) {
    const int16_t code = stream.ioResult;
    stream.ioResult = IO_OK;
    return code;
}

void StreamWrite(OutputStream& stream, Console& console, std::string_view text) {
    if (stream.ioResult != IO_OK) return;
    if (stream.target == StreamTarget::Console) {
        ConsoleWrite(console, text);
        return;
    }
    WriteBytes(stream, text);
}

void StreamWriteLineEnd(OutputStream& stream, Console& console) {
    if (stream.ioResult != IO_OK) return;
    if (stream.target == StreamTarget::Console) {
        ConsoleNewLine(console);
        return;
    }
    WriteBytes(stream, DOS_LINE_END);
}

void StreamAssignFile(OutputStream& stream, std::string_view name) {
    CloseTarget(stream);
    stream.target = StreamTarget::ListFile;
    stream.assignedName = std::string(name);
    stream.file = DosFile{};
}

void StreamRewrite(OutputStream& stream) {
    if (stream.target != StreamTarget::ListFile) {
        KeepResult(stream, IO_FILE_NOT_ASSIGNED);
        return;
    }
    KeepResult(stream, DosCreate(stream.file, stream.assignedName));
}

void StreamRewriteNew(OutputStream& stream) {
    if (stream.target != StreamTarget::ListFile) {
        KeepResult(stream, IO_FILE_NOT_ASSIGNED);
        return;
    }
    KeepResult(stream, DosCreateNew(stream.file, stream.assignedName));
}

void StreamOpenPrinter(OutputStream& stream) {
    CloseTarget(stream);
    stream.target = StreamTarget::Printer;
    stream.printerPid = -1;
    stream.printerFd = -1;
    int pid = -1;
    int fd = -1;
    if (!StartSpooler(pid, fd)) {
        KeepResult(stream, IO_DRIVE_NOT_READY);
        return;
    }
    stream.printerPid = pid;
    stream.printerFd = fd;
}

void StreamClose(OutputStream& stream) { KeepResult(stream, CloseTarget(stream)); }

void StreamAssignConsole(OutputStream& stream) {
    CloseTarget(stream);
    stream.target = StreamTarget::Console;
    stream.assignedName.clear();
    stream.file = DosFile{};
    stream.printerPid = -1;
    stream.printerFd = -1;
}
