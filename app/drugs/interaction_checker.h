#pragma once
// Interaction rules read from the reference's own field notes under the four
// interaction branches, the identities of drugs, substances, classes and
// alcohol, and the matching of identities against the rules' sides.
#include "reference/content_item.h"
#include "reference/menu_node.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace rudo {

// Ordered from the most severe; the order is the sort key.
enum class InteractionSeverity { x = 0, d, c, b, a, unknown };

QString severityCode(InteractionSeverity severity);
QString severityLabel(InteractionSeverity severity);
// The badge colour as 0xRRGGBB.
unsigned severityColor(InteractionSeverity severity);
inline int severityPosition(InteractionSeverity severity) { return static_cast<int>(severity); }

struct InteractionRule {
    QString noteId;
    QString title;
    InteractionSeverity severity = InteractionSeverity::unknown;
    QString sideA; // folded
    QString sideB; // folded
};

struct DrugIdentity {
    QString label;
    QStringList substances; // folded, each followed by its spelling aliases
    QStringList keywords;   // folded class keywords, or the folded free text
    std::optional<QString> group;

    // A typed substance or class name.
    static DrugIdentity free(const QString& text);
    // Alcohol: "Alkol", substances "alkol" and "etanol", keyword "alkol".
    static const DrugIdentity& alcohol();
};

struct InteractionHit {
    DrugIdentity first;
    DrugIdentity second;
    InteractionRule rule;
};

// The four interaction menu titles, as stored in the tree.
const QStringList& interactionMenuTitles();
// The 45 salt and form words never taken as a substance keyword (folded).
const QStringList& saltAndFormWords();
struct AtcClassRow {
    const char* prefix;
    QStringList keywords;
};
// The 43 ATC prefix rows, in order.
const std::vector<AtcClassRow>& atcClassKeywords();

std::vector<InteractionRule> buildInteractionRules(const std::vector<MenuNode>& menus,
                                                   const std::vector<ContentItem>& contents);
InteractionSeverity severityOf(const std::optional<QString>& text);
DrugIdentity identityOf(const std::optional<QString>& activeSubstance, const std::optional<QString>& atc,
                        const std::optional<QString>& equivalenceGroup, const QString& label);
std::optional<QString> substanceKeyword(const QString& text);
bool identityMatchesSide(const DrugIdentity& identity, const QString& side);
// Rules naming the identity on either side, most severe first, then by title.
std::vector<InteractionRule> rulesForDrug(const DrugIdentity& identity, const std::vector<InteractionRule>& rules);
// Every pair i < j hit by a rule, once per pair and note; most severe first, then by title.
std::vector<InteractionHit> checkInteractions(const std::vector<DrugIdentity>& identities,
                                              const std::vector<InteractionRule>& rules);

} // namespace rudo
