/*
 * Gives each laboratory analyte its two unit labels and the factor between them, and turns a typed
 * value back into conventional units. The three switches belong together: an analyte without a
 * case in them gets an empty label and the factor 1.
 */
#include "core/lab_units.h"

namespace rudo {

QString labConventionalUnit(LabAnalyte analyte)
{
    switch (analyte) {
    case LabAnalyte::creatinine:
    case LabAnalyte::bilirubin:
        return QStringLiteral("mg/dL");
    case LabAnalyte::albumin:
        return QStringLiteral("g/dL");
    }
    return {};
}

QString labSiUnit(LabAnalyte analyte)
{
    switch (analyte) {
    case LabAnalyte::creatinine:
    case LabAnalyte::bilirubin:
        return QStringLiteral("µmol/L");
    case LabAnalyte::albumin:
        return QStringLiteral("g/L");
    }
    return {};
}

QString labUnit(LabAnalyte analyte, bool si) { return si ? labSiUnit(analyte) : labConventionalUnit(analyte); }

double labSiFactor(LabAnalyte analyte)
{
    switch (analyte) {
    case LabAnalyte::creatinine:
        return 88.4;
    case LabAnalyte::bilirubin:
        return 17.1;
    case LabAnalyte::albumin:
        return 10.0;
    }
    return 1.0;
}

double labToConventional(LabAnalyte analyte, double value, bool si)
{
    // Creatinine typed as 176.8 µmol/L gives 176.8 / 88.4 = 2 mg/dL.
    return si ? value / labSiFactor(analyte) : value;
}

} // namespace rudo
