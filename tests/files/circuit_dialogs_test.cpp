// The load and save dialogs on the in-memory console: what they read and
// write, the name they leave in fileName, the key, their messages (from the
// console's record), and the prompt row as it stands at the end.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "files/circuit_dialogs.h"
#include "files/circuit_file.h"
#include "files/expected_files.h"
#include "files/name_field.h"
#include "platform/console/recorded_messages.h"
#include "platform/host/scratch_directory.h"

namespace {

// Twenty-five characters long. The dialogs draw it from offset 8 of row 9, so expected rows are
// built as this text plus whatever the name field should show behind it.
const std::string PROMPT = "Please Enter File Name : ";
// Enter leaves the name in the field with its extension appended, so it takes as many backspaces
// as the completed name has characters: seven for "OLD.CKT". "GONE.CKT" has eight, which is why
// that case adds one more "\b".
const std::string BACK7(7, '\b');

// The last character of a name chooses what is created: '/' a directory, '@' a symbolic link, '|'
// a FIFO, otherwise a plain file holding the bytes. The '@' and '|' are cut off before the path is
// built. Names must not be empty, since back() is taken unconditionally.
void Populate(const ScratchDirectory& scratch, const Files& files) {
    for (const auto& [name, bytes] : files) {
        if (name.back() == '/') {
            scratch.MakeDirectory(name);
        } else if (name.back() == '@') {  // a link to the path given as the bytes
            std::filesystem::create_symlink(bytes, scratch.Path(name.substr(0, name.size() - 1)));
        } else if (name.back() == '|') {  // a FIFO
            // ASSERT_EQ returns from this function alone, so after a failed mkfifo the remaining
            // entries are not created but the calling test still goes on.
            ASSERT_EQ(mkfifo(scratch.Path(name.substr(0, name.size() - 1)).c_str(), 0600), 0);
        } else {
            scratch.Write(name, bytes);
        }
    }
}

// A dialog's start: the scratch directory with `files` as the current
// directory, the console with `keys` to read, and an empty circuit.
void OpenDialogOn(ScratchDirectory& scratch, const Files& files, Console& console, const std::string& keys,
                  CircuitText& text) {
    // The entries are created through the scratch directory's own paths, so this works before
    // Enter makes it current; the dialogs then find them by bare names such as "filter".
    Populate(scratch, files);
    scratch.Enter();
    ConsoleInitMemory(console);
    ConsoleFeedText(console, keys);
    // A test that wants a circuit in memory must fill it in after this call, as the text comes
    // back empty.
    ClearCircuitText(text);
}

// A screen row has 80 columns and the prompt starts at offset 8, which leaves 72. Comparing the
// padded text with the whole rest of the row also catches characters left over from a longer name
// or a question that should have been wiped.
std::string Padded(std::string text) {
    text.resize(72, ' ');
    return text;
}

// Lines are numbered from 1, so entry 0 is skipped, and reading stops at lineCount. Old characters
// beyond the count stay out of the result; Bytes is the one to use when they matter.
std::vector<std::string> Lines(const CircuitText& text) {
    std::vector<std::string> lines;
    for (int16_t i = 1; i <= text.lineCount; ++i) lines.emplace_back(TextView(text.lines[static_cast<std::size_t>(i)]));
    return lines;
}

// Makes `count` lines ending in CR LF, filled up with 'x' to at least `width` characters without
// the line end. The maximum keeps a small width from cutting the text: width 0 gives plain "R1 1 0
// 1k", width 120 gives that and 111 times 'x'.
std::string Numbered(int count, std::size_t width) {
    std::string bytes;
    for (int i = 1; i <= count; ++i) {
        std::string line = "R" + std::to_string(i) + " 1 0 1k";
        line.resize(std::max(line.size(), width), 'x');
        bytes += line + "\r\n";
    }
    return bytes;
}

TEST(CircuitDialogs, LoadReadsTheNamedFileOrLeavesAllAsItWas) {
    // A field left out of a case is empty and is still checked: no `errors` means that no message
    // may appear, and no `fileNameAfter` means that the name must have been emptied.
    struct LoadCase {
        const char* label{};
        Files files{};
        std::string keys{};
        DialogOutcome outcome{};
        std::string fileNameAfter{};
        // Left empty by the case of 150 lines, which is checked by its count of 100 and its first
        // line instead of by a list.
        std::vector<std::string> lines{};
        std::string errors{};
        std::string promptRow{};
    };
    // The key that dismisses an error is not used up; the name field reads it next. So in
    // "GONE\r\x1b" the one Escape both dismisses the message and leaves the dialog, and the first
    // of the eight backspaces after "GONE\r" already deletes. In the case of long lines, 9
    // characters of text and 70 times 'x' make the 79 that remain of 120. In the last case the key
    // and the prompt row hold the code page 437 byte 0x82 for é, while the file name is UTF-8.
    const LoadCase cases[] = {
        {.label = "name without extension",
         .files = {{"filter.ckt", "R1 1 0 1k\r\nC1 1 0 1u\n"}},
         .keys = "filter\r",
         .outcome = DialogOutcome::Done,
         .fileNameAfter = "filter.CKT",
         .lines = {"R1 1 0 1k", "C1 1 0 1u"},
         .promptRow = PROMPT + "filter.CKT"},
        {.label = "Escape keeps everything",
         .files = {{"A.CKT", "A\r\n"}},
         .keys = "A\x1b",
         .outcome = DialogOutcome::GaveUp,
         .fileNameAfter = "OLD.CKT",
         .lines = {"OLD"},
         .promptRow = PROMPT + "A"},
        {.label = "missing file, then Escape",
         .keys = "GONE\r\x1b",
         .outcome = DialogOutcome::GaveUp,
         .fileNameAfter = "OLD.CKT",
         .lines = {"OLD"},
         .errors = "File Load Failed: No more files \n",
         .promptRow = PROMPT + "GONE.CKT"},
        {.label = "missing file, then another",
         .files = {{"B.CKT", "B\r\n"}},
         .keys = "GONE\r" + BACK7 + "\bB\r",
         .outcome = DialogOutcome::Done,
         .fileNameAfter = "B.CKT",
         .lines = {"B"},
         .errors = "File Load Failed: No more files \n",
         .promptRow = PROMPT + "B.CKT"},
        {.label = "a star is no pattern",
         .files = {{"A.CKT", "A\r\n"}},
         .keys = "*\r\x1b",
         .outcome = DialogOutcome::GaveUp,
         .fileNameAfter = "OLD.CKT",
         .lines = {"OLD"},
         .errors = "File Load Failed: No more files \n",
         .promptRow = PROMPT + "*.CKT"},
        {.label = "missing directory",
         .keys = "no/A\r\x1b",
         .outcome = DialogOutcome::GaveUp,
         .fileNameAfter = "OLD.CKT",
         .lines = {"OLD"},
         .errors = "File Load Failed: Path not found \n",
         .promptRow = PROMPT + "no/A.CKT"},
        {.label = "more than 100 lines",
         .files = {{"BIG.CKT", Numbered(150, 0)}},
         .keys = "BIG\r",
         .outcome = DialogOutcome::Done,
         .fileNameAfter = "BIG.CKT",
         .errors = "Warning: File has more than 100 Lines; Saving it will Drop the Rest\n",
         .promptRow = PROMPT + "BIG.CKT"},
        {.label = "long lines",
         .files = {{"WIDE.CKT", Numbered(2, 120)}},
         .keys = "WIDE\r",
         .outcome = DialogOutcome::Done,
         .fileNameAfter = "WIDE.CKT",
         .lines = {Numbered(1, 79).substr(0, 79), "R2 1 0 1k" + std::string(70, 'x')},
         .errors = "Warning: Lines longer than 79 Characters were Cut\n",
         .promptRow = PROMPT + "WIDE.CKT"},
        // Reading this process's memory from address 0 fails: a file found
        // whose read fails leaves the circuit as it was and empties the name.
        {.label = "read fails",
         .files = {{"MEM.CKT@", "/proc/self/mem"}},
         .keys = "MEM\r",
         .outcome = DialogOutcome::ReadFailed,
         .lines = {"OLD"},
         .errors = "File Load Failed:  Disk read error\n",
         .promptRow = PROMPT + "MEM.CKT"},
        {.label = "a name in code page 437",
         .files = {{"café.CKT", "CAFE\r\n"}},
         .keys = "caf\x82\r",
         .outcome = DialogOutcome::Done,
         .fileNameAfter = "café.CKT",
         .lines = {"CAFE"},
         .promptRow = PROMPT + "caf\x82.CKT"},
    };
    for (const auto& c : cases) {
        ScratchDirectory scratch;
        Console console;
        CircuitText text;
        OpenDialogOn(scratch, c.files, console, c.keys, text);
        // Placed after OpenDialogOn, which clears the text. This old circuit, its name and cursor
        // column 3 are the marks by which a kept circuit is told from a loaded one.
        AssignText(text.lines[1], "OLD");
        text.lineCount = 1;
        text.cursorLine = 1;
        text.cursorColumn = 3;
        std::string fileName = "OLD.CKT";
        const DialogOutcome outcome = LoadCircuitDialog(console, fileName, text);
        EXPECT_EQ(outcome, c.outcome) << c.label;
        EXPECT_EQ(fileName, c.fileNameAfter) << c.label;
        if (c.lines.empty()) {
            EXPECT_EQ(text.lineCount, c.fileNameAfter.empty() ? 0 : 100) << c.label;
        } else {
            EXPECT_EQ(Lines(text), c.lines) << c.label;
        }
        // Done is the one outcome that replaces the circuit and sends the cursor back to column 1.
        // ReadFailed empties the name, yet the old line and column 3 must still be there.
        const bool replaced = outcome == DialogOutcome::Done;
        EXPECT_EQ(text.cursorColumn, replaced ? 1 : 3) << c.label;
        EXPECT_EQ(TextView(text.lines[1]), c.lines.empty() ? (c.fileNameAfter.empty() ? "" : "R1 1 0 1k") : c.lines[0])
            << c.label;
        EXPECT_EQ(RecordedErrors(console), c.errors) << c.label;
        // The title has 14 characters, so offset 33 centres it in 80 columns: (80 - 14) / 2 = 33.
        EXPECT_EQ(ConsoleRowText(console, 1).find("DISC FILE LOAD"), 33u) << c.label;
        EXPECT_EQ(ConsoleRowText(console, 11).substr(8, 25), "Current Directory *.CKT: ") << c.label;
        EXPECT_EQ(ConsoleRowText(console, 9).substr(8), Padded(c.promptRow)) << c.label;
        // The key that dismissed a message the dialog ended on stays for the menu.
        const bool endedOnMessage = c.errors.starts_with("Warning") || c.fileNameAfter.empty();
        // No case that ends on a message has keys left after its Enter, so the one key counted
        // there comes from the console's wait and not from c.keys. In the other cases the dialog
        // must have taken exactly the keys it was fed.
        EXPECT_EQ(console.keyCount, endedOnMessage ? 1 : 0) << c.label;
    }
}

// A circuit as the editor leaves it: a line past lineCount still holds its
// old characters, and the cursor is somewhere inside.
CircuitText TypedCircuit() {
    CircuitText text;
    ClearCircuitText(text);
    AssignText(text.lines[1], "R1 1 2 1k");
    AssignText(text.lines[2], "C1 2 0 1u  ");
    AssignText(text.lines[3], "");
    AssignText(text.lines[4], "STALE");
    text.lineCount = 3;
    text.cursorLine = 2;
    text.cursorColumn = 5;
    return text;
}

// Every byte of the text that counts: all lines' characters up to their
// length, the line count and the remembered cursor.
std::string Bytes(const CircuitText& text) {
    std::string bytes;
    for (const CircuitLine& line : text.lines) {
        bytes += std::to_string(line.length) + ":";
        bytes.append(TextView(line));
        bytes += "|";
    }
    return bytes + " count " + std::to_string(text.lineCount) + " cursor " + std::to_string(text.cursorLine) + "," +
           std::to_string(text.cursorColumn);
}

// The two ways into a load: Dialog types the name as keys into the load dialog, Named hands it
// straight to LoadNamedCircuit.
enum class Entry : uint8_t { Dialog, Named };

// Plain strings and numbers, so that a child process can send it through a pipe. It is filled by
// position in two places below, which makes the order of the fields part of its use.
struct LoadOutcome {
    std::string textBytes;
    std::string fileName;
    std::string errors;
    // Set by the Dialog way alone; a Named load leaves it 0.
    int key = 0;
    // Set by the Named way alone; for a dialog it stays false even when the load failed, and the
    // key and the message tell the result.
    bool failed = false;
};

// Puts the whole outcome into one string, so that a single comparison covers it and a mismatch
// prints both sides readably.
std::string Described(const LoadOutcome& o) {
    return "key " + std::to_string(o.key) + (o.failed ? " failed" : "") + " name [" + o.fileName + "] errors [" +
           o.errors + "] text " + o.textBytes;
}

// Runs one load over TypedCircuit and gathers what it left behind. `name` has no effect for
// Dialog, and `keys` are queued but not read for Named, so a caller may pass the same string for
// both.
LoadOutcome LoadTypedCircuit(Entry entry, const std::string& keys, const std::string& name) {
    Console console;
    ConsoleInitMemory(console);
    ConsoleFeedText(console, keys);
    CircuitText text = TypedCircuit();
    LoadOutcome outcome;
    // The dialog starts with a name unlike those typed, which shows whether a failure kept it or
    // emptied it. A Named load starts with the very name it is to open.
    outcome.fileName = entry == Entry::Dialog ? "TYPED.CKT" : name;
    if (entry == Entry::Dialog) {
        outcome.key = DialogKey(LoadCircuitDialog(console, outcome.fileName, text));
        outcome.errors = RecordedErrors(console);
    } else {
        // The message the command line's load shows.
        CircuitReadReport report;
        const FileResult loaded = LoadNamedCircuit(outcome.fileName, text, report);
        outcome.failed = FileFailed(loaded);
        // The recorded messages of the dialog end in a newline and the result's text does not;
        // adding it lets both ways share one expected string.
        if (outcome.failed) outcome.errors = loaded.text + "\n";
    }
    outcome.textBytes = Bytes(text);
    return outcome;
}

// The load in a child process under the user "nobody", since root opens
// every file whatever its permissions; the outcome comes back through a
// pipe.  False when the child could not become that user.
constexpr uid_t NOBODY = 65534;

bool LoadTypedCircuitAsOtherUser(Entry entry, const std::string& keys, const std::string& name, LoadOutcome& outcome) {
    // Permissions already bind a user other than root, so the load can run in this process.
    if (geteuid() != 0) {
        outcome = LoadTypedCircuit(entry, keys, name);
        return true;
    }
    int ends[2];
    if (pipe(ends) != 0) return false;
    // fork copies buffered output along with the rest of memory, and anything still waiting there
    // could be printed once by each process.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups or its group id. _exit leaves at once, without the exit handlers inherited from
        // the test program, and the child never returns into the test's loop.
        if (setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0) _exit(1);
        const LoadOutcome o = LoadTypedCircuit(entry, keys, name);
        // The same order as the fields of LoadOutcome; the parent puts them back by position.
        const std::string fields[] = {o.textBytes, o.fileName, o.errors, std::to_string(o.key), o.failed ? "1" : "0"};
        for (const std::string& field : fields) {
            // The size goes first because messages contain newlines themselves, so no separator
            // could mark the end of a field. An empty name is sent as "0\n", a set flag as "1\n1".
            const std::string record = std::to_string(field.size()) + "\n" + field;
            // A short write counts as failure too; the exit status then makes the parent discard
            // whatever did arrive.
            if (write(ends[1], record.data(), record.size()) != static_cast<ssize_t>(record.size())) _exit(1);
        }
        _exit(0);
    }
    // While the parent holds its own copy of the write end, read would not report the end of the
    // data after the child exits, and the loop below would hang.
    close(ends[1]);
    std::string received;
    char buffer[4096];
    // The pipe is emptied before waiting for the child: a child blocked on a full pipe could not
    // exit, and the two would wait for each other.
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) {
        received.append(buffer, static_cast<std::size_t>(n));
    }
    close(ends[0]);
    int status = 0;
    // A failed fork is tested first, because waitpid with -1 would wait for whichever child there
    // is. After a failed fork the loop above ends at once, since no write end is open.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return false;
    }
    std::vector<std::string> fields;
    // Takes one record per turn. For "0\n1\n1" the first newline is at 1 and the size is 0, giving
    // an empty field and the next start 2; there the newline is at 3 and the size 1, giving "1"
    // and the end at 5.
    for (std::size_t at = 0; at < received.size();) {
        const std::size_t newline = received.find('\n', at);
        const std::size_t size = std::stoul(received.substr(at, newline - at));
        fields.push_back(received.substr(newline + 1, size));
        at = newline + 1 + size;
    }
    // Guards the indexing below.
    if (fields.size() != 5) return false;
    outcome = {fields[0], fields[1], fields[2], std::stoi(fields[3]), fields[4] == "1"};
    return true;
}

// A load that fails, by the dialog or from the command line, keeps the
// typed circuit byte for byte (lines, line count, cursor) and shows the
// load's message; a failed read also empties the name, a name not found in
// the dialog leaves it for another try.
// An Escape typed while a large file is read stops the read: the circuit
// and its name stay as they were, the keys up to the Escape are taken and
// those after it stay for the menu.
TEST(CircuitDialogs, EscapeDuringTheReadStopsItAndChangesNothing) {
    ScratchDirectory scratch;
    Console console;
    CircuitText text;
    // The file holds a short line and then 3 MiB without a line end, enough reading for the
    // waiting Escape to be noticed before the end. The 'q' behind it is the key that must survive.
    OpenDialogOn(scratch, {{"BIG.CKT", "R1 1 0 1k\r\n" + std::string(std::size_t{3} << 20, 'x')}}, console,
                 "BIG\r\x1bq", text);
    text.lineCount = 1;
    AssignText(text.lines[1], "R9 1 0 9k");
    std::string fileName = "OLD.CKT";
    EXPECT_EQ(LoadCircuitDialog(console, fileName, text), DialogOutcome::GaveUp);
    EXPECT_EQ(fileName, "OLD.CKT");
    EXPECT_EQ(Lines(text), std::vector<std::string>{"R9 1 0 9k"});
    // Stops the test here if the count is wrong, since the next line reads that key.
    ASSERT_EQ(console.keyCount, 1);
    EXPECT_EQ(ConsoleReadKey(console).ch, 'q');
    // The file has a line far over 79 characters, yet a read that was stopped must not warn about
    // it.
    EXPECT_EQ(RecordedErrors(console), "");
}

TEST(CircuitDialogs, FailedLoadKeepsTheCircuitInMemory) {
    const std::string unreadable = "File Load Failed:  I/O Error 5 \n";
    const std::string notFound = "File Load Failed: No more files \n";
    const struct {
        const char* label;
        bool asOtherUser;
        Entry entry;
        // Passed both as the keys and as the name; `entry` decides which of the two is used. That
        // is why the dialog's strings carry an Enter, and an Escape where the dialog stays open
        // after the message, while the others are bare names.
        std::string keysOrName;
        // What DialogKey makes of the outcome: the Enter key after a failed read, the Escape key
        // when the user gave up, and 0 where no dialog ran.
        int key;
        std::string fileNameAfter;
        std::string errors;
    } cases[] = {
        {"unreadable, dialog", true, Entry::Dialog, "SECRET\r", KEY_ENTER, "", unreadable},
        {"unreadable, command line", true, Entry::Named, "SECRET", 0, "", unreadable},
        {"missing, dialog", false, Entry::Dialog, "GONE\r\x1b", KEY_ESCAPE, "TYPED.CKT", notFound},
        {"missing, command line", false, Entry::Named, "GONE", 0, "", notFound},
        {"directory, dialog", false, Entry::Dialog, "FOLDER\r\x1b", KEY_ESCAPE, "TYPED.CKT", notFound},
        {"directory, command line", false, Entry::Named, "FOLDER", 0, "", notFound},
        {"FIFO, dialog", false, Entry::Dialog, "PIPE\r", KEY_ENTER, "", unreadable},
        {"FIFO, command line", false, Entry::Named, "PIPE", 0, "", unreadable},
        {"read error, dialog", false, Entry::Dialog, "MEM\r", KEY_ENTER, "", "File Load Failed:  Disk read error\n"},
        {"read error, command line", false, Entry::Named, "MEM", 0, "", "File Load Failed:  Disk read error\n"},
    };
    // Built from a fresh TypedCircuit, the same one that LoadTypedCircuit starts from, so equality
    // means that the load changed nothing.
    const std::string kept = Bytes(TypedCircuit());
    for (const auto& c : cases) {
        ScratchDirectory scratch;
        namespace fs = std::filesystem;
        // Open to the other user, all but the one file it must not read.
        fs::permissions(scratch.path, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
        scratch.Write("SECRET.CKT", "R9 1 0 9k\r\n");
        // Removed after the writing, which needs them. With no permission for the owner either,
        // the case also holds when the tests do not run as root.
        fs::permissions(scratch.Path("SECRET.CKT"), fs::perms::none);
        scratch.MakeDirectory("FOLDER.CKT");
        // Nothing ever writes to this FIFO, so an ordinary blocking open for reading would hang
        // the test; the load is expected to report an error instead.
        ASSERT_EQ(mkfifo(scratch.Path("PIPE.CKT").c_str(), 0666), 0);
        fs::create_symlink("/proc/self/mem", scratch.Path("MEM.CKT"));
        scratch.Enter();
        LoadOutcome outcome;
        if (c.asOtherUser) {
            if (!LoadTypedCircuitAsOtherUser(c.entry, c.keysOrName, c.keysOrName, outcome)) {
                // Recorded as a failure and not passed over in silence, while the remaining cases
                // still run.
                ADD_FAILURE() << c.label << ": cannot load as an unprivileged user here";
                continue;
            }
        } else {
            outcome = LoadTypedCircuit(c.entry, c.keysOrName, c.keysOrName);
        }
        // `failed` is expected exactly for the Named cases, since the dialog's way does not set
        // it.
        const LoadOutcome expected{kept, c.fileNameAfter, c.errors, c.key, c.entry == Entry::Named};
        EXPECT_EQ(Described(outcome), Described(expected)) << c.label;
    }
    // A file gone between the search and the open: the load itself keeps
    // the circuit too.
    ScratchDirectory scratch;
    CircuitText text = TypedCircuit();
    CircuitReadReport report;
    // Given the full path with its extension, as this directory was not entered. The search and
    // its "No more files" are bypassed, and the failure comes from the open itself.
    const FileResult loaded = LoadCircuitFile(scratch.Prefix() + "GONE.CKT", text, report);
    EXPECT_EQ(loaded.outcome, FileOutcome::OpenFailed);
    EXPECT_EQ(Bytes(text), kept);
    EXPECT_EQ(loaded.text, "File Load Failed:  I/O Error 2 ");
}

// With the extension appended such a name would be a hidden file, or a file
// in the root directory named only by its extension.
TEST(CircuitDialogs, NamesOfBlanksOrADirectoryAloneNameNoFile) {
    // What counts is the part after the last slash, blanks ignored: "a/b/  " has nothing there,
    // while " A" and "a b" have a letter. A single "." counts as a name.
    for (const char* none : {"", " ", "   ", "/", "sub/", " / ", "a/b/  "}) EXPECT_TRUE(NamesNoFile(none)) << none;
    for (const char* some : {"A", " A", "A ", "/A", "sub/A", ".", "a b"}) EXPECT_FALSE(NamesNoFile(some)) << some;
}

TEST(CircuitDialogs, SaveWritesAsksBeforeReplacingAndKeepsTheNameOnFailure) {
    // 84 + 4 = 88 characters. A name cut to 79 anywhere on the way would hit the file that its
    // case places under the first 79, whose content must stay "other". The field shows the last
    // 30, from offset 58.
    const std::string long88 = std::string(84, 'n') + ".CKT";
    // Longer than the field of 30.
    const std::string long40 = "a_rather_long_circuit_name_for_a_save.CKT";
    const std::string saved = "R1 1 0 1k\r\nC1 1 0 1u\r\n";
    struct SaveCase {
        const char* label{};
        Files files{};
        // The name already standing in the field when the dialog opens; typed characters are added
        // to its end, as "A.CKT" and "B" give "A.CKTB".
        std::string offered{};
        std::string keys{};
        DialogOutcome outcome{};
        std::string fileNameAfter{};
        std::string errors{};
        std::string promptRow{};
        // The files looked for afterwards with their bytes; ABSENT means that there must be no
        // file of that name.
        Files expected{};
    };
    // When the user gives up, fileName returns as it was offered although the row shows the
    // completed name: "DIR" stays "DIR" beside "DIR.CKT". In "\rn" + BACK7 + "NEW\r", Enter
    // completes "OLD" to "OLD.CKT", n returns to the field, and seven backspaces clear it for the
    // new name. After a refused save the Escape dismisses the message and then leaves the field.
    const SaveCase cases[] = {
        {.label = "an empty name is refused, as it would be a hidden .CKT",
         .keys = "\r\x1b",
         .outcome = DialogOutcome::GaveUp,
         .promptRow = PROMPT,
         .expected = {{".CKT", ABSENT}}},
        {.label = "a long name keeps to its field, which shows its end, and the prompt follows the field",
         .files = {{long40, "old"}},
         .offered = long40,
         .keys = "\ry",
         .outcome = DialogOutcome::Done,
         .fileNameAfter = long40,
         .promptRow = PROMPT + long40.substr(long40.size() - 30) + " Replace Y/N : Y",
         .expected = {{long40, saved}}},
        {.label = "a long name, n: the field is drawn again",
         .files = {{long40, "old"}},
         .offered = long40,
         .keys = "\rn\x1b",
         .outcome = DialogOutcome::GaveUp,
         .fileNameAfter = long40,
         .promptRow = PROMPT + long40.substr(long40.size() - 30),
         .expected = {{long40, "old"}}},
        {.label = "a FIFO, y: refused at once and the field drawn again",
         .files = {{"PIPE.CKT|", ""}},
         .offered = "PIPE.CKT",
         .keys = "\ry\x1b",
         .outcome = DialogOutcome::GaveUp,
         .fileNameAfter = "PIPE.CKT",
         .errors = "File Save Failed:  I/O Error 5 \n",
         .promptRow = PROMPT + "PIPE.CKT"},
        {.label = "a new name",
         .keys = "NEW\r",
         .outcome = DialogOutcome::Done,
         .fileNameAfter = "NEW.CKT",
         .promptRow = PROMPT + "NEW.CKT",
         .expected = {{"NEW.CKT", saved}}},
        {.label = "the offered name",
         .offered = "AMP",
         .keys = "\r",
         .outcome = DialogOutcome::Done,
         .fileNameAfter = "AMP.CKT",
         .promptRow = PROMPT + "AMP.CKT",
         .expected = {{"AMP.CKT", saved}}},
        {.label = "replace after y",
         .files = {{"OLD.CKT", "old"}},
         .offered = "OLD.CKT",
         .keys = "\ry",
         .outcome = DialogOutcome::Done,
         .fileNameAfter = "OLD.CKT",
         .promptRow = PROMPT + "OLD.CKT Replace Y/N : Y",
         .expected = {{"OLD.CKT", saved}}},
        {.label = "replace the file of another spelling",
         .files = {{"old.ckt", "old"}},
         .offered = "OLD.CKT",
         .keys = "\rY",
         .outcome = DialogOutcome::Done,
         .fileNameAfter = "OLD.CKT",
         .promptRow = PROMPT + "OLD.CKT Replace Y/N : Y",
         .expected = {{"old.ckt", saved}, {"OLD.CKT", ABSENT}}},
        {.label = "n, then another name",
         .files = {{"OLD.CKT", "old"}},
         .offered = "OLD",
         .keys = "\rn" + BACK7 + "NEW\r",
         .outcome = DialogOutcome::Done,
         .fileNameAfter = "NEW.CKT",
         .promptRow = PROMPT + "NEW.CKT",
         .expected = {{"OLD.CKT", "old"}, {"NEW.CKT", saved}}},
        {.label = "Escape at the question",
         .files = {{"OLD.CKT", "old"}},
         .offered = "OLD.CKT",
         .keys = "\r\x1b",
         .outcome = DialogOutcome::GaveUp,
         .fileNameAfter = "OLD.CKT",
         .promptRow = PROMPT + "OLD.CKT Replace Y/N : ",
         .expected = {{"OLD.CKT", "old"}}},
        {.label = "Escape in the field",
         .offered = "A.CKT",
         .keys = "B\x1b",
         .outcome = DialogOutcome::GaveUp,
         .fileNameAfter = "A.CKT",
         .promptRow = PROMPT + "A.CKTB",
         .expected = {{"A.CKTB", ABSENT}}},
        {.label = "a star is a character",
         .files = {{"A.CKT", "a"}},
         .keys = "*\r",
         .outcome = DialogOutcome::Done,
         .fileNameAfter = "*.CKT",
         .promptRow = PROMPT + "*.CKT",
         .expected = {{"*.CKT", saved}, {"A.CKT", "a"}}},
        {.label = "search fails",
         .offered = "no/A",
         .keys = "\r\x1b",
         .outcome = DialogOutcome::GaveUp,
         .fileNameAfter = "no/A",
         .errors = "File Save Failed: Path not found \n",
         .promptRow = PROMPT + "no/A.CKT"},
        {.label = "write fails",
         .files = {{"DIR.CKT/", ""}},
         .offered = "DIR",
         .keys = "\r\x1b",
         .outcome = DialogOutcome::GaveUp,
         .fileNameAfter = "DIR",
         .errors = "File Save Failed:  I/O Error 5 \n",
         .promptRow = PROMPT + "DIR.CKT"},
        {.label = "a name the screen cannot show",
         .files = {{"Ж.CKT", "old"}},
         .offered = "Ж.CKT",
         .keys = "\rY",
         .outcome = DialogOutcome::Done,
         .fileNameAfter = "Ж.CKT",
         .promptRow = PROMPT + "?.CKT Replace Y/N : Y",
         .expected = {{"Ж.CKT", saved}, {"?.CKT", ABSENT}}},
        {.label = "a name longer than 79",
         .files = {{long88.substr(0, 79), "other"}},
         .offered = long88,
         .keys = "\r",
         .outcome = DialogOutcome::Done,
         .fileNameAfter = long88,
         .promptRow = PROMPT + long88.substr(58),
         .expected = {{long88, saved}, {long88.substr(0, 79), "other"}}},
    };
    for (const auto& c : cases) {
        ScratchDirectory scratch;
        Console console;
        CircuitText text;
        OpenDialogOn(scratch, c.files, console, c.keys, text);
        AssignText(text.lines[1], "R1 1 0 1k");
        AssignText(text.lines[2], "C1 1 0 1u");
        text.lineCount = 2;
        std::string fileName = c.offered;
        EXPECT_EQ(SaveCircuitDialog(console, fileName, text), c.outcome) << c.label;
        EXPECT_EQ(fileName, c.fileNameAfter) << c.label;
        EXPECT_EQ(RecordedErrors(console), c.errors) << c.label;
        EXPECT_EQ(ConsoleRowText(console, 1).find("DISC FILE SAVE"), 33u) << c.label;
        // The widest row is the long name with its question: 25 for the prompt, 30 for the field
        // and 16 for " Replace Y/N : Y" make 71 of the 72 columns.
        EXPECT_EQ(ConsoleRowText(console, 9).substr(8), Padded(c.promptRow)) << c.label;
        EXPECT_EQ(ConsoleRowText(console, 10), std::string(80, ' ')) << c.label << ": nothing wraps below the prompt";
        // Each case ends on a key the dialog itself reads, so a key left over means that it
        // finished too early or skipped a question.
        EXPECT_EQ(console.keyCount, 0) << c.label;
        ExpectFiles(scratch, c.expected, c.label);
    }
}

// Each warning is seen and dismissed by a key of its own: the first key
// takes the first warning away, the second stays unread behind the second
// warning for the next screen.
TEST(CircuitDialogs, EachLoadWarningWaitsForItsOwnKey) {
    Console console;
    ConsoleInitMemory(console);
    // Two keys for two warnings: 'a' is used up between them, 'b' ends the second wait but stays
    // queued, so one remains.
    ConsoleFeedText(console, "ab");
    CircuitReadReport report;
    report.moreThanMaxLines = true;
    report.cutLineCount = 2;
    ShowReadWarnings(console, report);
    // The recorded waits keep the screen as it stood before the first and the second key, so the
    // test can see which warning was up at that moment and not merely that both were written.
    const RecordedWait* first = ConsoleWaitBefore(console, 0);
    const RecordedWait* second = ConsoleWaitBefore(console, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(RecordedRowText(*first, 25).find("Warning: File has more than 100 Lines"), std::string::npos);
    EXPECT_NE(RecordedRowText(*second, 25).find("Warning: Lines longer than 79 Characters were Cut"),
              std::string::npos);
    EXPECT_EQ(console.keyCount, 1) << "the key that dismisses the last warning is left for the next screen";
}

TEST(CircuitDialogs, WarningsSayOnceWhatTheLoadLeftOut) {
    const struct {
        const char* label;
        bool moreThanMaxLines;
        // The text does not depend on how many lines were cut: 3 and 1 give the same warning,
        // once.
        int16_t cutLines;
        std::string messages;
    } cases[] = {
        {"nothing left out", false, 0, ""},
        {"lines dropped", true, 0, "Warning: File has more than 100 Lines; Saving it will Drop the Rest\n"},
        {"lines cut", false, 3, "Warning: Lines longer than 79 Characters were Cut\n"},
        {"both", true, 1,
         "Warning: File has more than 100 Lines; Saving it will Drop the Rest\n"
         "Warning: Lines longer than 79 Characters were Cut\n"},
    };
    for (const auto& c : cases) {
        Console console;
        ConsoleInitMemory(console);
        CircuitReadReport report;
        report.moreThanMaxLines = c.moreThanMaxLines;
        report.cutLineCount = c.cutLines;
        // Clears the record right before the call, so that what is compared comes from
        // ShowReadWarnings alone. No keys are fed here; the test is about the texts and their
        // order, dropped lines before cut ones.
        ConsoleClearRecord(console);
        ShowReadWarnings(console, report);
        EXPECT_EQ(RecordedErrors(console), c.messages) << c.label;
    }
}

}  // namespace
