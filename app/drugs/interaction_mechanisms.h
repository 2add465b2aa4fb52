#pragma once
// Built-in, cited mechanism rules for risks that no single interaction note
// can state: the same substance twice, class loads, enzyme and transporter
// effects, known pairs, and food and alcohol. Constant tables and pure functions.
#include "drugs/interaction_checker.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace rudo {

struct MechanismSource {
    QString title;
};

struct MechanismFinding {
    QString id;
    QString title;
    QString why;
    QString advice;
    InteractionSeverity severity = InteractionSeverity::unknown;
    MechanismSource source;
    QStringList drugs;
};

struct PairRule {
    QString id;
    QString title;
    QString why;
    QString advice;
    InteractionSeverity severity;
    MechanismSource source;
    QStringList sideA;
    QStringList sideB;
};

struct EnzymeRole {
    QString name;
    QStringList inhibitors;
    QStringList inducers;
    QStringList substrates;
    MechanismSource source;
    std::vector<std::pair<QString, MechanismSource>> substrateSources;
    bool transporter = false;
    std::optional<QString> advice;
    // substrate key → inhibitor keys it must not be combined with
    std::vector<std::pair<QString, QStringList>> contraindicated;
};

struct MechanismClass {
    QString id;
    QString title;
    QString why;
    QString advice;
    InteractionSeverity severity;
    MechanismSource source;
    std::vector<std::pair<QString, int>> weights;
    int threshold = 0;
};

struct DietaryRule {
    QString id;
    QString trigger;
    QString title;
    QString why;
    QString advice;
    InteractionSeverity severity;
    MechanismSource source;
    QStringList drugs;
};

// The tables, in their fixed order.
QString cyp450TableTitle();
const std::vector<PairRule>& pairRules();
const std::vector<EnzymeRole>& enzymeRoles();
const std::vector<MechanismClass>& mechanismClasses();
const std::vector<DietaryRule>& foodRules();
const std::vector<DietaryRule>& alcoholRules();
// The four prodrug substrate keys and their advice for inhibition findings.
const std::vector<std::pair<QString, QString>>& prodrugAdvice();

// All findings for the drugs, sorted by severity, then title.
std::vector<MechanismFinding> mechanismFindings(const std::vector<DrugIdentity>& identities, bool alcohol,
                                                const QStringList& foods);
// The triggers of the food rows, in table order.
QStringList dietaryTriggers();

bool sameSubstance(const DrugIdentity& a, const DrugIdentity& b);
std::vector<DrugIdentity> collapseDuplicates(const std::vector<DrugIdentity>& identities);
std::vector<MechanismFinding> duplicateFindings(const std::vector<DrugIdentity>& identities);
std::vector<MechanismFinding> classFindings(const std::vector<DrugIdentity>& identities);
std::vector<MechanismFinding> enzymeFindings(const std::vector<DrugIdentity>& identities);
std::vector<MechanismFinding> pairFindings(const std::vector<DrugIdentity>& identities);
std::vector<MechanismFinding> dietaryFindings(const std::vector<DrugIdentity>& identities, bool alcohol,
                                              const QStringList& foods);

} // namespace rudo
