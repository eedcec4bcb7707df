// What every comparison with ngspice uses to tell a difference: a number
// as the messages show it, and the difference of two phases.
#pragma once

#include <string>

// The value with 15 significant digits.
std::string Describe(double value);

// a - b in degrees, taken modulo 360 into -180..180, so that +179.99995
// and -179.99995 lie 1E-4 apart.
double WrappedDifference(double a, double b);
