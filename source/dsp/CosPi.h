#pragma once

#include <cmath>

namespace pulse
{

// cos (pi t) for finite t, within two units in the last place. The Pan
// movement needs one per sample, where the library's cos (pi t) costs a call
// and a general range reduction; here t is reduced modulo 2 exactly (which is
// also closer to cos (pi t) than the library's cos of the rounded product pi t
// once t has grown over a long song), then folded onto |u| <= 1/4 around the
// nearest multiple of 1/2, where the Taylor series of cos (pi u) and
// sin (pi u) to the 16th and 17th power are exact to well under a unit
// (the rest is the rounding of their evaluation).
inline double cosPi (double t) noexcept
{
    constexpr double c[] = { 1.0, -4.934802200544679, 4.0587121264167685, -1.3352627688545895, 0.2353306303588932,
                             -0.02580689139001406, 0.0019295743094039231, -0.0001046381049248457, 4.303069587032947e-06 };
    constexpr double s[] = { 3.141592653589793, -5.16771278004997, 2.5501640398773455, -0.5992645293207921,
                             0.08214588661112823, -0.0073704309457143504, 0.00046630280576761255,
                             -2.1915353447830217e-05, 7.952054001475513e-07 };

    // Both subtractions are exact: each result is smaller than the operands
    // and lies on their grid.
    const double a = std::abs (t - 2.0 * std::nearbyint (0.5 * t)); // 0 ... 1, cos (pi t) = cos (pi a)
    const double q = std::nearbyint (2.0 * a);                      // 0, 1 or 2
    const double u = a - 0.5 * q;                                   // -1/4 ... 1/4
    const double z = u * u;

    // Estrin's scheme: a short chain of dependent steps, so that the
    // samples around can overlap with it. The leading term comes last, onto
    // a tail whose own rounding is then small beside it.
    const double z2 = z * z;
    const double z4 = z2 * z2;
    const double z8 = z4 * z4;
    const auto series = [z, z2, z4, z8] (const double* k) {
        const double low = k[1] * z + z2 * (k[2] + k[3] * z);
        const double high = (k[4] + k[5] * z) + z2 * (k[6] + k[7] * z);
        return k[0] + (low + (z4 * high + z8 * k[8]));
    };
    const double cosine = series (c);
    const double sine = u * series (s);

    // cos (pi (q/2 + u)) for q = 0, 1, 2.
    return q == 0.0 ? cosine : (q == 1.0 ? -sine : -cosine);
}

} // namespace pulse
