/*
 * Reads the tolerance options' values into ToleranceOptions. Each reader tests the whole value
 * before storing it, so a refused one leaves its setting as it was and returns what RefuseOption
 * gives. ReadToleranceOption expects a name that IsToleranceOption accepts.
 */
#include "shell/tolerance_options.h"

#include <charconv>
#include <string>
#include <system_error>

#include "circuit/engineering_value.h"
#include "shell/batch_options.h"
#include "shell/program.h"

namespace {

// The largest tolerance --tolerance-all gives, in percent: beyond it a
// drawn value may change its sign.
constexpr double MAX_TOLERANCE_ALL = 100;

int ReadRuns(std::string_view value, ToleranceSettings& settings) {
    int runs = 0;
    if (!ReadWholeInteger(value, runs) || runs < 1 || runs > MAX_TOLERANCE_RUNS) {
        return RefuseOption("--runs must be 1 to " + std::to_string(MAX_TOLERANCE_RUNS));
    }
    settings.runs = runs;
    return EXIT_OK;
}

int ReadSeed(std::string_view value, ToleranceSettings& settings) {
    uint64_t seed = 0;
    const char* end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, seed);
    // from_chars takes no sign or leading blank for an unsigned type, and stops at the first
    // character that doesn't fit. So "-1" is an error, "12x" leaves stop short of end, and
    // 18446744073709551616 is out of range; all are refused.
    if (value.empty() || error != std::errc() || stop != end) {
        return RefuseOption("--seed must be a whole number, 0 to 18446744073709551615");
    }
    settings.seed = seed;
    return EXIT_OK;
}

int ReadDistribution(std::string_view value, ToleranceSettings& settings) {
    if (value == "uniform") {
        settings.distribution = ToleranceDistribution::Uniform;
    } else if (value == "normal") {
        settings.distribution = ToleranceDistribution::Normal;
    } else {
        return RefuseOption("--dist must be uniform or normal, not " + std::string(value));
    }
    return EXIT_OK;
}

int ReadToleranceAll(std::string_view value, ToleranceSettings& settings) {
    double percent = 0;
    // Emptiness is tested first because front() needs a character. Written as !(percent >= 0), the
    // test also refuses a NaN, for which percent < 0 would be false.
    if (value.empty() || value.front() == ' ' || ConvertPlainNumber(value, percent) != 0 || !(percent >= 0) ||
        percent > MAX_TOLERANCE_ALL) {
        return RefuseOption("--tolerance-all must be a number of percent, 0 to 100, not " + std::string(value));
    }
    // The flag tells a given 0 percent from no --tolerance-all at all.
    settings.hasToleranceAll = true;
    settings.toleranceAll = percent;
    return EXIT_OK;
}

}  // namespace

bool IsToleranceOption(std::string_view option) {
    return option == "--tolerance" || option == "--runs" || option == "--seed" || option == "--dist" ||
           option == "--tolerance-all";
}

int ReadToleranceOption(std::string_view option, std::string_view value, ToleranceOptions& tolerance) {
    if (option == "--tolerance") {
        tolerance.enabled = true;
        return EXIT_OK;
    }
    // Noted before the value is read, and as a view: the option's characters must outlive
    // tolerance.
    if (tolerance.firstSetting.empty()) tolerance.firstSetting = option;
    ToleranceSettings& settings = tolerance.settings;
    if (option == "--runs") return ReadRuns(value, settings);
    if (option == "--seed") return ReadSeed(value, settings);
    if (option == "--dist") return ReadDistribution(value, settings);
    // Any name not matched above lands here, so a new option needs its own branch before this
    // line.
    return ReadToleranceAll(value, settings);
}
