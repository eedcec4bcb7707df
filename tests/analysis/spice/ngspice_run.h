// Runs ngspice in batch mode on a deck from ConvertCircuitToSpice and reads
// back the transfer V(output) / V(input) at each frequency of its AC sweep.
#pragma once

#include <complex>
#include <string>
#include <vector>

#include "analysis/spice/spice_netlist.h"

struct SpicePoint {
    double frequency = 0;
    std::complex<double> input;   // V(input) for the 1 A drive
    std::complex<double> output;  // V(output)
};

// True when an ngspice executable is on the PATH.
bool NgspiceAvailable();

// Converts the circuit, runs ngspice in a fresh temporary directory and reads
// its data file.  False with a message (the converter's, or ngspice's log)
// when any step fails.
bool RunNgspice(const std::vector<std::string>& lines, int inputNode, int outputNode, const SpiceSweep& sweep,
                std::vector<SpicePoint>& points, std::string& message);
