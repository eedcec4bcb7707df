// The one errno map: a directory search speaks only DOS codes, where the
// files also give the I/O codes of the disc.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/host/errno_codes.h"
#include "platform/host/result_codes.h"

namespace {

// The same errno is listed under several operations because the code depends on the pair: EIO
// gives DOS_ACCESS_DENIED for Search, IO_DISK_READ_ERROR for Open and IO_DISK_WRITE_ERROR for
// Write.
TEST(ErrnoCodes, SearchGivesDosCodesAndFilesTheDiscsToo) {
    const struct {
        int error;
        // ENOENT shows why this is needed: a Search reports the path as not found, an Open the
        // file.
        HostOperation operation;
        // An Open does not always fail as a read: EFBIG there expects IO_DISK_WRITE_ERROR.
        int16_t code;
    } cases[] = {
        {ENOENT, HostOperation::Search, DOS_PATH_NOT_FOUND},  {ENOENT, HostOperation::Open, DOS_FILE_NOT_FOUND},
        {ENOTDIR, HostOperation::Open, DOS_PATH_NOT_FOUND},   {EMFILE, HostOperation::Search, DOS_TOO_MANY_FILES},
        {ENOMEM, HostOperation::Read, DOS_NOT_ENOUGH_MEMORY}, {EACCES, HostOperation::Search, DOS_ACCESS_DENIED},
        {EIO, HostOperation::Search, DOS_ACCESS_DENIED},      {EROFS, HostOperation::Search, DOS_ACCESS_DENIED},
        {EISDIR, HostOperation::Open, DOS_ACCESS_DENIED},     {EROFS, HostOperation::Open, IO_WRITE_PROTECTED},
        {ENOSPC, HostOperation::Write, IO_DISK_WRITE_ERROR},  {EFBIG, HostOperation::Open, IO_DISK_WRITE_ERROR},
        {EIO, HostOperation::Open, IO_DISK_READ_ERROR},       {EBADF, HostOperation::Open, DOS_ACCESS_DENIED},
        {EBADF, HostOperation::Read, IO_DISK_READ_ERROR},     {EIO, HostOperation::Write, IO_DISK_WRITE_ERROR},
    };
    for (const auto& c : cases) {
        // A mismatch does not end the loop, so one run reports every wrong pair; the rows have no
        // label, so errno and operation number identify them.
        EXPECT_EQ(CodeFromErrno(c.error, c.operation), c.code)
            << "errno " << c.error << ", operation " << static_cast<int>(c.operation);
    }
}

}  // namespace
