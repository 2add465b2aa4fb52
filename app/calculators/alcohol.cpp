/*
 * Evaluates a polynomial for the density of a water-ethanol mixture and builds the strength
 * conversions on it. Density follows directly from mass fraction and temperature; the way back is
 * found by bisection over mass fractions 0 to 1. Correcting a reading uses both directions:
 * reading to mass fraction to density at 20 °C, adjusted for the glass, then to the mass fraction
 * with that density at the liquid's temperature. Dilution and alligation are plain proportions
 * that never use the density.
 */
#include "calculators/alcohol.h"

#include "core/app_errors.h"

#include <array>
#include <span>

namespace rudo {
namespace {

// The constants of the general formula, OIML R 22 (1975).
constexpr std::array<double, 12> kA{998.20123,   -192.9769495, 389.1238958, -1668.103923, 13522.15441, -88292.78388,
                                    306287.4042, -613838.1234, 747017.2998, -547846.1354, 223446.0334, -39032.85426};
constexpr std::array<double, 6> kB{-0.20618513,   -0.0052682542, 0.000036130013,
                                   -3.8957702e-7, 7.169354e-9,   -9.9739231e-11};
// Row kC1 goes with the first power of (t − 20), kC2 with the second and so on; within a row,
// entry 0 goes with the first power of p. Moving an entry or a row changes its power.
constexpr std::array<double, 11> kC1{0.1693443461530087, -10.46914743455169, 71.96353469546523, -704.7478054272792,
                                     3924.090430035045,  -12101.64659068747, 22486.46550400788, -26055.62982188164,
                                     18523.73922069467,  -7420.201433430137, 1285.617841998974};
constexpr std::array<double, 10> kC2{-0.0119301300505701, 0.2517399633803461, -2.170575700536993, 13.53034988843029,
                                     -50.29988758547014,  109.635566657757,   -142.2753946421155, 108.043594285623,
                                     -44.14153236817392,  7.442971530188783};
constexpr std::array<double, 9> kC3{-0.0006802995733503803, 0.01876837790289664, -0.2002561813734156,
                                    1.02299296671922,       -2.895696483903638,  4.810060584300675,
                                    -4.672147440794683,     2.458043105903461,   -0.5411227621436812};
constexpr std::array<double, 4> kC4{0.000004075376675622027, -0.00000876305857347111, 0.000006515031360099368,
                                    -0.00000151578483698721};
constexpr std::array<double, 2> kC5{-2.788074354782409e-8, 1.345612883493354e-8};

// Cubic expansion of the alcoholmeter's glass per °C.
constexpr double kGlassExpansion = 0.000025;
// Sixty halvings shrink the interval 0…1 to 2^-60, finer than the spacing of doubles just below 1,
// so no tolerance test is needed to stop.
constexpr int kBisectionSteps = 60;

// c1·p + c2·p² + … with the powers built as the terms are added.
double series(std::span<const double> c, double p)
{
    double sum = 0;
    // pk is multiplied before its first use, so c[0] pairs with p itself; a constant term has to
    // be added by the caller, as is done with kA[0].
    double pk = 1;
    for (double ci : c) {
        pk *= p;
        sum += ci * pk;
    }
    return sum;
}

// The density of pure ethanol at 20 °C, computed on first use.
double rhoEthanol20()
{
    // The density function doesn't call back into this one, so the initialisation can't recurse.
    static const double rho = ethanolWaterDensity(1, 20);
    return rho;
}

// Checks that also refuse a not-a-number.
bool within(double x, double lo, double hi) { return x >= lo && x <= hi; }

} // namespace

double ethanolWaterDensity(double p, double t)
{
    if (!within(p, 0, 1))
        throw ArgumentError(QStringLiteral("Kütlece alkol oranı 0-1 arasında olmalıdır."));
    if (!within(t, -20, 40))
        throw ArgumentError(QStringLiteral("Sıcaklık −20 ile +40 °C arasında olmalıdır."));
    const double d = t - 20;
    double rho = kA[0] + series(std::span(kA).subspan(1), p);
    rho += series(kB, d);
    const std::array<std::span<const double>, 5> c{kC1, kC2, kC3, kC4, kC5};
    // di holds the running power of d. At 20 °C d is 0, so the kB and mixed terms vanish and only
    // the kA polynomial remains.
    double di = 1;
    for (const auto& ci : c) {
        di *= d;
        rho += di * series(ci, p);
    }
    return rho;
}

// Volume percent is the ethanol mass per volume of mixture relative to that of pure ethanol, so p
// = 1 gives 100. The range of p is checked by the density call.
double massFractionToVolumePercent(double p) { return 100 * p * ethanolWaterDensity(p, 20) / rhoEthanol20(); }

double volumePercentToMassFraction(double v)
{
    if (!within(v, 0, 100))
        throw ArgumentError(QStringLiteral("Alkol derecesi 0-100 arasında olmalıdır."));
    double lo = 0;
    double hi = 1;
    for (int i = 0; i < kBisectionSteps; ++i) {
        const double mid = (lo + hi) / 2;
        const double strength = mid * 100 * ethanolWaterDensity(mid, 20) / rhoEthanol20();
        // Relies on strength rising with the mass fraction: a midpoint that is too weak becomes
        // the lower bound. For v = 0 the upper bound keeps halving, and the result is a tiny
        // positive number, not exactly 0.
        if (!(strength < v))
            hi = mid;
        else
            lo = mid;
    }
    return (lo + hi) / 2;
}

AlcoholmeterCorrection correctAlcoholmeterReading(double r, double t)
{
    if (!within(r, 0, 100))
        throw ArgumentError(QStringLiteral("Okunan derece 0-100 arasında olmalıdır."));
    if (!within(t, 0, 40))
        throw ArgumentError(QStringLiteral("Sıcaklık 0 ile 40 °C arasında olmalıdır."));
    // The density the reading stands for, the glass having expanded with t.
    const double rhoReading = ethanolWaterDensity(volumePercentToMassFraction(r), 20)
                              * (1 - (t - 20) * kGlassExpansion);
    // The density must lie between those of pure ethanol and pure water at t, or the bisection
    // would have no root to enclose. A reading of 0 at 30 °C stands for about 997.95 kg/m³, but
    // water there has about 995.65, so it is refused.
    if (rhoReading > ethanolWaterDensity(0, t) || rhoReading < ethanolWaterDensity(1, t))
        throw ArgumentError(QStringLiteral("Bu okuma bu sıcaklıkta su-etanol karışımı için mümkün değildir."));
    double lo = 0;
    double hi = 1;
    for (int i = 0; i < kBisectionSteps; ++i) {
        const double mid = (lo + hi) / 2;
        // The comparison runs opposite to the one for strength, because density falls as the mass
        // fraction rises: a midpoint that is too dense holds too little ethanol.
        if (!(ethanolWaterDensity(mid, t) > rhoReading))
            hi = mid;
        else
            lo = mid;
    }
    const double p = (lo + hi) / 2;
    return {r, t, massFractionToVolumePercent(p), 100 * p, ethanolWaterDensity(p, 20)};
}

AlcoholDilution computeAlcoholDilution(double target, double volume, double stock)
{
    if (!(stock > 0 && stock <= 100))
        throw ArgumentError(QStringLiteral("Eldeki alkol derecesi 0-100 arasında olmalıdır."));
    if (!(target > 0 && target <= 100))
        throw ArgumentError(QStringLiteral("İstenen alkol derecesi 0-100 arasında olmalıdır."));
    if (!(volume > 0))
        throw ArgumentError(QStringLiteral("Hacim 0'dan büyük olmalıdır."));
    if (target > stock)
        throw ArgumentError(QStringLiteral("İstenen alkol derecesi, eldeki alkol derecesinden büyük olamaz."));
    // The ratio first: equal strengths give exactly the whole volume and no water.
    const double stockVolume = volume * (target / stock);
    // For 1000 mL at 70 from stock at 96, the stock share is 1000 · 70/96 ≈ 729.17 mL and the
    // water the remaining 270.83 mL.
    return {target, volume, stock, stockVolume, volume - stockVolume};
}

AlcoholAlligation computeAlcoholAlligation(double high, double low, double target, double volume)
{
    for (double strength : {high, low, target})
        if (!within(strength, 0, 100))
            throw ArgumentError(QStringLiteral("Alkol dereceleri 0-100 arasında olmalıdır."));
    if (!(volume > 0))
        throw ArgumentError(QStringLiteral("Hacim 0'dan büyük olmalıdır."));
    if (!(high > low))
        throw ArgumentError(QStringLiteral("Yüksek derece, düşük dereceden büyük olmalıdır."));
    if (target < low || target > high)
        throw ArgumentError(QStringLiteral("İstenen derece, iki alkolün dereceleri arasında olmalıdır."));
    // Each strength's parts are the target's distance from the other one. With 96, 50 and 70 that
    // is 20 parts high to 26 low, so 1000 mL takes about 434.78 and 565.22 mL.
    const double highParts = target - low;
    const double lowParts = high - target;
    // Equals high − low up to rounding; the earlier check that high exceeds low keeps this divisor
    // above zero.
    const double sum = highParts + lowParts;
    return {high, low, target, highParts, lowParts, volume * highParts / sum, volume * lowParts / sum};
}

} // namespace rudo
