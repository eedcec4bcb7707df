// Scripted keys as text, for the screens of the analysis parameters and the
// shell tests that pass through them: characters stand for themselves (\b,
// \t, \r and \x1b included) and extended keys are written in braces, as in
// "{Down} \r{Home}\r".
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string_view>

#include "platform/console/keys.h"
#include "platform/console/screen.h"

inline void FeedKeys(Console& console, std::string_view script) {
    const struct {
        std::string_view name;
        KeyCode scan;
    } extended[] = {
        {"Up", KEY_UP},   {"Down", KEY_DOWN}, {"Left", KEY_LEFT}, {"Right", KEY_RIGHT},
        {"Home", KEY_HOME}, {"End", KEY_END}, {"PgUp", KEY_PGUP}, {"PgDn", KEY_PGDN},
        {"Del", KEY_DEL}, {"Ins", KEY_INS},   {"F1", KEY_F1},     {"F10", KEY_F10},
    };
    for (std::size_t i = 0; i < script.size(); ++i) {
        if (script[i] != '{') {
            ConsoleFeedKey(console, {static_cast<uint8_t>(script[i]), 0});
            continue;
        }
        const std::size_t close = script.find('}', i);
        ASSERT_NE(close, std::string_view::npos) << "unclosed brace in " << script;
        const std::string_view name = script.substr(i + 1, close - i - 1);
        const auto* found = std::find_if(std::begin(extended), std::end(extended),
                                         [&](const auto& entry) { return entry.name == name; });
        ASSERT_NE(found, std::end(extended)) << "unknown key {" << name << "}";
        ConsoleFeedExtended(console, static_cast<uint8_t>(found->scan));
        i = close;
    }
}
