// The DOS directory search on a POSIX directory.  DOS compared names without
// regard to case and returned "no more files" (18) for a search that matched
// nothing; users of qz type names that way ("filter" for filter.ckt), so the
// search does the same while every file keeps its own spelling.
//
// All matches are collected at HostFindFirst and handed out sorted: the
// host's directory order means nothing to a user.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "platform/host/directory_search.h"
#include "platform/host/errno_codes.h"

namespace {

struct PatternParts {
    std::string_view directory;  // with its trailing "/", or empty
    std::string_view last;
};

PatternParts SplitPattern(std::string_view pattern) {
    const std::size_t slash = pattern.rfind('/');
    if (slash == std::string_view::npos) return {std::string_view(), pattern};
    return {pattern.substr(0, slash + 1), pattern.substr(slash + 1)};
}

// Case folding of the ASCII letters only, as DOS folded names; bytes above
// 127 are compared as they are.
unsigned char FoldCase(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}

// "*" matches any run of characters (dots included), "?" exactly one.
// Iterative, with backtracking to the last "*" only, so that it stays linear
// in practice.
bool MatchesPattern(std::string_view pattern, std::string_view name) {
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starAt = std::string_view::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            starName = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
            ++p;
            ++n;
        } else if (starAt != std::string_view::npos) {
            p = starAt + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool HasWildcards(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

int CompareFolded(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char x = FoldCase(a[i]);
        const unsigned char y = FoldCase(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Without regard to case; names that differ only in case by byte order.
bool NameOrder(const std::string& a, const std::string& b) {
    const int folded = CompareFolded(a, b);
    if (folded != 0) return folded < 0;
    return a < b;
}

// A regular file after following links; a dangling link is no file.
bool IsListedFile(int directoryFd, const char* name) {
    if (name[0] == '.') return false;
    struct stat info {};
    if (fstatat(directoryFd, name, &info, 0) != 0) return false;
    return S_ISREG(info.st_mode);
}

int16_t CollectMatches(std::string_view directory, std::string_view last, std::vector<std::string>& names) {
    const std::string path = directory.empty() ? std::string(".") : std::string(directory);
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) return CodeFromErrno(errno, HostOperation::Search);
    int16_t code = DOS_OK;
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir);
        if (entry == nullptr) {
            if (errno != 0) code = CodeFromErrno(errno, HostOperation::Search);
            break;
        }
        if (MatchesPattern(last, entry->d_name) && IsListedFile(dirfd(dir), entry->d_name)) {
            names.emplace_back(entry->d_name);
        }
    }
    closedir(dir);
    return code;
}

// Where a matched name lives: the pattern's directory part (if any) before
// the name found.
std::string HostPathInSearch(std::string_view pattern, std::string_view name) {
    std::string path(SplitPattern(pattern).directory);
    path.append(name);
    return path;
}

}  // namespace

int16_t HostFindFirst(std::string_view pattern, DirectorySearch& search, std::string& name) {
    search = DirectorySearch{};
    name.clear();
    const PatternParts parts = SplitPattern(pattern);
    if (parts.last.empty()) return DOS_NO_MORE_FILES;
    const int16_t code = CollectMatches(parts.directory, parts.last, search.names);
    if (code != DOS_OK) {
        search.names.clear();
        return code;
    }
    std::sort(search.names.begin(), search.names.end(), NameOrder);
    if (!HasWildcards(parts.last)) {
        const auto exact = std::find(search.names.begin(), search.names.end(), parts.last);
        if (exact != search.names.end()) std::rotate(search.names.begin(), exact, exact + 1);
    }
    return HostFindNext(search, name);
}

int16_t HostFindNext(DirectorySearch& search, std::string& name) {
    if (search.next >= search.names.size()) {
        name.clear();
        return DOS_NO_MORE_FILES;
    }
    name = search.names[search.next++];
    return DOS_OK;
}

int16_t HostFindFile(std::string_view name, std::string& path) {
    path.clear();
    const PatternParts parts = SplitPattern(name);
    if (parts.last.empty()) return DOS_NO_MORE_FILES;
    const std::string directory = parts.directory.empty() ? std::string(".") : std::string(parts.directory);
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) return CodeFromErrno(errno, HostOperation::Search);
    int16_t code = DOS_NO_MORE_FILES;
    std::string best;
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir);
        if (entry == nullptr) {
            if (errno != 0 && code != DOS_OK) code = CodeFromErrno(errno, HostOperation::Search);
            break;
        }
        const std::string_view entryName(entry->d_name);
        if (CompareFolded(entryName, parts.last) != 0) continue;
        struct stat info {};
        if (fstatat(dirfd(dir), entry->d_name, &info, 0) != 0 || S_ISDIR(info.st_mode)) continue;
        // The exact spelling wins; otherwise the first in name order.
        const std::string candidate(entryName);
        if (code != DOS_OK || (best != parts.last && (candidate == parts.last || NameOrder(candidate, best)))) {
            best = candidate;
        }
        code = DOS_OK;
    }
    closedir(dir);
    if (code == DOS_OK) path = HostPathInSearch(name, best);
    return code;
}
