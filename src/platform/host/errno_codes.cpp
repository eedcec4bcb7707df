// errno to DOS and I/O codes.  The host says ENOENT for a missing file and
// for a missing directory alike: a search only ever opens a directory, so
// there it is the path that is missing (the files tell the two apart
// themselves, see host_files.cpp).
#include "platform/host/errno_codes.h"

#include <cerrno>

#include "platform/host/result_codes.h"

int16_t CodeFromErrno(int error, HostOperation operation) {
    switch (error) {
        case ENOENT: return operation == HostOperation::Search ? DOS_PATH_NOT_FOUND : DOS_FILE_NOT_FOUND;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP: return DOS_PATH_NOT_FOUND;
        case EMFILE:
        case ENFILE: return DOS_TOO_MANY_FILES;
        case ENOMEM: return DOS_NOT_ENOUGH_MEMORY;
        default: break;
    }
    // Whatever else refuses a directory denies access to it.
    if (operation == HostOperation::Search) return DOS_ACCESS_DENIED;
    switch (error) {
        case EACCES:
        case EPERM:
        case EISDIR:
        case ETXTBSY: return DOS_ACCESS_DENIED;
        case EROFS: return IO_WRITE_PROTECTED;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return IO_DISK_WRITE_ERROR;
        default: break;
    }
    switch (operation) {
        case HostOperation::Read: return IO_DISK_READ_ERROR;
        case HostOperation::Write: return IO_DISK_WRITE_ERROR;
        case HostOperation::Search:
        case HostOperation::Open: break;
    }
    return error == EIO ? IO_DISK_READ_ERROR : DOS_ACCESS_DENIED;
}
