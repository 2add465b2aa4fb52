#pragma once
// Kidney function: the Cockcroft-Gault creatinine clearance with the body
// weight chosen by the ideal-weight rule, the CKD-EPI 2021 and MDRD eGFR for
// comparison, and the stage of a clearance. Age in whole years, weight in kg,
// height in cm, serum creatinine in mg/dL; all functions are pure.
namespace rudo {

enum class Sex { male, female };
enum class WeightBasis { actual, ideal, adjusted };
enum class RenalStage { normal, mild, moderate, severe, endStage };

struct CrClResult {
    double actualWeightKg;
    double idealWeightKg;
    double adjustedWeightKg;
    WeightBasis basis;
    double usedWeightKg;
    double crcl;
    double crclActual;
    double crclIdeal;
    double crclAdjusted;
    RenalStage stage;
    double egfrCkdEpi;
    double egfrMdrd;
};

// mL/min; throws ArgumentError "Serum kreatinin 0'dan büyük olmalıdır." when
// the creatinine is not above 0.
double cockcroftGault(int age, Sex sex, double scrMgDl, double weightKg);

// The whole result; the same error as cockcroftGault before computing anything.
CrClResult computeCrCl(int age, Sex sex, double actualWeightKg, double heightCm, double scrMgDl);

// eGFR in mL/min/1.73 m²; callers pass a creatinine above 0.
double ckdEpi2021(int age, Sex sex, double scrMgDl);
double mdrd(int age, Sex sex, double scrMgDl);

// The stage of a clearance taken on its one-decimal value, so it agrees with
// the printed number. NaN and −∞ are end stage, +∞ normal.
RenalStage classifyRenal(double clearance);

} // namespace rudo
