/*
 * Gathers four environment variables into one ProgramEnvironment, the texts copied into strings of
 * its own; ReadProgramEnvironment leaves the handling of unset names to its two helpers.
 */
#include "shell/environment.h"

#include <cstdlib>

#include "shell/batch_options.h"

namespace {

// A whole number from 1, or 0.
int PositiveNumber(const char* name) {
    const char* text = std::getenv(name);
    int value = 0;
    // "0" and "-3" give 0 just as an unset name does.
    if (text == nullptr || !ReadWholeInteger(text, value) || value < 1) return 0;
    return value;
}

std::string Text(const char* name) {
    const char* text = std::getenv(name);
    return text != nullptr ? std::string(text) : std::string();
}

}  // namespace

ProgramEnvironment ReadProgramEnvironment() {
    ProgramEnvironment environment;
    environment.sweepThreads = PositiveNumber("QZ_THREADS");
    environment.printerWaitMs = PositiveNumber("QZ_PRINTER_WAIT_MS");
    environment.home = Text("HOME");
    environment.temporaryDirectory = Text("TMPDIR");
    return environment;
}
