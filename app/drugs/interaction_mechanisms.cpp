/*
 * Runs the constant rule tables over a list of drug identities and turns each match into a finding
 * with text, advice, severity and source. mechanismFindings drives it: the duplicate pass sees the
 * full list, while the class, enzyme, pair and dietary passes see a list in which products
 * sameSubstance equates are collapsed to one. The passes share no state and match drugs to table
 * keys through identityMatchesSide. Their results are joined and then sorted by severity and
 * title, so the order inside a pass matters only for ties.
 */
#include "drugs/interaction_mechanisms.h"

#include <QSet>

#include <algorithm>

namespace rudo {
namespace {

// Starts with a space because it is appended directly to the finished sentence in enzymeFindings.
const QString kContraindicatedSuffix = QStringLiteral(" KÜB'e göre birlikte kullanım KONTRENDİKEDİR.");
const QString kContraindicatedAdvice = QStringLiteral("Birlikte kullanılmamalı; hekime danışılmalı.");
const QString kDefaultInhibitionAdvice = QStringLiteral(
    "Doz azaltımı ya da alternatif gerekebilir; yan etki belirtileri izlenmeli.");
const QString kInductionAdvice = QStringLiteral("Tedavi yanıtı izlenmeli; doz ayarı gerekebilir.");

bool matchesAny(const DrugIdentity& drug, const QStringList& keys)
{
    // An empty key list matches no drug, so a rule with an empty side produces nothing.
    for (const QString& key : keys)
        if (identityMatchesSide(drug, key))
            return true;
    return false;
}

// Every (drug, key) with the drug matching the key; drugs in order, keys in set order.
std::vector<std::pair<const DrugIdentity*, QString>> matchesOf(const std::vector<DrugIdentity>& drugs,
                                                               const QStringList& keys)
{
    // The pointers refer into the caller's vector, which must stay alive and unchanged while the
    // result is used. A drug that matches two keys is listed twice, once with each key.
    std::vector<std::pair<const DrugIdentity*, QString>> out;
    for (const DrugIdentity& d : drugs)
        for (const QString& key : keys)
            if (identityMatchesSide(d, key))
                out.emplace_back(&d, key);
    return out;
}

std::optional<QString> prodrugAdviceOf(const QString& key)
{
    // The comparison is exact, so a row takes effect only if its key is spelled just like the
    // substrate key in the enzyme table.
    for (const auto& [k, advice] : prodrugAdvice())
        if (k == key)
            return advice;
    return std::nullopt;
}

MechanismSource sourceFor(const EnzymeRole& role, const QString& substrate)
{
    // A source given for this one substrate takes precedence over the source of the whole role.
    for (const auto& [key, source] : role.substrateSources)
        if (key == substrate)
            return source;
    return role.source;
}

bool isContraindicated(const EnzymeRole& role, const QString& substrate, const QString& inhibitor)
{
    // Both arguments are table keys, not drug labels. The first row for the substrate decides, so
    // all its inhibitors belong in a single row.
    for (const auto& [key, inhibitors] : role.contraindicated)
        if (key == substrate)
            return inhibitors.contains(inhibitor);
    return false;
}

} // namespace

// A substrate listed here also changes the meaning of a finding: enzymeFindings then says that
// blocking the enzyme weakens the drug and that speeding it up may strengthen it, the reverse of
// other substrates.
const std::vector<std::pair<QString, QString>>& prodrugAdvice()
{
    static const QString analgesic = QStringLiteral(
        "Ağrı kesici etki alınamayabilir; alternatif analjezik hekimle konuşulmalı.");
    static const std::vector<std::pair<QString, QString>> rows{
        {QStringLiteral("kodein"), analgesic},
        {QStringLiteral("tramadol"), analgesic},
        {QStringLiteral("tamoksifen"),
         QStringLiteral("Tamoksifenin etkinliği azalabilir. CYP2D6'yı güçlü inhibe etmeyen bir antidepresana geçiş "
                        "(ör. venlafaksin, sitalopram, essitalopram) hekimle değerlendirilmeli.")},
        {QStringLiteral("klopidogrel"),
         QStringLiteral("Klopidogrelin antiagregan etkisi azalabilir. Mide koruması gerekiyorsa pantoprazol ya da "
                        "famotidin tercih edilir; alternatif antiagregan hekimle değerlendirilmeli.")},
    };
    return rows;
}

QStringList dietaryTriggers()
{
    // These are the exact texts dietaryFindings looks for in its foods argument, so a caller
    // should hand them back unchanged.
    QStringList out;
    for (const DietaryRule& r : foodRules())
        out.append(r.trigger);
    return out;
}

// Decides in steps: the same object, then the equivalence groups, then a shared substance name.
// The relation is not transitive: if B has no group but shares a name with A and with C, it equals
// both, while A and C with different groups stay distinct.
bool sameSubstance(const DrugIdentity& a, const DrugIdentity& b)
{
    if (&a == &b)
        return true;
    // When both groups are known their comparison is final; two different groups give false even
    // if a substance name is shared.
    if (a.group && b.group)
        return *a.group == *b.group;
    // Without names on both sides there is nothing to compare, so the drugs count as different.
    if (a.substances.isEmpty() || b.substances.isEmpty())
        return false;
    // Names under four characters are skipped, so a short abbreviation shared by chance cannot
    // make two drugs equal. Checking one list against the other is enough, since a shared name is
    // in both.
    for (const QString& s : a.substances)
        if (s.size() >= 4 && b.substances.contains(s))
            return true;
    return false;
}

// Keeps the first drug of each substance, in input order. Because sameSubstance is not transitive,
// the order can matter: if A equals B and B equals C but A differs from C, the order A, B, C keeps
// A and C, while B, A, C keeps only B.
std::vector<DrugIdentity> collapseDuplicates(const std::vector<DrugIdentity>& identities)
{
    std::vector<DrugIdentity> kept;
    for (const DrugIdentity& d : identities) {
        const bool duplicate = std::any_of(kept.begin(), kept.end(),
                                           [&d](const DrugIdentity& k) { return sameSubstance(k, d); });
        if (!duplicate)
            kept.push_back(d);
    }
    return kept;
}

// Builds one finding for each group of equal drugs rather than one for each pair. With drugs 0 and
// 2 equal, i = 0 collects both and marks 2, i = 1 finds no partner and is dropped, and i = 2 is
// skipped as marked.
std::vector<MechanismFinding> duplicateFindings(const std::vector<DrugIdentity>& identities)
{
    std::vector<MechanismFinding> out;
    std::vector<char> marked(identities.size(), 0);
    for (std::size_t i = 0; i < identities.size(); ++i) {
        if (marked[i])
            continue;
        // Later drugs are compared with this first member only, not with each other, just as the
        // group's id is taken from it.
        std::vector<const DrugIdentity*> group{&identities[i]};
        for (std::size_t j = i + 1; j < identities.size(); ++j) {
            if (!marked[j] && sameSubstance(identities[i], identities[j])) {
                group.push_back(&identities[j]);
                marked[j] = 1;
            }
        }
        if (group.size() < 2)
            continue;
        QStringList labels;
        for (const DrugIdentity* d : group)
            labels.append(d->label);
        const DrugIdentity& first = *group.front();
        MechanismFinding f;
        // Two drugs can be equal through their group alone and have no substance names; the label
        // then stands in, so the id keeps a distinguishing part.
        f.id = QStringLiteral("mukerrer-") + (first.substances.isEmpty() ? first.label : first.substances.first());
        f.title = QStringLiteral("Terapötik mükerrerlik: ") + labels.join(QStringLiteral(" + "));
        f.why = QStringLiteral("Bu ürünler aynı etkin maddeyi taşıyor. Birlikte verilirse hasta aynı ilacı iki kez "
                               "almış olur; doz katlanır ve doza bağlı yan etki riski artar.");
        f.advice = QStringLiteral("Ürünlerden biri çıkarılmalı ya da hekime danışılmalı. Hasta evinde aynı etkin "
                                  "maddeyi başka bir marka adıyla kullanıyor olabilir; sorun.");
        f.severity = InteractionSeverity::d;
        f.source = {QStringLiteral("TİTCK KÜB/KT")};
        f.drugs = labels;
        out.push_back(std::move(f));
    }
    return out;
}

// Adds up the weights of the drugs that fall in a class. With a threshold of 3, drugs weighing 2
// and 1 are reported, two drugs weighing 1 are not, and a single drug weighing 3 is not either,
// since at least two drugs are required.
std::vector<MechanismFinding> classFindings(const std::vector<DrugIdentity>& identities)
{
    std::vector<MechanismFinding> out;
    for (const MechanismClass& cls : mechanismClasses()) {
        QStringList labels;
        int sum = 0;
        for (const DrugIdentity& d : identities) {
            // A drug counts once, with the highest weight among its matching keys. Starting from 0
            // means that a key with a weight of 0 or less has no effect.
            int weight = 0;
            for (const auto& [key, w] : cls.weights)
                if (w > weight && identityMatchesSide(d, key))
                    weight = w;
            if (weight > 0) {
                labels.append(d.label);
                sum += weight;
            }
        }
        if (labels.size() >= 2 && sum >= cls.threshold)
            out.push_back({cls.id, cls.title, cls.why, cls.advice, cls.severity, cls.source, labels});
    }
    return out;
}

namespace {

QString inhibitionWhy(const EnzymeRole& role, const QString& inhibitor, const QString& substrate, bool prodrug)
{
    // Tested before the transporter case because the outcome is reversed: a prodrug loses effect
    // where other substrates rise in the blood.
    if (prodrug)
        return inhibitor + u' ' + role.name + QStringLiteral(" enzimini bloke eder. ") + substrate
               + QStringLiteral(
                   " bir ÖN İLAÇTIR: etkin biçime bu enzimle dönüşür, dolayısıyla etkisi AZALIR ya da hiç oluşmaz.");
    if (role.transporter)
        return inhibitor + u' ' + role.name + QStringLiteral(" taşıyıcısını bloke eder; ") + substrate
               + QStringLiteral(" bu taşıyıcıyla taşındığı için kan düzeyi ve yan etki riski yükselir.");
    return inhibitor + u' ' + role.name + QStringLiteral(" enzimini bloke eder; ") + substrate
           + QStringLiteral(" bu enzimle yıkıldığı için kan düzeyi ve yan etki riski yükselir.");
}

} // namespace

// For each role, every matching substrate is crossed with the inhibitors and then with the
// inducers. A drug matching several keys yields a finding for each key pair.
std::vector<MechanismFinding> enzymeFindings(const std::vector<DrugIdentity>& identities)
{
    std::vector<MechanismFinding> out;
    for (const EnzymeRole& role : enzymeRoles()) {
        const auto inhibitors = matchesOf(identities, role.inhibitors);
        const auto inducers = matchesOf(identities, role.inducers);
        const auto substrates = matchesOf(identities, role.substrates);
        for (const auto& [sDrug, s] : substrates) {
            const std::optional<QString> prodrug = prodrugAdviceOf(s);
            for (const auto& [iDrug, i] : inhibitors) {
                // One drug can be both inhibitor and substrate of the same enzyme; without this
                // check it would be reported as interacting with itself.
                if (sameSubstance(*iDrug, *sDrug))
                    continue;
                // Looked up by the matched keys, so the verdict does not depend on how the drug is
                // labelled.
                const bool contraindicated = isContraindicated(role, s, i);
                MechanismFinding f;
                f.why = inhibitionWhy(role, iDrug->label, sDrug->label, prodrug.has_value());
                if (contraindicated)
                    f.why += kContraindicatedSuffix;
                // The most specific advice wins: contraindication first, then the prodrug's own
                // advice, then the role's, then the default.
                f.advice = contraindicated ? kContraindicatedAdvice
                           : prodrug       ? *prodrug
                                           : role.advice.value_or(kDefaultInhibitionAdvice);
                f.severity = contraindicated ? InteractionSeverity::x : InteractionSeverity::d;
                f.id = role.name + QStringLiteral("-inh-") + i + u'-' + s;
                f.title = role.name + QStringLiteral(": ") + iDrug->label + QStringLiteral(" → ") + sDrug->label;
                f.source = sourceFor(role, s);
                f.drugs = {iDrug->label, sDrug->label};
                out.push_back(std::move(f));
            }
            for (const auto& [nDrug, n] : inducers) {
                if (sameSubstance(*nDrug, *sDrug))
                    continue;
                MechanismFinding f;
                // Induction works the other way round from inhibition: a prodrug is activated
                // faster, while another substrate is broken down faster and may fail.
                f.why = prodrug ? nDrug->label + u' ' + role.name
                                      + QStringLiteral(" enzimini hızlandırır; ön ilaç olan ") + sDrug->label
                                      + QStringLiteral(" daha hızlı etkin biçime döner, etki ve yan etki artabilir.")
                                : nDrug->label + u' ' + role.name + QStringLiteral(" enzimini hızlandırır; ")
                                      + sDrug->label + QStringLiteral(" daha çabuk yıkıldığı için etkisiz kalabilir.");
                // Inducers get this one advice for every substrate; the role's and the prodrug's
                // advice are written for inhibition.
                f.advice = kInductionAdvice;
                f.severity = InteractionSeverity::d;
                f.id = role.name + QStringLiteral("-ind-") + n + u'-' + s;
                f.title = role.name + QStringLiteral(": ") + nDrug->label + QStringLiteral(" → ") + sDrug->label;
                f.source = sourceFor(role, s);
                f.drugs = {nDrug->label, sDrug->label};
                out.push_back(std::move(f));
            }
        }
    }
    return out;
}

// Collects the drugs on each side of a rule and reports every cross pair. A drug may stand on both
// sides; sameSubstance keeps it from being paired with itself.
std::vector<MechanismFinding> pairFindings(const std::vector<DrugIdentity>& identities)
{
    std::vector<MechanismFinding> out;
    for (const PairRule& rule : pairRules()) {
        std::vector<const DrugIdentity*> sideA, sideB;
        for (const DrugIdentity& d : identities) {
            if (matchesAny(d, rule.sideA))
                sideA.push_back(&d);
            if (matchesAny(d, rule.sideB))
                sideB.push_back(&d);
        }
        // Catches entries that differ as identities but carry the same labels. It is new for each
        // rule, so another rule can still report the same two drugs.
        QSet<QString> reported;
        for (const DrugIdentity* a : sideA) {
            for (const DrugIdentity* b : sideB) {
                if (sameSubstance(*a, *b))
                    continue;
                const QString key = a->label + u'|' + b->label;
                if (reported.contains(key))
                    continue;
                reported.insert(key);
                out.push_back({rule.id + u'-' + a->label + u'-' + b->label,
                               rule.title,
                               rule.why,
                               rule.advice,
                               rule.severity,
                               rule.source,
                               {a->label, b->label}});
            }
        }
    }
    return out;
}

std::vector<MechanismFinding> dietaryFindings(const std::vector<DrugIdentity>& identities, bool alcohol,
                                              const QStringList& foods)
{
    std::vector<MechanismFinding> out;
    // Gives one finding per row that names all affected drugs together, and none when no drug
    // matches.
    const auto apply = [&](const DietaryRule& row) {
        QStringList labels;
        for (const DrugIdentity& d : identities)
            if (matchesAny(d, row.drugs))
                labels.append(d.label);
        if (!labels.isEmpty())
            out.push_back({row.id, row.trigger + QStringLiteral(" · ") + row.title, row.why, row.advice, row.severity,
                           row.source, labels});
    };
    // Walks the table rather than the chosen foods, so findings come in table order and a food
    // chosen twice is not reported twice.
    for (const DietaryRule& row : foodRules())
        if (foods.contains(row.trigger))
            apply(row);
    if (alcohol)
        for (const DietaryRule& row : alcoholRules())
            apply(row);
    return out;
}

std::vector<MechanismFinding> mechanismFindings(const std::vector<DrugIdentity>& identities, bool alcohol,
                                                const QStringList& foods)
{
    // Without collapsing, two brands of one substance would be counted twice in a class sum and
    // would repeat each enzyme and pair finding.
    const std::vector<DrugIdentity> collapsed = collapseDuplicates(identities);
    // Needs the uncollapsed list, because collapsing removes the very repeats this pass looks for.
    std::vector<MechanismFinding> out = duplicateFindings(identities);
    for (auto&& part : {classFindings(collapsed), enzymeFindings(collapsed), pairFindings(collapsed),
                        dietaryFindings(collapsed, alcohol, foods)})
        out.insert(out.end(), part.begin(), part.end());
    // Severity x has position 0 and so comes first. Titles compare by character code, not by
    // Turkish alphabet, so "Ç" sorts after "Z". Being stable, the sort leaves full ties in pass
    // order: duplicates, classes, enzymes, pairs, diet.
    std::stable_sort(out.begin(), out.end(), [](const MechanismFinding& a, const MechanismFinding& b) {
        if (a.severity != b.severity)
            return severityPosition(a.severity) < severityPosition(b.severity);
        return a.title < b.title;
    });
    return out;
}

} // namespace rudo
