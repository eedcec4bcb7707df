// The keys the screens act on, as tmux send-keys names them, with the code
// each has on the PC: what the key-echo program must report for each.
#pragma once

#include <vector>

struct SentKey {
    const char* name;  // as tmux send-keys names it
    int code;
};

inline const std::vector<SentKey> KEY_TABLE = {
    {"Up", 72},     {"Down", 80},     {"Left", 75},     {"Right", 77}, {"Home", 71},    {"End", 79},   {"PPage", 73},
    {"NPage", 81},  {"IC", 82},       {"DC", 83},       {"F1", 59},    {"F2", 60},      {"F3", 61},    {"F4", 62},
    {"F5", 63},     {"F6", 64},       {"F7", 65},       {"F8", 66},    {"F9", 67},      {"F10", 68},   {"C-Home", 119},
    {"C-End", 117}, {"C-PPage", 132}, {"C-NPage", 118}, {"BSpace", 8}, {"Tab", 9},      {"Enter", 13}, {"C-g", 7},
    {"C-y", 25},    {"M-p", 25},      {"Escape", 27},   {"S-Up", 200}, {"S-Down", 201},
};
