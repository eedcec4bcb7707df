// The footer's texts.  They must fit the footer row, 80 characters of the
// 8 x 8 font on a 640-pixel screen, so every part is written as short as its
// precision allows.
#include "output/plot_readout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "params/engineering_format.h"

namespace {

// Code page 437's small delta, which the footer's font and the cells show.
constexpr std::string_view DELTA = "\xEB";
// Code page 437's plus-minus sign.
constexpr std::string_view PLUS_MINUS = "\xF1";
// Beyond this a slope is written without decimals.
constexpr double WHOLE_SLOPE = 1000;

// The engineering text without its sign position (and, for a plain number,
// without the blank where a suffix would stand when nothing follows).
std::string Engineering(double value, bool keepSuffixBlank) {
    std::string text(TextView(FormatEngineering(value)));
    while (!text.empty() && text.front() == ' ') text.erase(text.begin());
    // A frequency or delay keeps the blank because its unit follows ("12.34 Hz"); the amplitude
    // has no unit and drops it.
    if (!keepSuffixBlank) {
        while (!text.empty() && text.back() == ' ') text.pop_back();
    }
    return text;
}

std::string Fixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

std::string FrequencyText(double f) { return Engineering(f, true) + "Hz"; }

std::string PointFrequency(const ReadoutPoint& point) {
    return (point.exact ? "@" : "") + FrequencyText(point.point.frequency);
}

// Three significant digits without an exponent: 0.101, 10.5, 1234.
std::string Significant(double value) {
    const double magnitude = std::fabs(value);
    int decimals = 0;
    // Zero, infinity and NaN skip the logarithm, which would give no exponent that fits an int,
    // and print without decimals. For 0.101 the exponent is -1, which gives 3 decimals; for 1234
    // it is 3, and max holds the decimals at 0.
    if (magnitude > 0 && std::isfinite(magnitude)) {
        decimals = std::max(0, 2 - static_cast<int>(std::floor(std::log10(magnitude))));
    }
    return Fixed(value, decimals);
}

// A part of an impedance: three significant digits between 0.01 and 1000
// ohm, the engineering form outside them.
std::string ImpedancePart(double value) {
    const double magnitude = std::fabs(value);
    if (magnitude == 0) return "0";
    // The test is negated so that NaN takes the engineering form too. The upper limit is 999.5
    // because from there on the value would round to 1000, four digits instead of three.
    if (!(magnitude >= 0.01 && magnitude < 999.5)) return Engineering(value, false);
    // The decimals of the value as it rounds to three digits, so that
    // 9.9996 reads 10.0, not 10.00.
    char rounded[32];
    // 0.01234 becomes "1.23e-02", whose exponent -2 gives 4 decimals and the text 0.0123.
    std::snprintf(rounded, sizeof rounded, "%.2e", magnitude);
    const int decimals = std::max(0, 2 - static_cast<int>(std::floor(std::log10(std::strtod(rounded, nullptr)))));
    return Fixed(value, decimals);
}

}  // namespace

std::string PortReadout(const InputPort& port) {
    if (port.outcome == PortOutcome::Failed) return "";
    const ReflectionMeasures measures = MeasureReflection(port.reflection);
    std::string text = "Z ";
    if (port.outcome == PortOutcome::Open) {
        text += "open";
    } else {
        const double im = port.impedance.im;
        // The sign stands before the j, so the part itself is passed as a magnitude. signbit also
        // sees a negative zero, which reads "-j0".
        text += ImpedancePart(port.impedance.re) + (std::signbit(im) ? "-j" : "+j") + ImpedancePart(std::fabs(im));
    }
    text += "  RL ";
    text += std::isinf(measures.returnLoss) ? std::string("inf") : Fixed(measures.returnLoss, 1) + "dB";
    return text;
}

std::string CursorReadout(const ResponsePoint& point, bool hasDelay, bool hasDifference, double difference, bool exact,
                          double levelSpread, const InputPort* port, int16_t columns) {
    std::string text = PointFrequency(ReadoutPoint{point, exact});
    if (PointFailed(point)) return text + "  not computed";
    text += "  " + Engineering(point.amplitude, false);
    text += "  " + Fixed(point.level, 2) + "dB";
    // A single blank ties the spread to the level: NotedReadout drops parts at double blanks, so
    // the two go together.
    if (!std::isnan(levelSpread)) text += " " + std::string(PLUS_MINUS) + Fixed(levelSpread, 2);
    text += "  " + Fixed(point.phase, 2);
    const std::string impedance = port != nullptr ? PortReadout(*port) : std::string();
    // A failed port gives an empty text, so the delay keeps its place even on a row of 80 columns.
    if (hasDelay && (impedance.empty() || columns >= WIDE_FOOTER_COLUMNS)) {
        text += "  " + Engineering(point.groupDelay, true) + "S";
    }
    if (hasDifference) text += "  d " + Fixed(difference, 2) + "dB";
    if (!impedance.empty()) text += "  " + impedance;
    return text;
}

std::string DifferenceReadout(const ReadoutPoint& mark, const ReadoutPoint& cursor, double phaseChange) {
    std::string text = PointFrequency(mark) + ">" + PointFrequency(cursor);
    const ResponsePoint& from = mark.point;
    const ResponsePoint& to = cursor.point;
    if (PointFailed(from) || PointFailed(to)) return text + "  not computed";
    if (from.outcome == PointOutcome::OutputZero || to.outcome == PointOutcome::OutputZero) {
        return text + "  no transfer";
    }
    const long double levels = static_cast<long double>(to.level) - from.level;
    text += "  " + std::string(DELTA) + "f " +
            FrequencyText(static_cast<double>(static_cast<long double>(to.frequency) - from.frequency));
    text += "  " + std::string(DELTA) + "dB " + Fixed(static_cast<double>(levels), 2);
    text += "  " + std::string(DELTA) + "deg " + Fixed(phaseChange, 1);
    // Equal frequencies would divide by a logarithm of zero, and the ratio needs both to be
    // positive. From 1 kHz to 10.01 kHz with a change of -20.04 dB, log10(10.01) is 1.0004 and the
    // slope reads -20.0. With the mark above the cursor, level change and logarithm both change
    // sign, so the slope stays the same.
    if (to.frequency != from.frequency && to.frequency > 0 && from.frequency > 0) {
        const auto slope =
            static_cast<double>(levels / std::log10(static_cast<long double>(to.frequency) / from.frequency));
        text += "  slope " + Fixed(slope, std::fabs(slope) >= WHOLE_SLOPE ? 0 : 1) + "dB/dec";
    }
    return text;
}

std::string DepthText(double dropDb) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", dropDb);
    return buffer;
}

std::string BandReadout(const Band& band, double dropDb) {
    const std::string depth = "-" + DepthText(dropDb) + "dB";
    const std::string prefix = depth + ": ";
    if (!band.peak.found) return prefix + "no point was computed";
    double centre = 0, q = 0;
    // This case has to come before the single edges: a band with both would otherwise stop at
    // "lower".
    if (BandCentre(band, centre, q)) {
        const double width = static_cast<double>(static_cast<long double>(band.upper.frequency) - band.lower.frequency);
        return prefix + FrequencyText(band.lower.frequency) + " to " + FrequencyText(band.upper.frequency) + ", BW " +
               FrequencyText(width) + ", fc " + FrequencyText(centre) + ", Q " + Significant(q);
    }
    if (band.lower.found) return "lower " + prefix + FrequencyText(band.lower.frequency);
    if (band.upper.found) return "upper " + prefix + FrequencyText(band.upper.frequency);
    return prefix + "the level never falls " + DepthText(dropDb) + "dB below its peak";
}

std::string BandSpreadReadout(const Band& band, double dropDb, double lowerSpread, double upperSpread,
                              double widthSpread) {
    double centre = 0, q = 0;
    if (!BandCentre(band, centre, q)) {
        // The lower edge comes first here as it does in BandReadout, whose text ends with that
        // edge's frequency, so the spread appended below stands behind the edge it belongs to. The
        // two functions must keep the same order.
        const bool lower = band.lower.found;
        const double spread = lower ? lowerSpread : upperSpread;
        std::string text = BandReadout(band, dropDb);
        if ((lower || band.upper.found) && !std::isnan(spread)) text += std::string(PLUS_MINUS) + FrequencyText(spread);
        return text;
    }
    const auto withSpread = [](double f, double spread) {
        return FrequencyText(f) +
               (std::isnan(spread) ? std::string() : std::string(PLUS_MINUS) + FrequencyText(spread));
    };
    const double width = static_cast<double>(static_cast<long double>(band.upper.frequency) - band.lower.frequency);
    std::string text = "-" + DepthText(dropDb) + "dB: " + withSpread(band.lower.frequency, lowerSpread) + " to " +
                       withSpread(band.upper.frequency, upperSpread) + ", BW " + withSpread(width, widthSpread);
    // The loop stops at the first part that does not fit, so Q is never shown without the centre.
    // If the text so far has 66 characters, ", fc 99.98kHz" brings it to 79 and stays, while ", Q
    // 0.101" would make 88 and is left off. The plus-minus sign is one byte, so size() counts
    // columns.
    for (const std::string& part : {", fc " + FrequencyText(centre), ", Q " + Significant(q)}) {
        if (text.size() + part.size() > FOOTER_COLUMNS) break;
        text += part;
    }
    return text;
}

std::string NotedReadout(std::string_view note, std::string_view shortNote, std::string_view readout,
                         std::size_t columns) {
    if (readout.empty()) return std::string(note);
    constexpr std::string_view GAP = "  ";
    if (note.size() + GAP.size() + readout.size() <= columns) {
        return std::string(note) + std::string(GAP) + std::string(readout);
    }
    std::string_view kept = readout;
    // Each pass drops the last part. With 80 columns, an 18-character note, a 9-character short
    // note and a readout of 75, the full note needs 95 and the short one 86; dropping "  RL
    // 14.2dB" leaves 64, and 75 fits.
    while (shortNote.size() + GAP.size() + kept.size() > columns) {
        const std::size_t part = kept.rfind(GAP);
        if (part == std::string_view::npos || part == 0) break;
        kept = kept.substr(0, part);
    }
    // When a single part is left and is still too long, the text is cut at the row's end.
    return (std::string(shortNote) + std::string(GAP) + std::string(kept)).substr(0, columns);
}
