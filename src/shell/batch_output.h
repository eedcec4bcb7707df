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
// the --ref circuit at the same frequencies, in the CSV's further columns.
std::string FormatOutput(BatchFormat format, const std::string& name, const BatchSweepResult& result,
                         const BatchSweepResult* reference);

// --at: one row for each frequency, computed there.
std::string FormatMeasuredOutput(const std::vector<MeasuredPoint>& points, const std::vector<MeasuredPoint>* reference);

// --band: the peak and the edges, an edge that is not there an empty field,
// and the width, the centre (the geometric mean of the edges) and Q (the
// centre over the width) only between two edges.
std::string FormatBand(const Band& band);

// The pieces the outputs are made of, shared with the stepped runs, whose
// rows begin with the stepped values (prefix "2200,") under their names
// (firstColumns "R1,").
void AppendShortest(std::string& out, double value);
std::string CsvHeader(std::string_view firstColumns, bool withReference);
void AppendCsvRows(std::string& out, std::string_view prefix, const BatchSweepResult& result,
                   const BatchSweepResult* reference);
void AppendMeasuredRows(std::string& out, std::string_view prefix, const std::vector<MeasuredPoint>& points,
                        const std::vector<MeasuredPoint>* reference);
std::string BandHeader(std::string_view firstColumns);
void AppendBandRow(std::string& out, std::string_view prefix, const Band& band);
std::string FormatListing(const HostDateTime& when, const std::string& name, const BatchSweepResult& result);
