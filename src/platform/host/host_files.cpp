// Text files with I/O result codes on top of stdio.
//
// Writes are buffered as a DOS file layer buffered them, so a full
// disc may show only when the buffer is written out: at a later write or at
// the close.  Callers check every step, the close included.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/console/terminal.h"
#include "platform/host/errno_codes.h"
#include "platform/host/host_files.h"

namespace {

// stdio does not always set errno (a short fwrite into a full buffer that
// it could not flush does); without one the failure is the disc's.
int ErrnoOr(int fallback) { return errno != 0 ? errno : fallback; }

// The host says ENOENT both for a missing file and for a missing directory
// on the way to it; DOS told them apart (2 and 3), and so do we.
int16_t OpenFailureCode(std::string_view name, int error) {
    if (error != ENOENT) return CodeFromErrno(error, HostOperation::Open);
    const std::size_t slash = name.rfind('/');
    if (slash == std::string_view::npos) return DOS_FILE_NOT_FOUND;
    const std::string directory(name.substr(0, slash + 1));
    struct stat info {};
    const bool directoryExists = stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    return directoryExists ? DOS_FILE_NOT_FOUND : DOS_PATH_NOT_FOUND;
}

// Wraps a descriptor freshly opened in the file record.
int16_t Adopt(HostFile& file, int fd, bool writing) {
    std::FILE* handle = fdopen(fd, writing ? "wb" : "rb");
    if (handle == nullptr) {
        const int error = ErrnoOr(ENOMEM);
        close(fd);
        return CodeFromErrno(error, HostOperation::Open);
    }
    file.handle = handle;
    file.writing = writing;
    return IO_OK;
}

}  // namespace

// A circuit is read from a regular file only: a device or a FIFO could
// block the open (a FIFO with no writer) or never end (/dev/zero, a
// terminal), and a directory opens on Linux where DOS refused it.  The open
// does not wait and takes no controlling terminal, so the check after it is
// reached whatever the name is.
int16_t HostOpenRead(HostFile& file, std::string_view name) {
    HostClose(file);
    errno = 0;
    const int fd = open(std::string(name).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return OpenFailureCode(name, ErrnoOr(EACCES));
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return DOS_ACCESS_DENIED;
    }
    // Back to blocking reads, as stdio expects.
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return Adopt(file, fd, false);
}

namespace {

bool IsStreamKind(mode_t mode) { return S_ISREG(mode) || S_ISFIFO(mode) || S_ISCHR(mode); }

// The descriptor of a stream to read; -1 with errno (EISDIR, or EINVAL for
// a kind that is no stream) on failure.  The kind is looked at before the
// open, so that a socket or a directory is refused without it; a FIFO is
// opened as cat opens one, waiting for its writer (a pipe of the shell,
// <(...), has one already).
int OpenStream(std::string_view name) {
    errno = 0;
    if (name == "-") return fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    const std::string path(name);
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return -1;
    if (!IsStreamKind(info.st_mode)) {
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (fstat(fd, &info) != 0 || !IsStreamKind(info.st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

}  // namespace

int16_t HostOpenStream(HostFile& file, std::string_view name) {
    HostClose(file);
    const int fd = OpenStream(name);
    if (fd < 0) {
        const int error = ErrnoOr(EACCES);
        return error == EINVAL ? DOS_ACCESS_DENIED : OpenFailureCode(name, error);
    }
    return Adopt(file, fd, false);
}

// Without opening the name again: a FIFO's second open would wait for
// another writer.
std::string HostStreamFailure(std::string_view name) {
    errno = 0;
    if (name == "-") return fcntl(STDIN_FILENO, F_GETFL) < 0 ? std::strerror(ErrnoOr(EBADF)) : "";
    const std::string path(name);
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return std::strerror(ErrnoOr(ENOENT));
    if (S_ISDIR(info.st_mode)) return std::strerror(EISDIR);
    if (!IsStreamKind(info.st_mode)) return "not a file, a FIFO or a character device";
    if (access(path.c_str(), R_OK) != 0) return std::strerror(ErrnoOr(EACCES));
    if (S_ISFIFO(info.st_mode)) return "";
    // A device may refuse the open all the same (/dev/tty without a
    // terminal); it opens again without waiting.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::strerror(ErrnoOr(EIO));
    close(fd);
    return "";
}

// A link that leads round in a loop names something all the same; only the
// system's reason for not reading it ("Too many levels of symbolic links")
// tells what.
bool HostNameExists(std::string_view name) {
    struct stat info {};
    errno = 0;
    return stat(std::string(name).c_str(), &info) == 0 || errno == ELOOP;
}

bool HostSameFile(std::string_view first, std::string_view second) {
    struct stat a {};
    struct stat b {};
    return stat(std::string(first).c_str(), &a) == 0 && stat(std::string(second).c_str(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string HostReadFailure(std::string_view name) {
    errno = 0;
    const int fd = open(std::string(name).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::strerror(ErrnoOr(ENOENT));
    struct stat info {};
    std::string reason;
    if (fstat(fd, &info) != 0) {
        reason = std::strerror(ErrnoOr(EIO));
    } else if (S_ISDIR(info.st_mode)) {
        reason = std::strerror(EISDIR);
    } else if (!S_ISREG(info.st_mode)) {
        reason = "Not a regular file";
    } else {
        char byte = 0;
        errno = 0;
        if (read(fd, &byte, 1) < 0) reason = std::strerror(ErrnoOr(EIO));
    }
    close(fd);
    return reason;
}

// An output is a regular file (created or truncated) or a character device
// (the printer's, /dev/null, a terminal), written in place.  The open never
// waits: a FIFO without a reader would hold it for ever, so it fails
// (ENXIO) or, with a reader, is refused after it like every other kind of
// name (a FIFO, a socket, a block device), before anything is written.
int16_t HostCreate(HostFile& file, std::string_view name) {
    HostClose(file);
    errno = 0;
    const int fd =
        open(std::string(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return OpenFailureCode(name, ErrnoOr(EACCES));
    struct stat info {};
    if (fstat(fd, &info) != 0 || !(S_ISREG(info.st_mode) || S_ISCHR(info.st_mode))) {
        close(fd);
        return DOS_ACCESS_DENIED;
    }
    // Back to blocking writes, as stdio expects.
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return Adopt(file, fd, true);
}

std::string HostWriteFailure(std::string_view name) {
    struct stat info {};
    if (stat(std::string(name).c_str(), &info) != 0) return "";
    if (S_ISFIFO(info.st_mode)) return "a FIFO, not a file qz writes to";
    if (S_ISDIR(info.st_mode)) return std::strerror(EISDIR);
    if (!S_ISREG(info.st_mode) && !S_ISCHR(info.st_mode)) return "not a regular file or a character device";
    return "";
}

int16_t HostWrite(HostFile& file, std::string_view bytes) {
    if (file.handle == nullptr) return IO_FILE_NOT_OPEN;
    if (!file.writing) return IO_NOT_OPEN_FOR_OUTPUT;
    if (bytes.empty()) return IO_OK;
    errno = 0;
    const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), file.handle);
    if (written == bytes.size()) return IO_OK;
    std::clearerr(file.handle);
    // Kept, so that a replacement with a failed write is never committed.
    file.hostError = ErrnoOr(ENOSPC);
    return CodeFromErrno(file.hostError, HostOperation::Write);
}

int16_t HostClose(HostFile& file) {
    if (file.handle == nullptr) return IO_OK;
    const HostOperation direction = file.writing ? HostOperation::Write : HostOperation::Read;
    // A flush of every stream elsewhere in the program (fflush(nullptr))
    // may have met the failure already; stdio then keeps only the error flag.
    const bool failedBefore = std::ferror(file.handle) != 0;
    errno = 0;
    const int flushed = file.writing ? std::fflush(file.handle) : 0;
    const int flushError = errno;
    errno = 0;
    const int closed = std::fclose(file.handle);
    const int closeError = errno;
    file = HostFile{};
    if (flushed != 0) return CodeFromErrno(flushError != 0 ? flushError : ENOSPC, direction);
    if (failedBefore) return CodeFromErrno(direction == HostOperation::Write ? ENOSPC : EIO, direction);
    if (closed != 0) return CodeFromErrno(closeError != 0 ? closeError : EIO, direction);
    return IO_OK;
}

int16_t HostRead(HostFile& file, char* buffer, std::size_t size, std::size_t& count) {
    count = 0;
    if (file.handle == nullptr) return IO_FILE_NOT_OPEN;
    if (file.writing) return IO_NOT_OPEN_FOR_INPUT;
    errno = 0;
    count = std::fread(buffer, 1, size, file.handle);
    if (count == size || std::ferror(file.handle) == 0) return IO_OK;
    std::clearerr(file.handle);
    return CodeFromErrno(ErrnoOr(EIO), HostOperation::Read);
}

namespace {

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::string();
    return path.substr(0, slash + 1);
}

// The permission bits a new file gets from the user's mask.
mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

int16_t HostCreateNew(HostFile& file, std::string_view name) {
    HostClose(file);
    const std::string path(name);
    errno = 0;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = ErrnoOr(EACCES);
        return error == EEXIST ? DOS_ACCESS_DENIED : OpenFailureCode(name, error);
    }
    return Adopt(file, fd, true);
}

namespace {

// The whole of a regular file, for putting it back; 0, or the errno of the
// failure.
int ReadWholeFile(const std::string& path, std::string& bytes) {
    errno = 0;
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return ErrnoOr(EACCES);
    bytes.clear();
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            const int error = got < 0 ? ErrnoOr(EIO) : 0;
            close(fd);
            return error;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

// Puts the old bytes of a file written in place back, as well as the disc
// lets it (the failure that led here may be a full disc: the old bytes took
// that room before, so they fit again unless another writer took it).
void RestoreInPlace(const std::string& path, const std::string& oldBytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    if (HostWriteAll(fd, oldBytes.data(), oldBytes.size())) fsync(fd);
    close(fd);
}

// The in-place road: the old bytes first, then the file truncated and open.
int16_t CreateInPlace(HostFile& file, const std::string& target) {
    std::string oldBytes;
    const int error = ReadWholeFile(target, oldBytes);
    if (error != 0) {
        file.hostError = error;
        return CodeFromErrno(error, HostOperation::Open);
    }
    errno = 0;
    const int fd = open(target.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        file.hostError = ErrnoOr(EACCES);
        return OpenFailureCode(target, file.hostError);
    }
    const int16_t code = Adopt(file, fd, true);
    if (code != IO_OK) {
        RestoreInPlace(target, oldBytes);
        return code;
    }
    file.inPlace = true;
    file.replacedPath = target;
    file.oldBytes = std::move(oldBytes);
    return IO_OK;
}

// A temporary file that is given up: gone, and no longer one for the
// program's ending to remove.
void RemoveTemporary(const std::string& temporary) {
    unlink(temporary.c_str());
    TerminalEndingRemoves("");
}

// The directory refuses a new file (its permission, not the disc's room):
// then the file may still be written in place.
bool DirectoryRefused(int error) { return error == EACCES || error == EPERM; }

}  // namespace

int16_t HostCreateReplacement(HostFile& file, std::string_view name) {
    HostClose(file);
    file = HostFile{};
    std::string target(name);
    // A link to a file saves through to that file; realpath fails on a
    // dangling link, which the rename then replaces itself.
    struct stat linkInfo {};
    if (lstat(target.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(target.c_str(), resolved) != nullptr) target = resolved;
    }
    struct stat oldInfo {};
    const bool replacing = stat(target.c_str(), &oldInfo) == 0;
    // Only a regular file is replaced: a device (the printer's, /dev/null)
    // is written as it is, and every other kind is refused by HostCreate.
    if (replacing && !S_ISREG(oldInfo.st_mode)) return HostCreate(file, target);
    // The rename needs only the directory's permission, so a file that its
    // owner made read-only would be replaced all the same; it is refused as
    // opening it for writing would be.
    errno = 0;
    if (replacing && access(target.c_str(), W_OK) != 0) {
        file.hostError = ErrnoOr(EACCES);
        return CodeFromErrno(file.hostError, HostOperation::Open);
    }
    std::string temporary = DirectoryOf(target) + ".qz-save-XXXXXX";
    errno = 0;
    // A signal that ends the program removes the file from its first moment.
    TerminalHoldEnding();
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd >= 0) TerminalEndingRemoves(temporary);
    TerminalAllowEnding();
    if (fd < 0) {
        const int error = ErrnoOr(EACCES);
        if (replacing && DirectoryRefused(error)) return CreateInPlace(file, target);
        file.hostError = error;
        return OpenFailureCode(target, error);
    }
    const mode_t mode = replacing ? static_cast<mode_t>(oldInfo.st_mode & 07777) : NewFileMode();
    // The old owner and group too, where the saver may give them (root
    // saving another user's file); before the mode, since a change of owner
    // clears the set-id bits.  Where it may not, the file is the saver's, as
    // a new one would be.
    if (replacing && fchown(fd, oldInfo.st_uid, oldInfo.st_gid) != 0) errno = 0;
    if (fchmod(fd, mode) != 0) {
        const int error = ErrnoOr(EPERM);
        close(fd);
        RemoveTemporary(temporary);
        file.hostError = error;
        return CodeFromErrno(error, HostOperation::Open);
    }
    const int16_t code = Adopt(file, fd, true);
    if (code != IO_OK) {
        RemoveTemporary(temporary);
        return code;
    }
    file.temporaryPath = temporary;
    file.replacedPath = target;
    return IO_OK;
}

int16_t HostCommitReplacement(HostFile& file) {
    if (file.handle == nullptr) return IO_FILE_NOT_OPEN;
    if (file.temporaryPath.empty() && !file.inPlace) {
        // A device, written in place: what its flush met is the reason.
        errno = 0;
        const int flushError = std::fflush(file.handle) != 0 ? ErrnoOr(EIO) : 0;
        const int16_t code = HostClose(file);
        file.hostError = code == IO_OK ? 0 : (flushError != 0 ? flushError : EIO);
        return code;
    }
    const std::string temporary = file.temporaryPath;
    const std::string target = file.replacedPath;
    const bool inPlace = file.inPlace;
    const std::string oldBytes = std::move(file.oldBytes);
    int16_t code = IO_OK;
    int error = file.hostError;
    errno = 0;
    if (error != 0) {
        code = CodeFromErrno(error, HostOperation::Write);
    } else if (std::fflush(file.handle) != 0 || std::ferror(file.handle) != 0) {
        error = ErrnoOr(ENOSPC);
        code = CodeFromErrno(error, HostOperation::Write);
    } else if (fsync(fileno(file.handle)) != 0 && errno != EINVAL) {
        error = ErrnoOr(EIO);
        code = CodeFromErrno(error, HostOperation::Write);
    }
    errno = 0;
    const int16_t closed = HostClose(file);
    if (code == IO_OK && closed != IO_OK) {
        code = closed;
        error = ErrnoOr(EIO);
    }
    if (!inPlace && code == IO_OK && std::rename(temporary.c_str(), target.c_str()) != 0) {
        error = ErrnoOr(EACCES);
        code = CodeFromErrno(error, HostOperation::Open);
    }
    if (code != IO_OK) {
        if (inPlace) {
            RestoreInPlace(target, oldBytes);
        } else {
            unlink(temporary.c_str());
        }
    }
    if (!inPlace) TerminalEndingRemoves("");
    file.hostError = error;
    return code;
}

void HostAbandonReplacement(HostFile& file) {
    const std::string temporary = file.temporaryPath;
    const bool inPlace = file.inPlace;
    const std::string target = file.replacedPath;
    const std::string oldBytes = std::move(file.oldBytes);
    HostClose(file);
    if (inPlace) RestoreInPlace(target, oldBytes);
    if (!temporary.empty()) RemoveTemporary(temporary);
}

bool HostReplaceFile(std::string_view name, std::string_view bytes, std::string& reason) {
    reason = HostWriteFailure(name);
    if (!reason.empty()) return false;
    HostFile file;
    const auto failed = [&](int error) {
        reason = std::strerror(error != 0 ? error : EIO);
        return false;
    };
    if (HostCreateReplacement(file, name) != IO_OK) return failed(file.hostError);
    if (HostWrite(file, bytes) != IO_OK) {
        const int error = file.hostError;
        HostAbandonReplacement(file);
        return failed(error);
    }
    if (HostCommitReplacement(file) != IO_OK) return failed(file.hostError);
    return true;
}

bool HostWriteAll(int fd, const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t done = write(fd, bytes, length);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        bytes += done;
        length -= static_cast<std::size_t>(done);
    }
    return true;
}

void HostClosedPipesFailWrites() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}
