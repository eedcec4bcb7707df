#include "analysis/quantity.h"

#include <cassert>

#include "analysis/admittance.h"
#include "analysis/determinant.h"
#include "analysis/system.h"

namespace {

// V(output) for a unit current into the input: C(input, output) / det, the
// transfer's own rules with the full determinant as the input's part.  A
// determinant of 0 (with a cofactor that is not) leaves the voltage
// undefined: no current can be driven into such a network, which is
// singular, not shorted.
ResponsePoint TransimpedanceAt(const NetworkModel& model, double f, int16_t n, int16_t inputNode, int16_t outputNode,
                               ResponseWork& work) {
    const double omega = static_cast<double>(static_cast<long double>(TWO_PI) * f);
    const double inverseOmega = omega == 0 ? 1.0 : static_cast<double>(1.0L / omega);
    const int16_t order = FormSystem(model, n, omega, inverseOmega, work);
    const PolarValue transfer = SystemMinorPolar(work, order, inputNode, outputNode);
    const PolarValue det = SystemDeterminantPolar(work, order);
    ResponsePoint point = RatioPoint(f, transfer, det, (inputNode + outputNode) % 2 != 0);
    if (point.outcome == PointOutcome::InputZero) point.outcome = PointOutcome::Singular;
    return point;
}

}  // namespace

ResponsePoint ReturnLossPoint(const InputPort& port) {
    if (port.outcome == PortOutcome::Failed) {
        return {port.frequency, 0.0, LEVEL_ZERO, 0.0, 0.0, PointOutcome::Singular};
    }
    const ReflectionMeasures measures = MeasureReflection(port.reflection);
    return {port.frequency, measures.magnitude, measures.returnLoss, measures.angle, 0.0, PointOutcome::Computed};
}

ResponsePoint QuantityAt(const NetworkModel& model, double f, int16_t n, int16_t inputNode, int16_t outputNode,
                         const QuantityProbe& probe, ResponseWork& work) {
    switch (probe.quantity) {
        case PointQuantity::Transfer: break;
        case PointQuantity::Transimpedance: return TransimpedanceAt(model, f, n, inputNode, outputNode, work);
        case PointQuantity::ReturnLoss:
            return ReturnLossPoint(InputPortAt(model, f, n, inputNode, probe.referenceImpedance, work));
    }
    return ResponseAt(model, f, n, inputNode, outputNode, work);
}
