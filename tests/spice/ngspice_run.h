// Runs ngspice in batch mode on a deck from ConvertCircuitToSpice and reads
// back the transfer V(output) / V(input) at each frequency of its AC sweep.
#pragma once

#include <complex>
#include <string>
#include <vector>

#include "spice/spice_netlist.h"

struct SpicePoint {
    double frequency = 0;
    std::complex<double> input;   // V(input) for the 1 A drive
    std::complex<double> output;  // V(output)
};

// The file that the decks' wrdata writes.
constexpr const char* NGSPICE_DATA_FILE = "transfer.txt";
constexpr const char* NGSPICE_SCATTERING_FILE = "scattering.txt";

// ngspice's S-parameters at one frequency of its .sp analysis.
struct SpiceScatteringPoint {
    double frequency = 0;
    std::complex<double> s11;
    std::complex<double> s21;
    std::complex<double> s12;
    std::complex<double> s22;
};

// True when an ngspice executable is on the PATH.
bool NgspiceAvailable();

// Converts the circuit, runs ngspice in a fresh temporary directory and reads
// its data file.  False with a message (the converter's, or ngspice's log)
// when any step fails.
bool RunNgspice(const std::vector<std::string>& lines, int inputNode, int outputNode, const SpiceSweep& sweep,
                std::vector<SpicePoint>& points, std::string& message);

// The S-parameters of the two-port input node / output node with both ports
// terminated in z0, by ngspice's .sp analysis over the sweep.  False with a
// message when any step fails.
bool RunNgspiceScattering(const std::vector<std::string>& lines, int inputNode, int outputNode, const SpiceSweep& sweep,
                          double z0, std::vector<SpiceScatteringPoint>& points, std::string& message);

// Runs a whole deck in a fresh temporary directory: printed gets what ngspice
// printed (its .print tables), points what a "wrdata transfer.txt v(a) v(b)"
// of the deck wrote.  False with a message when ngspice fails.
bool RunNgspiceDeck(const std::string& deckText, std::vector<SpicePoint>& points, std::string& printed,
                    std::string& message);
