// The system of equations of the circuit at one frequency, whose cofactors
// give every response: the nodal admittance matrix of the nodes 1..n
// (admittance.h), bordered by two rows and two columns for each line that
// is written in its chain form at this frequency.
//
// A line of characteristic impedance Z0 and electrical length theta relates
// its port voltages V1 = V(inCentre) - V(inShield), V2 = V(outCentre) -
// V(outShield) and the currents I1, I2 flowing into the line at its centre
// nodes (and out at its shields) by its chain matrix,
//
//   V1 = cos(theta) V2 - j Z0 sin(theta) I2
//   Z0 I1 = j sin(theta) V2 - cos(theta) Z0 I2,
//
// whose terms are all bounded, where the admittance form's grow without
// bound as sin(theta) goes to 0.  Its unknowns are J1 = Z0 I1 and J2 = Z0 I2
// (volts, like the node voltages), in the columns n + 1, n + 2 for the first
// chained line, n + 3, n + 4 for the next and so on; the two equations,
// divided by Z0 so that every term is of the size of the line's own
// admittance 1 / Z0, are the rows of the same numbers, and J1 / Z0 and
// J2 / Z0 enter the current balance of the line's four nodes.
//
// Unknowns and equations of the nodes keep their numbers, so a unit current
// into node i gives node k the voltage C(i, k) / det, as in the nodal
// matrix alone, and the transfer is still a ratio of two cofactors.  With no
// line chained the system is the nodal matrix itself, cell for cell.
//
// The system stays in the workspace until the next FormSystem: any number of
// its cofactors, or its determinant, may be taken from it, and a caller may
// amend it in between (a termination's conductance on a node's diagonal of
// work.systemReal, say).
#pragma once

#include <cstdint>

#include "analysis/determinant.h"
#include "analysis/response_work.h"
#include "circuit/network_model.h"

// Forms the system at angular frequency omega (inverseOmega is 1/omega, or
// 1 when omega is 0) in work.systemReal and work.systemImag, rows/columns
// 1..order, and returns its order: n plus 2 for every chained line, at most
// MAX_UNKNOWNS.
int16_t FormSystem(const NetworkModel& model, int16_t n, double omega, double inverseOmega, ResponseWork& work);

// Writes the minor of the system that lacks removedRow and removedColumn
// (both 1..order) into rows/columns 1..order-1 of work.admittanceReal and
// work.admittanceImag.  order >= 2.
void FormMinorOf(ResponseWork& work, int16_t order, int16_t removedRow, int16_t removedColumn);

// The minor's determinant, without the cofactor's sign (-1)^(row + column),
// in polar form, its trouble with it (determinant.h); the system is left as
// it was.
PolarValue SystemMinorPolar(ResponseWork& work, int16_t order, int16_t removedRow, int16_t removedColumn);

// The determinant of the whole system in polar form; the system is left as
// it was.
PolarValue SystemDeterminantPolar(ResponseWork& work, int16_t order);

// The same two as complex values, for what is formed from their real and
// imaginary parts (an impedance, a reflection).
ComplexValue SystemMinorValue(ResponseWork& work, int16_t order, int16_t removedRow, int16_t removedColumn);
ComplexValue SystemDeterminantValue(ResponseWork& work, int16_t order);

// Amends the system formed last: a conductance from node (1..n) to ground,
// added to its diagonal cell in extended precision and rounded once.
void AddSystemConductance(ResponseWork& work, int16_t node, long double conductance);
