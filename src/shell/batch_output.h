// What the sweep commands write: the sweep as CSV or as the listing, the
// rows measured at given frequencies, the band; and what they say on
// standard error about the points that could not be computed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "analysis/measure.h"
#include "platform/host/date_time.h"
#include "shell/batch_request.h"
#include "shell/batch_sweep.h"

// The points shown (1..N) that could not be computed, by kind, and those
// whose transfer is exactly 0.
struct FailedPoints {
    int shown = 0;
    int singular = 0;
    int inputShorted = 0;
    int outOfRange = 0;
    int noTransfer = 0;
    int Total() const { return singular + inputShorted + outOfRange; }
};

FailedPoints CountFailedPoints(const BatchSweepResult& result);
FailedPoints CountFailedPoints(const std::vector<MeasuredPoint>& points);

// Says what failed; true when nothing could be computed at all.
bool NothingComputed(const std::string& name, const FailedPoints& failed);

// The sweep as CSV or as the listing; reference, when given, is the sweep of
// the --ref circuit at the same frequencies, in the CSV's further columns;
// ports, when given (--zin), the input at each row's frequency, in the
// columns after all those.
std::string FormatOutput(BatchFormat format, const std::string& name, const BatchSweepResult& result,
                         const BatchSweepResult* reference, const BatchPortsResult* ports = nullptr);

// --at: one row for each frequency, computed there; ports as above, one for
// each frequency.
std::string FormatMeasuredOutput(const std::vector<MeasuredPoint>& points, const std::vector<MeasuredPoint>* reference,
                                 const std::vector<InputPort>* ports = nullptr);

// The input ports that could not be computed, and what is said of them.
int CountFailedPorts(const BatchPortsResult& ports);
void ReportFailedPorts(const std::string& name, int failed, int shown);

// --touchstone: Touchstone 1.1 of the S-parameters (or, for one port, of the
// input's reflection): the option line "# HZ S RI R Z0", a comment line
// naming the circuit, then a row for each frequency in rising order, the
// frequency and the real and imaginary part of S11 (S21, S12, S22), all with
// 12 significant digits.  A frequency whose ports could not be computed has
// no row.
std::string FormatTouchstone(const std::string& name, const BatchPortsResult& ports);

// --band --zin: the best match and the edges of the band where the return
// loss is at least returnLoss dB, as FormatBand writes the transfer's.
std::string FormatMatchBand(const Band& band);

// --band: the peak and the edges, an edge that is not there an empty field,
// and the width, the centre (the geometric mean of the edges) and Q (the
// centre over the width) only between two edges.
std::string FormatBand(const Band& band);

// The pieces the outputs are made of, shared with the stepped runs, whose
// rows begin with the stepped values (prefix "2200,") under their names
// (firstColumns "R1,").
void AppendShortest(std::string& out, double value);
std::string CsvHeader(std::string_view firstColumns, bool withReference, bool withPorts = false);
void AppendCsvRows(std::string& out, std::string_view prefix, const BatchSweepResult& result,
                   const BatchSweepResult* reference, const BatchPortsResult* ports = nullptr);
void AppendMeasuredRows(std::string& out, std::string_view prefix, const std::vector<MeasuredPoint>& points,
                        const std::vector<MeasuredPoint>* reference, const std::vector<InputPort>* ports = nullptr);
std::string BandHeader(std::string_view firstColumns);
void AppendBandRow(std::string& out, std::string_view prefix, const Band& band);
std::string FormatListing(const HostDateTime& when, const std::string& name, const BatchSweepResult& result);
