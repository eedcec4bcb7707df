// What the file dialog tests expect of the scratch directory after a
// dialog: each named file with its bytes, or ABSENT where the dialog must
// have left no file of that name.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host/scratch_directory.h"

inline constexpr const char* ABSENT = "<absent>";

using Files = std::vector<std::pair<std::string, std::string>>;

inline void ExpectFiles(const ScratchDirectory& scratch, const Files& expected, std::string_view label) {
    for (const auto& [file, bytes] : expected) {
        if (bytes == ABSENT) {
            EXPECT_FALSE(scratch.Exists(file)) << label << ": " << file;
        } else {
            EXPECT_EQ(scratch.Read(file), bytes) << label << ": " << file;
        }
    }
}
