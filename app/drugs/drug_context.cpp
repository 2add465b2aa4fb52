/*
 * Builds the context of one drug in three steps: searching, sorting and counting. The drug's
 * identity gives up to three long substance names, to which the barcode is added, and the results
 * of these searches are merged by item id. Each hit then goes to the first section with a keyword
 * in its folded menu path; a hit that fits no section is dropped. The interaction rules are
 * counted from the same identity and do not depend on the hits.
 */
#include "drugs/drug_context.h"

#include "core/turkish_text.h"
#include "notes/global_search.h"

#include <QSet>

#include <algorithm>

namespace rudo {
namespace {

// Counted in UTF-16 code units: a name of 5 passes, one of 4 is left out of both the search terms
// and mainKeywords.
constexpr int kMinKeywordLength = 5;
constexpr int kMaxSubstanceTerms = 3;

DrugIdentity identityOfPaidDrug(const PaidDrug& drug)
{
    return identityOf(drug.activeSubstance, drug.atc, drug.equivalentGroup, drug.name);
}

QStringList longSubstances(const DrugIdentity& identity)
{
    QStringList out;
    for (const QString& s : identity.substances)
        if (s.size() >= kMinKeywordLength)
            out.append(s);
    return out;
}

} // namespace

// Keywords are compared as written while the path is folded first, so a new keyword has to be
// entered in folded form. Moving a row changes which section wins a path that fits two of them.
const std::vector<DrugSectionDef>& drugSectionDefs()
{
    static const std::vector<DrugSectionDef> defs = {
        {QStringLiteral("offlabel"),
         QStringLiteral("Endikasyon dışı (ED) ve rapor"),
         {QStringLiteral("ed normal"), QStringLiteral("ed onkoloji")}},
        {QStringLiteral("sut"), QStringLiteral("SUT maddeleri"), {QStringLiteral("sgk sut")}},
        {QStringLiteral("rx"),
         QStringLiteral("Renkli reçete, sıralı/kısıtlı dağıtım, zorunlu bulundurma"),
         {QStringLiteral("renkli recete"), QStringLiteral("sirali dagitim"), QStringLiteral("kisitli dagitim"),
          QStringLiteral("zorunlu")}},
        {QStringLiteral("pregnancy"),
         QStringLiteral("Gebelik ve laktasyon"),
         {QStringLiteral("gebelik"), QStringLiteral("laktasyon"), QStringLiteral("lactmed"), QStringLiteral("pllr")}},
        {QStringLiteral("tox"),
         QStringLiteral("Toksikoloji ve doz aşımı"),
         {QStringLiteral("toksikoloji"), QStringLiteral("doping")}},
        {QStringLiteral("otc"),
         QStringLiteral("OTC, takviye ve bitkisel ürünler"),
         {QStringLiteral("takviye ve bitkisel"), QStringLiteral("otc")}},
        {QStringLiteral("lab"), QStringLiteral("Laboratuvar testlerine etkisi"), {QStringLiteral("laboratuvar")}},
        {QStringLiteral("clinical"),
         QStringLiteral("Farmasötik bakım ve klinik notlar"),
         {QStringLiteral("farmasotik bakim"), QStringLiteral("farmakoloji")}},
    };
    return defs;
}

// The pointer leads into this context's own vector, so it must not outlive the context or a change
// to its sections.
const DrugSection* DrugContext::section(const QString& key) const
{
    for (const DrugSection& s : sections)
        if (s.def.key == key)
            return &s;
    return nullptr;
}

QStringList drugContextTerms(const PaidDrug& drug)
{
    // The cut follows the length filter: of substances with 4, 9, 7, 6 and 8 characters, those
    // with 9, 7 and 6 are searched. The barcode comes last and is added even when blank;
    // buildDrugContext skips blank terms.
    QStringList terms = longSubstances(identityOfPaidDrug(drug)).mid(0, kMaxSubstanceTerms);
    terms.append(drug.barcode);
    return terms;
}

DrugContext buildDrugContext(const PaidDrug& drug, const std::shared_ptr<const std::vector<ContentItem>>& contents,
                             const std::shared_ptr<const std::vector<MenuNode>>& menus,
                             const std::vector<InteractionRule>& rules)
{
    const DrugIdentity identity = identityOfPaidDrug(drug);

    // Every item once, with the path of the first search that found it.
    std::vector<DrugHit> recorded;
    QSet<QString> seen;
    for (const QString& term : drugContextTerms(drug)) {
        if (term.trimmed().isEmpty())
            continue;
        const GlobalSearchResult result = searchAll(contents, menus, term);
        // Takes the path from this term's own result, so it is made anew in each round. An item
        // found in both contents and bodyHits is kept once.
        const auto record = [&](const ContentItem& item) {
            if (seen.contains(item.id))
                return;
            seen.insert(item.id);
            recorded.push_back({item, result.breadcrumbFor(item.menuNodeId)});
        };
        for (const ContentItem& item : result.contents)
            record(item);
        for (const NoteSearchHit& hit : result.bodyHits)
            record(hit.item);
    }

    const std::vector<DrugSectionDef>& defs = drugSectionDefs();
    std::vector<std::vector<DrugHit>> buckets(defs.size());
    for (DrugHit& hit : recorded) {
        // The separators fold to single blanks, so a keyword may span two levels.
        QString path = hit.path;
        path.replace(QStringLiteral(" › "), QStringLiteral(" "));
        const QString folded = foldSearch(path);
        // Such a path is dropped before the sections are tried, even when it also holds one of
        // their keywords.
        if (folded.contains(QStringLiteral("etkilesimler")))
            continue;
        // The first match wins: a path with both "gebelik" and "laboratuvar" lands in pregnancy,
        // not lab. Without the break, a later match would push the hit again after it was moved
        // from.
        for (std::size_t i = 0; i < defs.size(); ++i) {
            const bool matches = std::any_of(defs[i].keywords.begin(), defs[i].keywords.end(),
                                             [&](const QString& k) { return folded.contains(k); });
            if (matches) {
                buckets[i].push_back(std::move(hit));
                break;
            }
        }
    }

    DrugContext context;
    for (std::size_t i = 0; i < defs.size(); ++i) {
        std::vector<DrugHit>& hits = buckets[i];
        if (hits.empty())
            continue;
        // Sorting has to come before the cut, so that the five hits kept are the first by title.
        // Equal titles stay in the order they were found.
        std::stable_sort(hits.begin(), hits.end(),
                         [](const DrugHit& a, const DrugHit& b) { return a.item.title < b.item.title; });
        // The count is taken before the cut: 12 hits give a count of 12 and a list of 5.
        DrugSection section{defs[i], {}, int(hits.size())};
        if (hits.size() > std::size_t(kDrugSectionMaxHits))
            hits.resize(kDrugSectionMaxHits);
        section.hits = std::move(hits);
        context.sections.push_back(std::move(section));
    }

    const std::vector<InteractionRule> own = rulesForDrug(identity, rules);
    for (const InteractionRule& rule : own) {
        switch (rule.severity) {
        case InteractionSeverity::x:
            ++context.summary.xCount;
            break;
        case InteractionSeverity::d:
            ++context.summary.dCount;
            break;
        case InteractionSeverity::c:
            ++context.summary.cCount;
            break;
        default:
            ++context.summary.otherCount;
            break;
        }
    }

    const QStringList keywords = longSubstances(identity);
    // This is also the first term searched. With no long substance the list stays empty, and just
    // the barcode was searched.
    if (!keywords.isEmpty())
        context.mainKeywords.append(keywords.first());
    return context;
}

} // namespace rudo
