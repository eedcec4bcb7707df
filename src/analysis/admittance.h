// The complex nodal admittance matrix at one angular frequency, written as a
// minor (one row and one column struck out, ground never entering) into the
// model's work matrices, where the determinant routine consumes it.
//
//   Y[r][c] = G[r][c] + j (w C[r][c] - (1/w) Gamma[r][c] + B[r][c])
#pragma once

#include <cstdint>

#include "circuit/network_model.h"

constexpr double TWO_PI = 6.283185307179586;

// -1 for a negative real, +1 otherwise (0 included).
double SignOf(double x);

// Rebuilds lineSusceptance for angular frequency omega from every record.
void BuildLineSusceptance(NetworkModel& model, double omega);

// Adds the four-terminal admittance of one line (kind 1) to lineSusceptance.
void StampLine(NetworkModel& model, const LineRecord& record, double self, double mutual);

// Writes the imaginary part of the whole matrix, rows/columns 1..n, into
// imag: the cells every minor at omega takes its imaginary parts from, so
// that the two minors of a point need them formed only once.
void FormSusceptanceMatrix(const NetworkModel& model, int16_t n, double omega, double inverseOmega, NodeMatrix& imag);

// Writes the (n-1) x (n-1) minor of the nodes 1..n that lacks removedRow and
// removedColumn into rows/columns 1..n-1 of admittanceReal/admittanceImag,
// its imaginary parts taken from FormSusceptanceMatrix's imag.
void FormMinorOf(NetworkModel& model, const NodeMatrix& imag, int16_t n, int16_t removedRow, int16_t removedColumn);
