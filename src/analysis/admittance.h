// The complex nodal admittance matrix at one angular frequency, the block of
// the system (system.h) whose unknowns are the node voltages, ground never
// entering:
//
//   Y[r][c] = G[r][c] + j (w C[r][c] - (1/w) Gamma[r][c] + B[r][c])
//
// B is the lines' and stubs' susceptance.  A line (LineKind::Tline) enters
// B in its admittance form, Y11 = -j cot(theta) / Z0 and
// Y12 = j / (Z0 sin(theta)), only while |sin(theta)| is at least
// CHAIN_FORM_BELOW; closer to theta = k pi those terms grow without bound
// and swamp the rest of the circuit in rounding, so there the line is
// written into the system in its chain form instead (system.h).
#pragma once

#include <cstdint>

#include "analysis/response_work.h"
#include "circuit/network_model.h"

constexpr double TWO_PI = 6.283185307179586;

// Where a line's admittance form stops being accurate.  Its two terms are
// stored as 64-bit reals, and what the line does to the circuit is their
// small sum, so the rounding of the terms, about 1E-16 / (Z0 |sin(theta)|),
// acts as a stray admittance at the line's nodes.  Measured on a line
// between a source resistance and a load of R || C (R from Z0 / 50 to
// 10^4 Z0, theta near 0, pi and 7 pi): the transfer's amplitude is off by up
// to 6E-17 / |sin(theta)| relative and its phase by up to
// 2E-14 / |sin(theta)| degrees, so from 1E-8 down the promised 1E-9 and
// 1E-6 degrees no longer hold.  The switch-over at 1E-4 keeps the
// admittance form's error at least a thousand times below them (6E-13 and
// 2E-10 degrees); the chain form is as exact at every angle (amplitude
// 2E-16, phase 3E-13 degrees), and costs two unknowns a line.
constexpr long double CHAIN_FORM_BELOW = 1E-4L;

// -1 for a negative real, +1 otherwise (0 included).
double SignOf(double x);

// Rebuilds work.lineSusceptance, rows/columns 0..highestNode, for angular
// frequency omega from every record of the model, and lists in
// work.chainedLines the lines that are written in their chain form instead.
void BuildLineSusceptance(const NetworkModel& model, double omega, ResponseWork& work);

// Writes the nodal block, rows/columns 1..n, into work.systemReal and
// work.systemImag.  The lines' part is work.lineSusceptance, which
// BuildLineSusceptance must have built for omega; a model without lines has
// none, and the workspace's is not read.
void FormNodalBlock(const NetworkModel& model, int16_t n, double omega, double inverseOmega, ResponseWork& work);
