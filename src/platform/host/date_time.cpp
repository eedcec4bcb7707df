// The local clock.
#include "platform/host/date_time.h"

#include <ctime>

// Splits a single clock reading into local calendar fields, so that date and time belong to the
// same instant.
HostDateTime HostGetDateTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    HostDateTime when;
    // tm_year counts from 1900 and tm_mon from 0: 95 and 11 become 1995 and 12.
    when.year = static_cast<int16_t>(local.tm_year + 1900);
    when.month = static_cast<int16_t>(local.tm_mon + 1);
    when.day = static_cast<int16_t>(local.tm_mday);
    when.hour = static_cast<int16_t>(local.tm_hour);
    when.minute = static_cast<int16_t>(local.tm_min);
    return when;
}
