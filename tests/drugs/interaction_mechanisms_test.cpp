/*
 * Checks the table-driven findings that explain why drugs interact, beyond the written notes. Drug
 * identities go through separate finders for enzymes, drug pairs, class loads, food and alcohol,
 * and duplicates. The combined function also takes the alcohol flag and the ticked foods, and
 * returns findings sorted by severity and title. Most checks look a finding up by its id, which is
 * built from table keys and so stays the same whatever label a drug carries, except for pair
 * rules, whose ids end in the labels.
 */
#include "drugs/interaction_mechanisms.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace rudo;

namespace {

// The group comes before the ATC code here, while identityOf takes them the other way round; both
// are optional strings, so a mix-up would compile.
DrugIdentity drug(const char* substance, const char* label, std::optional<QString> group = std::nullopt,
                  std::optional<QString> atc = std::nullopt)
{
    return identityOf(QString::fromUtf8(substance), atc, group, QString::fromUtf8(label));
}

// The result points into the given vector, so that vector must outlive it. A temporary may be
// passed only where the pointer is tested for null within the same expression.
const MechanismFinding* findById(const std::vector<MechanismFinding>& findings, const QString& id)
{
    const auto it = std::find_if(findings.begin(), findings.end(),
                                 [&](const MechanismFinding& f) { return f.id == id; });
    return it == findings.end() ? nullptr : &*it;
}

bool anyIdStartsWith(const std::vector<MechanismFinding>& findings, const QString& prefix)
{
    return std::any_of(findings.begin(), findings.end(),
                       [&](const MechanismFinding& f) { return f.id.startsWith(prefix); });
}

} // namespace

// The counts are fixed on purpose: adding or removing a table row has to be followed here.
TEST(InteractionMechanismsTest, TablesHaveTheirRows)
{
    EXPECT_EQ(pairRules().size(), 23u);
    EXPECT_EQ(enzymeRoles().size(), 8u);
    EXPECT_EQ(mechanismClasses().size(), 6u);
    EXPECT_EQ(foodRules().size(), 7u);
    EXPECT_EQ(alcoholRules().size(), 5u);
    EXPECT_EQ(prodrugAdvice().size(), 4u);
    EXPECT_EQ(dietaryTriggers().first(), QStringLiteral("Greyfurt"));
    EXPECT_EQ(enzymeRoles().front().source.title, QStringLiteral("CYP450 ilaç etkileşim tablosu"));
}

// Enzyme ids read enzyme, "inh" or "ind", the key of the acting drug, the key of the affected one.
// The keys come from the tables, so "fluoksetin hidroklorür" appears as "fluoksetin", while titles
// and texts use the labels "Fluoks" and "Pimo".
TEST(InteractionMechanismsTest, ContraindicatedAndProdrugInhibition)
{
    const auto fp = mechanismFindings({drug("fluoksetin hidroklorür", "Fluoks"), drug("pimozid", "Pimo")}, false, {});
    const MechanismFinding* f = findById(fp, "CYP2D6-inh-fluoksetin-pimozid");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->severity, InteractionSeverity::x);
    EXPECT_TRUE(f->why.endsWith(QStringLiteral(" KÜB'e göre birlikte kullanım KONTRENDİKEDİR.")));
    EXPECT_TRUE(f->why.startsWith(QStringLiteral("Fluoks CYP2D6 enzimini bloke eder; Pimo")));
    EXPECT_EQ(f->advice, QStringLiteral("Birlikte kullanılmamalı; hekime danışılmalı."));
    EXPECT_TRUE(f->source.title.startsWith(QStringLiteral("NÖROFREN")));
    EXPECT_EQ(f->drugs, (QStringList{"Fluoks", "Pimo"}));
    EXPECT_EQ(fp.front().severity, InteractionSeverity::x);

    const auto pc = mechanismFindings({drug("paroksetin", "Parok"), drug("kodein fosfat", "Kod")}, false, {});
    f = findById(pc, "CYP2D6-inh-paroksetin-kodein");
    ASSERT_TRUE(f);
    // Kodein is activated by the blocked enzyme, so the text warns of a weaker effect and the
    // advice speaks of missing pain relief, not of too high a level.
    EXPECT_EQ(f->severity, InteractionSeverity::d);
    EXPECT_EQ(f->why, QStringLiteral("Parok CYP2D6 enzimini bloke eder. Kod bir ÖN İLAÇTIR: etkin biçime bu enzimle "
                                     "dönüşür, dolayısıyla etkisi AZALIR ya da hiç oluşmaz."));
    EXPECT_EQ(f->advice, QStringLiteral("Ağrı kesici etki alınamayabilir; alternatif analjezik hekimle konuşulmalı."));

    const auto rs = mechanismFindings({drug("rifampisin", "Rif"), drug("simvastatin", "Simva")}, false, {});
    f = findById(rs, "CYP3A4-ind-rifampisin-simvastatin");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->title, QStringLiteral("CYP3A4: Rif → Simva"));
    EXPECT_EQ(f->severity, InteractionSeverity::d);

    // One drug matching two inducer keys gives two findings with one title.
    const auto two = enzymeFindings({drug("sarikantaron + hypericum", "Kantaron"), drug("digoksin", "Dig")});
    // One product holding two listed inducers gives a finding for each, and only the key in the id
    // tells them apart.
    EXPECT_TRUE(findById(two, "P-gp (taşıyıcı)-ind-sarikantaron-digoksin"));
    EXPECT_TRUE(findById(two, "P-gp (taşıyıcı)-ind-hypericum-digoksin"));
}

TEST(InteractionMechanismsTest, PairsAlcoholAndOrdering)
{
    // Alcohol and ticked foods alone give nothing; there has to be a drug for them to act on.
    EXPECT_TRUE(mechanismFindings({}, true, dietaryTriggers()).empty());
    // A pair rule needs two entries of the list. Fenelzin alone does not pair with itself;
    // together with moklobemid the rule applies and both labels are appended to its id.
    EXPECT_FALSE(anyIdStartsWith(mechanismFindings({drug("fenelzin sülfat", "Nardil")}, false, {}), "fenelzin-maoi"));
    EXPECT_TRUE(
        findById(pairFindings({drug("fenelzin", "Nardil"), drug("moklobemid", "Mok")}), "fenelzin-maoi-Nardil-Mok"));

    const std::vector<DrugIdentity> mw{drug("metronidazol", "Metro"), drug("varfarin sodyum", "Coumadin")};
    const auto sober = mechanismFindings({mw[0]}, false, {});
    EXPECT_TRUE(sober.empty());
    const auto drinking = mechanismFindings(mw, true, {});
    ASSERT_FALSE(drinking.empty());
    EXPECT_EQ(drinking.front().id, "disulfiram");
    EXPECT_EQ(drinking.front().title, QStringLiteral("Alkol · Disülfiram benzeri tepki"));
    EXPECT_TRUE(findById(drinking, "CYP2C9-inh-metronidazol-varfarin"));
    // Compares each finding with the one before it. Equal titles are allowed because two findings
    // of the same severity may share one.
    for (std::size_t i = 1; i < drinking.size(); ++i) {
        const auto& a = drinking[i - 1];
        const auto& b = drinking[i];
        EXPECT_TRUE(severityPosition(a.severity) < severityPosition(b.severity)
                    || (a.severity == b.severity && a.title <= b.title));
    }

    // A ticked food that matches no drug gives nothing; a matching one does.
    EXPECT_TRUE(dietaryFindings({mw[0]}, false, {QStringLiteral("Greyfurt")}).empty());
    const auto food = dietaryFindings({drug("simvastatin", "Simva")}, false, {QStringLiteral("Greyfurt")});
    ASSERT_EQ(food.size(), 1u);
    EXPECT_EQ(food[0].title, QStringLiteral("Greyfurt · Greyfurt CYP3A4'ü bloke eder"));
}

// The number of drugs alone does not decide: risperidon with sertralin stays below the
// anticholinergic threshold, as amitriptilin alone does, while karbamazepin with furosemid reaches
// it.
TEST(InteractionMechanismsTest, ClassLoadsUseWeightsAndThresholds)
{
    const auto ids = [](const std::vector<MechanismFinding>& fs) {
        QStringList out;
        for (const auto& f : fs)
            out.append(f.id);
        return out;
    };
    EXPECT_TRUE(ids(classFindings({drug("amiodaron", "Amio"), drug("sitalopram", "Cital")})).contains("qt"));
    EXPECT_FALSE(ids(classFindings({drug("amitriptilin", "Ami")})).contains("antikolinerjik"));
    EXPECT_FALSE(ids(classFindings({drug("risperidon", "Ris"), drug("sertralin", "Ser")})).contains("antikolinerjik"));
    const auto cf = classFindings({drug("karbamazepin", "Karba"), drug("furosemid", "Furo")});
    ASSERT_TRUE(ids(cf).contains("antikolinerjik"));
}

// When both drugs have a group, different groups keep them apart even with an equal substance, as
// with a and c. Without groups the substance decides, with its salt ignored. Two drugs without a
// substance are never the same, or unknown products would be reported as duplicates of each other.
TEST(InteractionMechanismsTest, DuplicatesAndSameSubstance)
{
    const auto a = drug("amlodipin besilat", "Norvasc", QStringLiteral("G1"));
    const auto b = drug("amlodipin", "Amlo", QStringLiteral("G1"));
    const auto c = drug("amlodipin", "Başka", QStringLiteral("G2"));
    EXPECT_FALSE(sameSubstance(a, c));
    EXPECT_TRUE(sameSubstance(drug("amlodipin", "X"), drug("amlodipin besilat", "Y")));
    EXPECT_FALSE(sameSubstance(drug("", "X"), drug("", "X")));

    // The duplicates a and b are found although c stands between them, and the title names them in
    // list order.
    const auto dup = duplicateFindings({a, c, b});
    ASSERT_EQ(dup.size(), 1u);
    EXPECT_EQ(dup[0].id, "mukerrer-amlodipin");
    EXPECT_EQ(dup[0].title, QStringLiteral("Terapötik mükerrerlik: Norvasc + Amlo"));
    EXPECT_EQ(dup[0].severity, InteractionSeverity::d);
    // The first of the duplicates stays and later ones are dropped, so "Amlo" disappears and the
    // order of the rest is kept.
    const auto collapsed = collapseDuplicates({a, c, b});
    ASSERT_EQ(collapsed.size(), 2u);
    EXPECT_EQ(collapsed[0].label, "Norvasc");
    EXPECT_EQ(collapsed[1].label, QStringLiteral("Başka"));
}
