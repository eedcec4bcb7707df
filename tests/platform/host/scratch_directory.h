// A fresh directory under the system's temporary directory for one test,
// removed with everything in it when the test ends.  Enter() makes it the
// current directory (the file dialogs list the current directory) until the
// scratch directory goes.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>

struct ScratchDirectory {
    std::filesystem::path path;
    std::filesystem::path previous;
    bool entered = false;

    ScratchDirectory() {
        std::string name = (std::filesystem::temp_directory_path() / "qz-files-XXXXXX").string();
        if (mkdtemp(name.data()) == nullptr) std::abort();
        path = name;
    }

    ~ScratchDirectory() {
        std::error_code ignored;
        if (entered) std::filesystem::current_path(previous, ignored);
        // Undo any permissions a test took away, so that everything can go.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ignored);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path, ignored)) {
            if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
                std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, ignored);
            }
        }
        std::filesystem::remove_all(path, ignored);
    }

    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    void Enter() {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(path);
        entered = true;
    }

    std::filesystem::path Path(std::string_view name) const { return path / std::string(name); }

    // A prefix for patterns and names that reach the directory from anywhere.
    std::string Prefix() const { return path.string() + "/"; }

    void Write(std::string_view name, std::string_view bytes) const {
        std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    void MakeDirectory(std::string_view name) const { std::filesystem::create_directories(Path(name)); }

    bool Exists(std::string_view name) const {
        std::error_code ignored;
        return std::filesystem::exists(std::filesystem::symlink_status(Path(name), ignored));
    }

    // A circuit file, its lines ending in CR LF; its whole name.
    std::string WriteCircuit(std::string_view name, std::initializer_list<std::string_view> lines) const {
        std::ofstream out(Path(name), std::ios::binary);
        for (const std::string_view line : lines) out << line << "\r\n";
        return Path(name).string();
    }

    std::string Read(std::string_view name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};
