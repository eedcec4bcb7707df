// The program's standard output text stream: the console, a list file, or
// the printer (printer.h).
//
// The I/O result is sticky like a DOS text stream's: once a write fails, later
// writes do nothing until the result is cleared, so a listing finds out
// about a failure when it next asks, and nothing meant for the printer or
// the file is ever diverted to the screen.
#include "platform/host/output_stream.h"

namespace {

void KeepResult(OutputStream& stream, int16_t code) {
    // The first failure is kept and later ones are dropped: after IO_DEVICE_WRITE_FAULT, an
    // IO_FILE_NOT_OPEN changes nothing. Passing IO_OK never clears an earlier failure;
    // StreamClearIoResult does that.
    if (code != IO_OK && stream.ioResult == IO_OK) stream.ioResult = code;
}

// Closes whatever the stream now writes to and returns the result without recording it, so each
// caller decides whether a failure counts. The target itself stays as it was.
int16_t CloseTarget(OutputStream& stream) {
    switch (stream.target) {
        case StreamTarget::ListFile: return HostClose(stream.file);
        case StreamTarget::Printer:
            if (!PrinterIsOpen(stream.printer)) return IO_OK;
            return PrinterStop(stream.printer);
        case StreamTarget::Console: break;
    }
    return IO_OK;
}

void KeepPrinterProgress(OutputStream& stream, PrinterProgress progress) {
    if (progress == PrinterProgress::Failed) KeepResult(stream, IO_DEVICE_WRITE_FAULT);
}

// Both callers deal with the console first, so a target other than ListFile here means the
// printer.
void WriteBytes(OutputStream& stream, std::string_view bytes) {
    if (stream.target == StreamTarget::ListFile) {
        KeepResult(stream, HostWrite(stream.file, bytes));
        return;
    }
    if (stream.printer.inputFd < 0) {
        KeepResult(stream, IO_FILE_NOT_OPEN);
        return;
    }
    KeepPrinterProgress(stream, PrinterWrite(stream.printer, bytes));
}

bool OnPrinter(const OutputStream& stream) { return stream.target == StreamTarget::Printer; }

}  // namespace

void StreamInit(OutputStream& stream) { stream = OutputStream{}; }

int16_t StreamIoResult(const OutputStream& stream) { return stream.ioResult; }

void StreamClearIoResult(OutputStream& stream) { stream.ioResult = IO_OK; }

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
    // The result of closing the old target is dropped here; a caller that needs it calls
    // StreamClose first. The close must precede the reset of stream.file below, which forgets the
    // handle.
    CloseTarget(stream);
    stream.target = StreamTarget::ListFile;
    // Only the name is noted; the file is opened by StreamRewrite or StreamRewriteNew.
    stream.assignedName = std::string(name);
    stream.file = HostFile{};
}

void StreamRewrite(OutputStream& stream) {
    if (stream.target != StreamTarget::ListFile) {
        KeepResult(stream, IO_FILE_NOT_ASSIGNED);
        return;
    }
    KeepResult(stream, HostCreate(stream.file, stream.assignedName));
}

void StreamRewriteNew(OutputStream& stream) {
    if (stream.target != StreamTarget::ListFile) {
        KeepResult(stream, IO_FILE_NOT_ASSIGNED);
        return;
    }
    KeepResult(stream, HostCreateNew(stream.file, stream.assignedName));
}

void StreamOpenPrinter(OutputStream& stream) {
    CloseTarget(stream);
    // The target changes even if the printer fails to start. The recorded failure then makes
    // StreamWrite return early, so the text does not fall back to the console.
    stream.target = StreamTarget::Printer;
    if (!PrinterStart(stream.printer)) KeepResult(stream, IO_DRIVE_NOT_READY);
}

bool StreamWaiting(const OutputStream& stream) { return OnPrinter(stream) && PrinterWaiting(stream.printer); }

void StreamWaitStep(OutputStream& stream) {
    if (OnPrinter(stream)) KeepPrinterProgress(stream, PrinterWaitStep(stream.printer));
}

void StreamGiveUpWaiting(OutputStream& stream) {
    if (!OnPrinter(stream)) return;
    // Text still unsent is lost by giving up, so it counts as a write fault; with nothing unsent
    // the result stays as it was.
    if (!stream.printer.unsent.empty()) KeepResult(stream, IO_DEVICE_WRITE_FAULT);
    PrinterGiveUp(stream.printer);
}

void StreamBeginClose(OutputStream& stream) {
    if (OnPrinter(stream)) PrinterCloseInput(stream.printer);
}

// The target is kept after the close, so output returns to the screen only through
// StreamAssignConsole.
void StreamClose(OutputStream& stream) { KeepResult(stream, CloseTarget(stream)); }

// An earlier failure outlives the switch: ioResult is not reset, and console writes are skipped
// too until StreamClearIoResult.
void StreamAssignConsole(OutputStream& stream) {
    CloseTarget(stream);
    stream.target = StreamTarget::Console;
    stream.assignedName.clear();
    stream.file = HostFile{};
    stream.printer.pid = -1;
    // A negative inputFd is what WriteBytes takes as a printer that is not open.
    stream.printer.inputFd = -1;
}
