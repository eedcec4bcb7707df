// The local date and time, as the DOS clock gave them.
#pragma once

#include <cstdint>

struct HostDateTime {
    int16_t year = 0;
    int16_t month = 0;
    int16_t day = 0;
    int16_t hour = 0;
    int16_t minute = 0;
};

HostDateTime HostGetDateTime();  // the local clock
