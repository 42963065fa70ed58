#pragma once

#include "dsp/DriveTanhTable.h"

#include <cmath>

namespace ostrawen::drive
{

// tanh of 0 <= a < 8 from the table: cubic Hermite interpolation between the
// two neighbouring entries, using their values and slopes.
#if defined(__GNUC__)
__attribute__ ((always_inline))
#endif
inline double
    tableTanh (double a) noexcept
{
    const double p = a * 512.0;
    const int i = static_cast<int> (p);
    const double f = p - i;
    const double f2 = f * f;
    const double f3 = f2 * f;
    const double* e0 = tanhTable[i];
    const double* e1 = tanhTable[i + 1];

    return (2.0 * f3 - 3.0 * f2 + 1.0) * e0[0]
         + (f3 - 2.0 * f2 + f) * e0[1] / 512.0
         + (3.0 * f2 - 2.0 * f3) * e1[0]
         + (f3 - f2) * e1[1] / 512.0;
}

// The drive model's tanh: the table below |x| = 8, the exact function from
// there on. Odd, like tanh.
inline double activation (double x) noexcept
{
    const double a = std::abs (x);

    if (! (a < 8.0)) // also sends NaN to std::tanh instead of indexing with it
        return std::tanh (x);

    return std::copysign (tableTanh (a), x);
}

// The model's output stage: the network's sum o scaled into the activation
// and the result scaled back, in double precision.
constexpr double outputPreScale = 15.962098519751036;
constexpr double outputPostScale = 0.0632455532;

inline double outputStage (float o) noexcept
{
    return outputPostScale * activation (outputPreScale * static_cast<double> (o));
}

} // namespace ostrawen::drive
