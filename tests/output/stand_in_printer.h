// Stand-ins for the print spooler: a directory put first on PATH that holds
// an `lp` script recording what it receives, one that takes the listing and
// then fails, one that never reads, one that takes the listing and never
// exits, one that fails after the first bytes, or no `lp` at all.  PATH is restored when the stand-in goes.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

enum class PrinterKind { Recording, Failing, NeverReading, NeverExiting, FailingMidway, Missing };

struct StandInPrinter {
    std::filesystem::path dir;
    std::string savedPath;

    explicit StandInPrinter(PrinterKind kind) {
        std::random_device random;
        dir = std::filesystem::temp_directory_path() / ("qz-lp-" + std::to_string(random()));
        std::filesystem::create_directories(dir);
        const char* path = std::getenv("PATH");
        savedPath = path != nullptr ? path : "";
        if (kind == PrinterKind::Missing) {
            setenv("PATH", dir.c_str(), 1);
            return;
        }
        // The failing one reads everything first, so that the failure shows
        // only when the spooler exits, after the last row was written.
        std::string body;
        switch (kind) {
            case PrinterKind::Recording:
                body = "exec cat > '" + Received().string() + "'\n";
                break;
            case PrinterKind::Failing:
                body = "cat > /dev/null\nexit 1\n";
                break;
            case PrinterKind::NeverReading:
                body = "exec sleep 3600\n";
                break;
            case PrinterKind::NeverExiting:
                body = "cat > /dev/null\nexec sleep 3600\n";
                break;
            default:
                body = "head -c 100 > /dev/null\nexit 1\n";
                break;
        }
        const std::filesystem::path script = dir / "lp";
        std::ofstream(script) << "#!/bin/sh\n" << body;
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        setenv("PATH", (dir.string() + ":" + savedPath).c_str(), 1);
    }

    ~StandInPrinter() {
        setenv("PATH", savedPath.c_str(), 1);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    StandInPrinter(const StandInPrinter&) = delete;
    StandInPrinter& operator=(const StandInPrinter&) = delete;

    std::filesystem::path Received() const { return dir / "received"; }

    std::string ReceivedBytes() const {
        std::ifstream in(Received(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};
