#pragma once
// Alcohol of a prescribed strength: the density of water-ethanol mixtures by
// the general formula of OIML R 22 (1975), strength by volume at 20 °C against
// mass fraction, the temperature correction of a glass alcoholmeter, dilution
// with water (C1·V1 = C2·V2) and mixing two strengths by the cross rule.
// Strengths are % v/v unless named mass, volumes mL, densities kg/m³,
// temperatures °C. Refused arguments throw ArgumentError with a Turkish message.

namespace rudo {

struct AlcoholDilution {
    double targetPercent;
    double finalVolumeMl;
    double stockPercent;
    double stockVolumeMl; // stock alcohol to take
    double waterVolumeMl; // water to add in theory (no contraction)
};

struct AlcoholAlligation {
    double highPercent;
    double lowPercent; // 0 stands for water
    double targetPercent;
    double highParts;
    double lowParts;
    double highVolumeMl;
    double lowVolumeMl;
};

struct AlcoholmeterCorrection {
    double readingPercent; // what the alcoholmeter shows
    double temperatureC;   // of the liquid
    double truePercent;    // by volume at 20 °C
    double massPercent;    // % w/w
    double density20;      // kg/m³ at 20 °C
};

// Mass fraction 0…1, temperature −20…40 °C → density.
double ethanolWaterDensity(double massFraction, double temperatureC);
// Mass fraction → % by volume at 20 °C.
double massFractionToVolumePercent(double massFraction);
// % by volume at 20 °C (0…100) → mass fraction.
double volumePercentToMassFraction(double volumePercent);
// A reading (0…100 %) of a glass alcoholmeter adjusted at 20 °C, taken at
// 0…40 °C, as the true strength; a reading no water-ethanol mixture can give
// at that temperature is refused.
AlcoholmeterCorrection correctAlcoholmeterReading(double readingPercent, double temperatureC);
// The stock alcohol and water for a final volume of the target strength.
AlcoholDilution computeAlcoholDilution(double targetPercent, double finalVolumeMl, double stockPercent);
// The volumes of a high and a low strength (0: water) giving the target.
AlcoholAlligation computeAlcoholAlligation(double highPercent, double lowPercent, double targetPercent,
                                           double totalVolumeMl);

} // namespace rudo
