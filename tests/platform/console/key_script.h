// Scripted keys as text, for every screen's tests: characters stand for
// themselves (\b, \t, \r, \x1b, \x07 and \x19 included) and extended keys
// are written in braces, as in "{Down} \r{Home}\r".
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

#include "platform/console/keys.h"
#include "platform/console/screen.h"

// Turns a key script into raw keys in one pass and hands them to a console in script order.
// ParseKeys finishes the whole list before FeedKeys delivers the first key, and script mistakes
// become test failures while the keys that could be read are still returned.
inline std::vector<RawKey> ParseKeys(std::string_view script) {
    const struct {
        std::string_view name;
        KeyCode scan;
    } extended[] = {
        {"Left", KEY_LEFT},
        {"Right", KEY_RIGHT},
        {"Home", KEY_HOME},
        {"End", KEY_END},
        {"Del", KEY_DEL},
        {"Ins", KEY_INS},
        {"Up", KEY_UP},
        {"Down", KEY_DOWN},
        {"PgUp", KEY_PGUP},
        {"PgDn", KEY_PGDN},
        {"CtrlPgUp", KEY_CTRL_PGUP},
        {"CtrlPgDn", KEY_CTRL_PGDN},
        {"CtrlHome", KEY_CTRL_HOME},
        {"CtrlEnd", KEY_CTRL_END},
        {"F1", KEY_F1},
        {"F10", KEY_F10},
        {"ShiftUp", KEY_SHIFT_UP},
        {"ShiftDown", KEY_SHIFT_DOWN},
        {"ShiftTab", KEY_SHIFT_TAB},
    };
    std::vector<RawKey> keys;
    for (std::size_t i = 0; i < script.size(); ++i) {
        if (script[i] != '{') {
            // A '}' outside braces lands here as an ordinary key; '{' itself cannot be scripted.
            keys.push_back({static_cast<uint8_t>(script[i]), 0});
            continue;
        }
        const std::size_t close = script.find('}', i);
        EXPECT_NE(close, std::string_view::npos) << "unclosed brace in " << script;
        // EXPECT_NE does not leave the function, and ASSERT_NE cannot be used where a value is
        // returned. Without this break, i would become npos, wrap to 0 and parse the script
        // forever.
        if (close == std::string_view::npos) break;
        // For "{Down}" at i = 0, close is 5 and the name is the 4 characters from 1.
        const std::string_view name = script.substr(i + 1, close - i - 1);
        const auto* found = std::find_if(std::begin(extended), std::end(extended),
                                         [&](const auto& entry) { return entry.name == name; });
        EXPECT_NE(found, std::end(extended)) << "unknown key {" << name << "}";
        // An unknown name adds no key, since the end of the table must not be dereferenced.
        if (found != std::end(extended)) keys.push_back({0, static_cast<uint8_t>(found->scan)});
        i = close;
    }
    return keys;
}

inline void FeedKeys(Console& console, std::string_view script) {
    for (const RawKey key : ParseKeys(script)) ConsoleFeedKey(console, key);
}
