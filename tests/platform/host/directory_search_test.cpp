// The directory search: which names a pattern finds, in which order and
// spelling, and the DOS codes for no match and for directories that cannot
// be read.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/host/directory_search.h"
#include "platform/host/names.h"
#include "platform/host/scratch_directory.h"

namespace {

struct SearchResult {
    int16_t code = -1;
    std::vector<std::string> names;
};

SearchResult SearchAll(std::string_view pattern) {
    SearchResult result;
    DirectorySearch search;
    std::string name;
    result.code = HostFindFirst(pattern, search, name);
    for (int16_t code = result.code; code == DOS_OK; code = HostFindNext(search, name)) {
        result.names.push_back(name);
    }
    return result;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) text += name + " ";
    return text;
}

// A directory with regular files in several spellings, a hidden file, a
// directory and two links among them.
void FillMixedDirectory(const ScratchDirectory& scratch) {
    for (const char* name :
         {"filter.ckt", "AMP.CKT", "Bridge.Ckt", "notes.txt", "a.b.ckt", "zeta.CKT", "readme", ".hidden.ckt"}) {
        scratch.Write(name, "x");
    }
    scratch.MakeDirectory("sub.ckt");
    std::filesystem::create_symlink(scratch.Path("AMP.CKT"), scratch.Path("link.ckt"));
    std::filesystem::create_symlink(scratch.Path("gone.ckt"), scratch.Path("dead.ckt"));
}

TEST(DirectorySearch, PatternsFindRegularVisibleFilesInNameOrder) {
    ScratchDirectory scratch;
    FillMixedDirectory(scratch);
    const struct {
        const char* pattern;
        int16_t code;
        std::vector<std::string> names;
    } cases[] = {
        {"*.CKT", DOS_OK, {"a.b.ckt", "AMP.CKT", "Bridge.Ckt", "filter.ckt", "link.ckt", "zeta.CKT"}},
        {"*",
         DOS_OK,
         {"a.b.ckt", "AMP.CKT", "Bridge.Ckt", "filter.ckt", "link.ckt", "notes.txt", "readme", "zeta.CKT"}},
        {"FILTER.CKT", DOS_OK, {"filter.ckt"}},
        {"f?LTER.*", DOS_OK, {"filter.ckt"}},
        {"*.TXT", DOS_OK, {"notes.txt"}},
        {"*E*", DOS_OK, {"Bridge.Ckt", "filter.ckt", "notes.txt", "readme", "zeta.CKT"}},
        {"?.CKT", DOS_NO_MORE_FILES, {}},
        {"*.BAS", DOS_NO_MORE_FILES, {}},
        {"FILTER", DOS_NO_MORE_FILES, {}},
        {"sub.ckt", DOS_NO_MORE_FILES, {}},      // a directory
        {".hidden.ckt", DOS_NO_MORE_FILES, {}},  // hidden even when named
        {"dead.ckt", DOS_NO_MORE_FILES, {}},     // a link to nothing
        {"", DOS_NO_MORE_FILES, {}},
    };
    for (const auto& c : cases) {
        const SearchResult result = SearchAll(scratch.Prefix() + c.pattern);
        EXPECT_EQ(result.code, c.code) << c.pattern;
        EXPECT_EQ(Joined(result.names), Joined(c.names)) << c.pattern;
    }
}

// Names that differ only in case: sorted by byte order, except that a
// lookup of one exact spelling gets that file first.
TEST(DirectorySearch, CaseVariantsSortByBytesAndExactSpellingComesFirst) {
    ScratchDirectory scratch;
    for (const char* name : {"case.ckt", "CASE.CKT", "Case.ckt"}) scratch.Write(name, "x");
    const struct {
        const char* pattern;
        std::vector<std::string> names;
    } cases[] = {
        {"*.ckt", {"CASE.CKT", "Case.ckt", "case.ckt"}},
        {"case.ckt", {"case.ckt", "CASE.CKT", "Case.ckt"}},
        {"Case.ckt", {"Case.ckt", "CASE.CKT", "case.ckt"}},
        {"CASE.ckt", {"CASE.CKT", "Case.ckt", "case.ckt"}},
    };
    for (const auto& c : cases) {
        const SearchResult result = SearchAll(scratch.Prefix() + c.pattern);
        EXPECT_EQ(result.code, DOS_OK) << c.pattern;
        EXPECT_EQ(Joined(result.names), Joined(c.names)) << c.pattern;
    }
}

TEST(DirectorySearch, DirectoryPartIsSearchedAndKeptInThePath) {
    ScratchDirectory scratch;
    scratch.MakeDirectory("sub");
    scratch.Write("sub/Amp.ckt", "x");
    scratch.Enter();
    for (const std::string& pattern : {std::string("sub/AMP.CKT"), scratch.Prefix() + "sub/AMP.CKT"}) {
        DirectorySearch search;
        std::string name;
        ASSERT_EQ(HostFindFirst(pattern, search, name), DOS_OK) << pattern;
        EXPECT_EQ(name, "Amp.ckt") << pattern;
        const std::string expected = pattern.substr(0, pattern.size() - std::string("AMP.CKT").size()) + "Amp.ckt";
        std::string path;
        EXPECT_EQ(HostFindFile(pattern, path), DOS_OK) << pattern;
        EXPECT_EQ(path, expected) << pattern;
        EXPECT_EQ(HostFindNext(search, name), DOS_NO_MORE_FILES) << pattern;
        EXPECT_EQ(HostFindNext(search, name), DOS_NO_MORE_FILES) << pattern;
    }
    // Without a directory part the current directory is searched.
    scratch.Write("Local.ckt", "x");
    EXPECT_EQ(Joined(SearchAll("*.CKT").names), "Local.ckt ");
    std::string path;
    EXPECT_EQ(HostFindFile("LOCAL.CKT", path), DOS_OK);
    EXPECT_EQ(path, "Local.ckt");
}

TEST(DirectorySearch, DirectoriesThatCannotBeSearchedGiveDosCodes) {
    ScratchDirectory scratch;
    scratch.Write("plain.txt", "x");
    const struct {
        const char* pattern;
        int16_t code;
    } cases[] = {
        {"missing/*.CKT", DOS_PATH_NOT_FOUND},
        {"missing/deeper/FILTER.CKT", DOS_PATH_NOT_FOUND},
        {"plain.txt/*.CKT", DOS_PATH_NOT_FOUND},  // a file where a directory should be
    };
    for (const auto& c : cases) {
        DirectorySearch search;
        std::string name = "stale";
        EXPECT_EQ(HostFindFirst(scratch.Prefix() + c.pattern, search, name), c.code) << c.pattern;
        EXPECT_EQ(name, "") << c.pattern;
        EXPECT_EQ(HostFindNext(search, name), DOS_NO_MORE_FILES) << c.pattern;
    }
}

// Runs the search in a child process under the user "nobody", since root
// reads every directory whatever its permissions.  -1 when the child could
// not become that user.
constexpr uid_t NOBODY = 65534;
constexpr int CANNOT_SWITCH_USER = 255;

int SearchAsOtherUser(const std::string& pattern) {
    if (geteuid() != 0) {
        DirectorySearch search;
        std::string name;
        return HostFindFirst(pattern, search, name);
    }
    const pid_t child = fork();
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0) _exit(CANNOT_SWITCH_USER);
        DirectorySearch search;
        std::string name;
        _exit(HostFindFirst(pattern, search, name));
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status) == CANNOT_SWITCH_USER ? -1 : WEXITSTATUS(status);
}

TEST(DirectorySearch, UnreadableDirectoryIsAccessDenied) {
    ScratchDirectory scratch;
    scratch.MakeDirectory("open");
    scratch.Write("open/A.CKT", "x");
    scratch.MakeDirectory("locked");
    scratch.Write("locked/A.CKT", "x");
    namespace fs = std::filesystem;
    fs::permissions(scratch.path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(scratch.Path("open"), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(scratch.Path("locked"), fs::perms::none);

    const int control = SearchAsOtherUser(scratch.Prefix() + "open/*.CKT");
    if (control == -1) GTEST_SKIP() << "cannot run the search as an unprivileged user here";
    EXPECT_EQ(control, DOS_OK) << "the unprivileged search works on a readable directory";
    EXPECT_EQ(SearchAsOtherUser(scratch.Prefix() + "locked/*.CKT"), DOS_ACCESS_DENIED);
    EXPECT_EQ(SearchAsOtherUser(scratch.Prefix() + "locked/A.CKT"), DOS_ACCESS_DENIED);
}

}  // namespace

namespace {

// Host names are UTF-8, the screen code page 437: what the code page has is
// shown as itself, the rest as "?", and a typed name goes back to UTF-8.
TEST(FileNames, ScreenShowsCodePage437AndTypedNamesGoBackToUtf8) {
    const struct {
        const char* host;
        const char* screen;
        bool exact;
    } cases[] = {
        {"RC.CKT", "RC.CKT", true},
        {"café.CKT", "caf\x82.CKT", true},
        {"µü.txt", "\xe6\x81.txt", true},
        {"Ω€.CKT", "\xea?.CKT", false},
        {"tab\there", "tab?here", false},
        {"bad\xff", "bad?", false},
        // An overlong form is no character: shown as "A" it would pass for
        // the other file, A.CKT.
        {"\xc1\x81.CKT", "??.CKT", false},
        {"\xe0\x81\x81", "???", false},
        {"\xed\xa0\x80", "???", false},       // a UTF-16 surrogate
        {"\xf4\x90\x80\x80", "????", false},  // beyond U+10FFFF
    };
    for (const auto& c : cases) {
        bool exact = !c.exact;
        EXPECT_EQ(HostNameToScreen(c.host, exact), c.screen) << c.host;
        EXPECT_EQ(exact, c.exact) << c.host;
        if (c.exact) {
            EXPECT_EQ(HostNameFromScreen(c.screen), c.host) << c.host;
        }
    }
}

}  // namespace
