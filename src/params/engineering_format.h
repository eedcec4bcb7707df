// Writing a number in 7 columns with four significant digits and an
// engineering suffix (" 1.000k", " 47.00u", "-180.0m"): the writing half of
// the engineering text form.
#pragma once

#include "circuit/fixed_text.h"

using EngineeringText = FixedText<10>;

// Exactly 7 characters for every value it can format; "Error " (6) for
// magnitudes of 1E15 and above.
EngineeringText FormatEngineering(double x);
