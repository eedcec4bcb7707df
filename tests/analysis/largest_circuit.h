// The largest system a circuit file can give the engine, for the quicker
// transfer's test and the tolerance benchmark: 32 nodes and 16 lines, every
// line chained at the lowest frequencies (64 unknowns), and sources.  The
// lines join node l to node l + 16; resistors and capacitors join node
// pairs drawn from a fixed sequence, up to the 100 lines a file holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline std::vector<std::string> LargestCircuit() {
    std::vector<std::string> lines;
    uint64_t state = 29;
    const auto next = [&state](int range) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((state >> 33) % static_cast<uint64_t>(range));
    };
    for (int l = 1; l <= 16; ++l) {
        lines.push_back("T" + std::to_string(l) + " " + std::to_string(l) + " 0 0." + std::to_string(2 + next(5)));
        lines.push_back("T" + std::to_string(l) + " " + std::to_string(l + 16) + " 0 " + std::to_string(25 + next(75)));
    }
    for (int s = 1; s <= 4; ++s) {
        lines.push_back((s % 2 == 0 ? "I" : "V") + std::to_string(s) + " " + std::to_string(2 * s - 1) + " 0 " +
                        (s % 2 == 0 ? "2m" : "0.3"));
        lines.push_back("RO" + std::to_string(s) + " " + std::to_string(2 * s) + " 0 " +
                        std::to_string(500 + next(1000)));
    }
    while (lines.size() < 100) {
        const int a = next(33);
        const int b = next(33);
        if (a == b) continue;
        const bool resistor = lines.size() % 2 == 0;
        lines.push_back((resistor ? "R" : "C") + std::to_string(lines.size()) + " " + std::to_string(a) + " " +
                        std::to_string(b) + " " + std::to_string(1 + next(9)) + (resistor ? "k" : "p"));
    }
    return lines;
}
