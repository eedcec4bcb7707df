#include "analysis/system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <string>
#include <vector>

#include "analysis/admittance.h"
#include "analysis/engine_circuits.h"

namespace {

using namespace engine_test;

constexpr double DELAY = 2.5E-9;
constexpr double Z0 = 60;
constexpr double HALF_WAVE_OMEGA = 3.141592653589793 / DELAY;

// Workspaces are large; the tests keep theirs off the stack.
struct Workspaces {
    ResponseWork system;
    ResponseWork nodal;
};

// R from 1 to 2, a line from port (1, 2) to port (3, ground), C at node 3.
NetworkModel LineWithOneShieldOnGround() {
    NetworkModel model;
    BuildModel(std::vector<Part>{{PartKind::Resistor, 1, 2, 0, 0, 330},
                                 {PartKind::Line, 1, 2, 3, 0, DELAY, Z0},
                                 {PartKind::Capacitor, 3, 0, 0, 0, 4.7E-12}},
               model);
    return model;
}

// The cells the system shares with the nodal matrix are the nodal matrix's,
// bit for bit, however the lines are written.
void ExpectNodalBlock(const NetworkModel& model, int16_t n, double omega, Workspaces& w, const std::string& name) {
    BuildLineSusceptance(model, omega, w.nodal);
    FormNodalBlock(model, n, omega, 1 / omega, w.nodal);
    for (int r = 1; r <= n; ++r) {
        for (int c = 1; c <= n; ++c) {
            EXPECT_EQ(w.system.systemReal[r][c], w.nodal.systemReal[r][c]) << name << " at " << r << "," << c;
            EXPECT_EQ(w.system.systemImag[r][c], w.nodal.systemImag[r][c]) << name << " at " << r << "," << c;
        }
    }
}

// A half-wave line (theta = pi) in its chain form: J1 in column 4, J2 in
// column 5, its equations in rows 4 and 5; the output shield on ground
// leaves no entry.  Whatever an earlier system left in the border is gone.
TEST(FormSystem, ChainedLineBordersTheNodalBlock) {
    const NetworkModel model = LineWithOneShieldOnGround();
    const auto w = std::make_unique<Workspaces>();
    for (auto& row : w->system.systemReal) row.fill(99);
    for (auto& row : w->system.systemImag) row.fill(99);
    const int16_t order = FormSystem(model, 3, HALF_WAVE_OMEGA, 1 / HALF_WAVE_OMEGA, w->system);
    ASSERT_EQ(order, 5);
    ExpectNodalBlock(model, 3, HALF_WAVE_OMEGA, *w, "half wave");

    const long double theta = static_cast<long double>(HALF_WAVE_OMEGA) * DELAY;
    const long double y = 1.0L / Z0;
    const auto c = static_cast<double>(std::cos(theta) * y);
    const auto s = static_cast<double>(std::sin(theta) * y);
    const auto g = static_cast<double>(y);
    // Rows 1..5, columns 1..5; the nodal block is checked above.
    const double real[5][5] = {
        {0, 0, 0, g, 0}, {0, 0, 0, -g, 0}, {0, 0, 0, 0, g}, {g, -g, -c, 0, 0}, {0, 0, 0, g, c},
    };
    const double imag[5][5] = {
        {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, s}, {0, 0, -s, 0, 0},
    };
    for (int r = 1; r <= 5; ++r) {
        for (int col = 1; col <= 5; ++col) {
            if (r <= 3 && col <= 3) continue;
            EXPECT_EQ(w->system.systemReal[r][col], real[r - 1][col - 1]) << r << "," << col;
            EXPECT_EQ(w->system.systemImag[r][col], imag[r - 1][col - 1]) << r << "," << col;
        }
    }
}

// Away from theta = k pi the system is the nodal matrix alone.
TEST(FormSystem, UnchainedSystemIsTheNodalMatrix) {
    const NetworkModel model = LineWithOneShieldOnGround();
    const auto w = std::make_unique<Workspaces>();
    const double omega = 0.8 / DELAY;
    EXPECT_EQ(FormSystem(model, 3, omega, 1 / omega, w->system), 3);
    ExpectNodalBlock(model, 3, omega, *w, "0.8 rad");
}

// The whole system's determinant, and a cofactor over it: the input
// impedance of a line into R || C, Z = Z0 (ZL cos + j Z0 sin) / (Z0 cos +
// j ZL sin), as C(1, 1) / det, in the admittance form and in the chain form
// (where the nodal matrix alone would have no finite determinant).
TEST(SystemDeterminantPolar, CofactorOverDeterminantIsTheInputImpedance) {
    NetworkModel model;
    BuildModel(std::vector<Part>{{PartKind::Line, 1, 0, 2, 0, DELAY, Z0},
                                 {PartKind::Resistor, 2, 0, 0, 0, 150},
                                 {PartKind::Capacitor, 2, 0, 0, 0, 2.2E-12}},
               model);
    const auto w = std::make_unique<Workspaces>();
    for (const double theta : {0.8, 3.141592653589793, 3.141592653589793 + 1E-9, 6.283185307179586, 1E-7}) {
        const double omega = theta / DELAY;
        const int16_t order = FormSystem(model, 2, omega, 1 / omega, w->system);
        EXPECT_EQ(order, std::fabs(std::sin(theta)) < 1E-4 ? 4 : 2) << theta;
        const PolarValue cofactor = SystemMinorPolar(w->system, order, 1, 1);
        const PolarValue determinant = SystemDeterminantPolar(w->system, order);
        ASSERT_FALSE(cofactor.trouble || determinant.trouble) << theta;
        const long double magnitude = std::scalbn(static_cast<long double>(cofactor.magnitude) / determinant.magnitude,
                                                  cofactor.exponent - determinant.exponent);
        const long double phase = static_cast<long double>(cofactor.phase) - determinant.phase;

        const long double t = static_cast<long double>(omega) * DELAY;
        const Complex j(0, 1);
        const Complex load = 1.0L / (1.0L / 150 + j * static_cast<long double>(omega) * 2.2E-12L);
        const long double z0 = Z0;
        const Complex z =
            z0 * (load * std::cos(t) + j * (z0 * std::sin(t))) / (z0 * std::cos(t) + j * load * std::sin(t));
        EXPECT_NEAR(static_cast<double>(magnitude / std::abs(z)), 1.0, 1E-12) << theta;
        EXPECT_NEAR(static_cast<double>(std::remainder(phase - PhaseDegrees(z), 360.0L)), 0.0, 1E-9) << theta;
    }
}

}  // namespace
