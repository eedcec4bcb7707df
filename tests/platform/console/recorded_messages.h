// The errors a screen showed, read from the console's record: one line each,
// in the order shown.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/console/screen.h"

inline std::string RecordedErrors(const Console& console) {
    EXPECT_LE(console.record->messageCount, RECORDED_MESSAGE_CAPACITY) << "more messages than the record holds";
    std::string errors;
    for (int16_t i = 0; i < ConsoleRecordedMessageCount(console); ++i) {
        MessageKind kind = MessageKind::Note;
        const std::string_view text = ConsoleRecordedMessage(console, i, &kind);
        if (kind != MessageKind::Error) continue;
        errors.append(text);
        errors.push_back('\n');
    }
    return errors;
}
