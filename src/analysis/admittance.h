// The complex nodal admittance matrix at one angular frequency, written as a
// minor (one row and one column struck out, ground never entering) into a
// workspace, where the determinant routine consumes it.
//
//   Y[r][c] = G[r][c] + j (w C[r][c] - (1/w) Gamma[r][c] + B[r][c])
#pragma once

#include <cstdint>

#include "analysis/response_work.h"
#include "circuit/network_model.h"

constexpr double TWO_PI = 6.283185307179586;

// -1 for a negative real, +1 otherwise (0 included).
double SignOf(double x);

// Rebuilds work.lineSusceptance, rows/columns 0..highestNode, for angular
// frequency omega from every record of the model.
void BuildLineSusceptance(const NetworkModel& model, double omega, ResponseWork& work);

// Writes the imaginary part of the whole matrix, rows/columns 1..n, into
// work.susceptance: the cells every minor at omega takes its imaginary parts
// from, so that the two minors of a point need them formed only once.  The
// lines' part is work.lineSusceptance, which BuildLineSusceptance must have
// built for omega; a model without lines has none, and the workspace's is
// not read.
void FormSusceptanceMatrix(const NetworkModel& model, int16_t n, double omega, double inverseOmega, ResponseWork& work);

// Writes the (n-1) x (n-1) minor of the nodes 1..n that lacks removedRow and
// removedColumn into rows/columns 1..n-1 of work.admittanceReal and
// work.admittanceImag, its imaginary parts taken from work.susceptance.
void FormMinorOf(const NetworkModel& model, int16_t n, int16_t removedRow, int16_t removedColumn, ResponseWork& work);
