// What the footer row of a measuring plot reads out: a point, the
// difference between the mark and the cursor, and a band, in the listing's
// number formats and the engineering form of the labels.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

#include "analysis/measure.h"
#include "analysis/ports.h"
#include "analysis/response.h"

// No spread to read out.
constexpr double NO_SPREAD = std::numeric_limits<double>::quiet_NaN();

// The footer row of a screen 80 columns wide, and the width from which on
// it has room for both the delay and the input's impedance.
constexpr int16_t NARROW_FOOTER_COLUMNS = 80;
constexpr int16_t WIDE_FOOTER_COLUMNS = 100;

// A point as the footer shows it: "1.000MHz  333.3m  -9.54dB  -123.45
// 711.4nS", the delay only when given, then "  d -3.52dB" when a difference
// to the reference is given.  A point computed at a frequency of its own
// rather than a sweep point's is marked "@" ("@1.234kHz ...").  A point that
// could not be computed reads "1.000MHz  not computed".  A level spread
// (a tolerance analysis's standard deviation; NaN for none) follows the
// level: "-3.02dB ±0.41" (± is code page 437's).  With the input port at
// the point's frequency the impedance and the return loss come last, "Z
// 37.2+j12.4  RL 14.2dB" ("Z open" for an open input), and take the
// delay's place on a row of fewer than WIDE_FOOTER_COLUMNS columns (on a
// wider one both show).  A port that could not be computed adds nothing.
std::string CursorReadout(const ResponsePoint& point, bool hasDelay, bool hasDifference, double difference,
                          bool exact = false, double levelSpread = NO_SPREAD, const InputPort* port = nullptr,
                          int16_t columns = NARROW_FOOTER_COLUMNS);

// "Z 37.2+j12.4  RL 14.2dB" alone: each part of the impedance with three
// significant digits, in the engineering form from 1000 ohm (1.234k) and
// below 0.01 ohm (2.000m), the return loss with one decimal ("RL inf" for a
// perfect match); empty for a port that could not be computed.
std::string PortReadout(const InputPort& port);

// A point the difference is taken between, and whether it was computed at
// a frequency of its own ("@").
struct ReadoutPoint {
    ResponsePoint point;
    bool exact = false;
};

// The cursor against the mark, cursor less mark:
// "1.000kHz>10.01kHz  δf 9.010kHz  δdB -20.04  δdeg -88.2  slope -20.0dB/dec",
// the mark's frequency first; phaseChange is the change of phase from the
// mark to the cursor (unwrapped along the sweep); the slope is the level's
// change over the decades between them, none when they share a frequency.
// "... not computed" when either point could not be, "... no transfer" when
// either has none.  δ is code page 437's.
std::string DifferenceReadout(const ReadoutPoint& mark, const ReadoutPoint& cursor, double phaseChange);

// The band dropDb below the peak, both edges with its width, centre and Q:
// "-3dB: 9.987kHz to 1.001MHz, BW 991.0kHz, fc 99.98kHz, Q 0.101"; one edge
// alone says which it is ("upper -3dB: 1.002kHz"); otherwise what is missing.
std::string BandReadout(const Band& band, double dropDb);

// The band with the standard deviations of its edges and width over the
// runs of a tolerance analysis (NO_SPREAD where the runs give none):
// "-3dB: 9.987kHz±12.34 Hz to 1.001MHz±1.234kHz, BW 991.0kHz±1.234kHz, fc ...";
// the last parts (Q, then the centre) are left off where the row is too
// short.
std::string BandSpreadReadout(const Band& band, double dropDb, double lowerSpread, double upperSpread,
                              double widthSpread);

// The depth as the band's texts write it: "3" for 3 dB, "0.5".
std::string DepthText(double dropDb);

// The characters of the footer row on the narrowest screen (640 pixels).
constexpr std::size_t FOOTER_COLUMNS = 80;

// A readout behind a note of what goes on meanwhile ("Tuning C2 = 15.00n"),
// on the one footer row of `columns` characters: the note and the readout
// two blanks apart when they fit, else the note's short form ("C2=15.00n");
// when that does not fit either, the readout's last parts (two blanks part
// them: the return loss, then the impedance, or a difference's slope, then
// its phase) are left off until it does.  The note alone when there is no
// readout.
std::string NotedReadout(std::string_view note, std::string_view shortNote, std::string_view readout,
                         std::size_t columns = FOOTER_COLUMNS);
