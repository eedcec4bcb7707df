// libFuzzer target for the circuit file reader and the file names of the
// dialogs, run in a scratch directory of its own.
//
// The first byte chooses what the rest is:
//   0: the content of a circuit file.  It is read; the text must keep within
//      its limits and the reader's report must match it; saved and read
//      again it must come back unchanged and with nothing reported.
//   1: a name.  As a host name shown on the screen and back, as a name typed
//      on the screen and back, with the default extension, as the name the
//      field gives back, and looked up as a typed name in the directory.
//   2: keys typed at the load dialog, then (after an Enter that ends the
//      first half) at the save dialog.  A loaded name names a file (case
//      aside, as the dialogs match names); a saved file reads back as the
//      text saved.  "/" is taken out of the keys, so
//      that no name reaches beyond the scratch directory.
// Any crash, sanitizer report or broken promise aborts.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

#include "circuit/circuit_text.h"
#include "files/circuit_dialogs.h"
#include "files/circuit_file.h"
#include "files/name_field.h"
#include "platform/console/screen.h"
#include "platform/host/directory_search.h"
#include "platform/host/names.h"

namespace {

// The records are large; they live for the whole run, as in the program.
Console console;
CircuitText text;
CircuitText again;

std::filesystem::path scratch;

// The files every run starts with: a circuit, the same name in lower case,
// a name beyond ASCII, one with a blank, a dangling link, a directory that
// carries the extension and a file in a subdirectory.
const char* const DIVIDER = "R1 1 2 1k\r\nR2 2 0 1k\r\n";

void Check(bool promise, const char* what) {
    if (!promise) {
        std::fprintf(stderr, "files_fuzzer: broken promise: %s\n", what);
        std::abort();
    }
}

void WriteFile(const std::string& name, std::string_view bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

const std::set<std::string> BASE_NAMES = {"A.CKT",   "a.ckt", "\xc3\xa9t\xc3\xa9.CKT", "TWO WORDS.CKT", "DANGLE.CKT",
                                          "DIR.CKT", "sub"};

// Puts the scratch directory back as every run finds it.
void ResetScratch() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(".", ignored)) {
        if (BASE_NAMES.count(entry.path().filename().string()) == 0) std::filesystem::remove_all(entry, ignored);
    }
    WriteFile("A.CKT", DIVIDER);
    WriteFile("a.ckt", "C1 1 0 1n\r\n");
    WriteFile("\xc3\xa9t\xc3\xa9.CKT", "L1 1 0 1m\r\n");
    WriteFile("TWO WORDS.CKT", std::string(200, 'x') + "\r\n\tR1 1 0 1\r\n");
    std::filesystem::create_directory("DIR.CKT", ignored);
    std::filesystem::create_directory("sub", ignored);
    WriteFile("sub/C.CKT", DIVIDER);
    if (!std::filesystem::is_symlink("DANGLE.CKT", ignored)) {
        std::filesystem::create_symlink("nowhere", "DANGLE.CKT", ignored);
    }
}

void RemoveScratch() {
    std::error_code ignored;
    std::filesystem::current_path("/", ignored);
    std::filesystem::remove_all(scratch, ignored);
}

bool SameText(const CircuitText& a, const CircuitText& b) {
    if (a.lineCount != b.lineCount) return false;
    for (int16_t i = 1; i <= a.lineCount; ++i) {
        if (TextView(a.lines[i]) != TextView(b.lines[i])) return false;
    }
    return true;
}

void CheckTextInLimits(const CircuitText& circuit) {
    Check(circuit.lineCount >= 0 && circuit.lineCount <= MAX_LINES, "at most 100 lines");
    for (int16_t i = 1; i <= circuit.lineCount; ++i) {
        const std::string_view line = TextView(circuit.lines[i]);
        Check(line.size() <= static_cast<std::size_t>(MAX_LINE_LENGTH), "at most 79 characters a line");
        Check(line.find_first_of("\t\r\n\x1a") == std::string_view::npos, "no tab, line end or Ctrl-Z in a line");
    }
}

void CheckReport(const CircuitText& circuit, const CircuitReadReport& report) {
    int16_t cut = 0;
    int16_t first = 0;
    for (int16_t i = 1; i <= MAX_LINES; ++i) {
        if (!report.lineCut[i]) continue;
        Check(i <= circuit.lineCount, "only lines read are cut");
        ++cut;
        if (first == 0) first = i;
    }
    Check(report.cutLineCount == cut, "the cut lines are counted");
    Check(report.firstCutLine == first, "the first cut line is named");
    Check(!report.moreThanMaxLines || circuit.lineCount == MAX_LINES, "more than 100 lines only after 100");
}

bool NothingReported(const CircuitReadReport& report) {
    return !report.moreThanMaxLines && report.cutLineCount == 0 && report.firstCutLine == 0;
}

// Saved and read again, the text must come back whole and nothing be cut.
void CheckSavedText(const std::string& name, const CircuitText& saved) {
    CircuitReadReport report;
    Check(!FileFailed(LoadCircuitFile(name, again, report)), "a saved file reads");
    Check(SameText(saved, again), "a saved text reads back unchanged");
    Check(NothingReported(report), "nothing of a saved text is cut");
}

void FuzzFileReader(std::string_view content) {
    WriteFile("IN.CKT", content);
    CircuitReadReport report;
    Check(!FileFailed(LoadCircuitFile("IN.CKT", text, report)), "a readable file reads");
    CheckTextInLimits(text);
    CheckReport(text, report);
    Check(!FileFailed(WriteCircuitFile("OUT.CKT", text)), "the text saves");
    CheckSavedText("OUT.CKT", text);
}

std::string LastPart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool SameFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y && !(x < 0x80 && y < 0x80 && std::tolower(x) == std::tolower(y))) return false;
    }
    return true;
}

void FuzzName(std::string_view name) {
    // A host name shown on the screen: one cell a character, and a name
    // said to be shown exactly must name the same file when typed back.
    bool exact = false;
    const std::string shown = HostNameToScreen(name, exact);
    Check(shown.size() <= name.size(), "no more cells than bytes");
    if (exact) Check(HostNameFromScreen(shown) == name, "a name shown exactly types back as itself");

    // A name typed on the screen (code page 437) reaches the host and is
    // shown again as typed.
    if (name.find('\0') == std::string_view::npos) {
        const std::string host = HostNameFromScreen(name);
        bool typedExact = false;
        Check(HostNameToScreen(host, typedExact) == name && typedExact, "a typed name shows as typed");
    }

    std::string withExtension(name);
    AppendDefaultExtension(withExtension, CIRCUIT_EXTENSION);
    Check(withExtension.starts_with(name), "the extension only appends");
    std::string twice = withExtension;
    AppendDefaultExtension(twice, CIRCUIT_EXTENSION);
    Check(twice == withExtension, "the extension is appended once");

    // The field gives back the offered host name while its shown text is
    // unchanged (perhaps with the extension), however the screen shows it.
    NameField field;
    field.offeredHost = std::string(name);
    field.offeredShown = shown;
    field.shown = shown + ".CKT";
    if (!name.empty()) Check(HostName(field) == std::string(name) + ".CKT", "the offered name is used as it was");

    // Looked up as a typed name: the file found is a regular file whose
    // name is the one typed, case aside.  Kept inside the scratch directory.
    std::string typed(name);
    for (char& c : typed) {
        if (c == '/') c = '_';
    }
    if (!typed.empty() && (static_cast<unsigned char>(typed[0]) & 1) != 0) typed = "sub/" + typed;
    std::string path;
    if (HostFindFile(typed, path) == DOS_OK) {
        struct stat info {};
        Check(stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode), "the file found is a file");
        Check(SameFolded(LastPart(path), LastPart(typed)), "the file found has the name typed");
    }
}

// Keys as the memory console takes them: a zero byte is the lead of an
// extended key whose scan code follows.
std::size_t FeedKeys(std::string_view keys) {
    std::size_t fed = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const auto ch = static_cast<uint8_t>(keys[i]);
        if (ch == '/') continue;
        if (ch == 0 && i + 1 < keys.size()) {
            ConsoleFeedKey(console, RawKey{0, static_cast<uint8_t>(keys[++i])});
        } else {
            ConsoleFeedKey(console, RawKey{ch, 0});
        }
        ++fed;
    }
    return fed;
}

void FuzzDialogs(std::string_view keys) {
    const std::size_t split = keys.find('\r');
    const std::string_view loadKeys = keys.substr(0, split == std::string_view::npos ? keys.size() : split + 1);
    const std::string_view saveKeys = keys.substr(loadKeys.size());

    ConsoleInitMemory(console);
    FeedKeys(loadKeys);
    std::string fileName;
    ClearCircuitText(text);
    const DialogOutcome loaded = LoadCircuitDialog(console, fileName, text);
    CheckTextInLimits(text);
    Check(loaded != DialogOutcome::ReadFailed || fileName.empty(), "a failed read empties the name");
    if (loaded == DialogOutcome::Done) {
        std::string path;
        Check(HostFindFile(fileName, path) == DOS_OK, "a loaded name names a file");
    }

    ConsoleInitMemory(console);
    FeedKeys(saveKeys);
    const std::string before = fileName;
    if (SaveCircuitDialog(console, fileName, text) == DialogOutcome::Done) {
        // Names are matched without regard to case, as the dialogs do.
        std::string path;
        Check(HostFindFile(fileName, path) == DOS_OK, "a save names its file");
        CheckSavedText(path, text);
    } else {
        Check(fileName == before, "a save left with Escape keeps the name");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // In memory where there is a tmpfs: every save syncs its file to the disc.
    std::error_code ignored;
    const std::filesystem::path base = access("/dev/shm", W_OK) == 0 ? std::filesystem::path("/dev/shm")
                                                                     : std::filesystem::temp_directory_path(ignored);
    std::string pattern = (base / "qz-files-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    scratch = pattern;
    std::filesystem::current_path(scratch);
    std::atexit(RemoveScratch);
    ResetScratch();
    ConsoleInitMemory(console);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    ConsoleInitMemory(console);
    switch (data[0] % 3) {
        case 0: FuzzFileReader(rest); break;
        case 1: FuzzName(rest.substr(0, 300)); break;
        default:
            FuzzDialogs(rest);
            ResetScratch();
            break;
    }
    return 0;
}
