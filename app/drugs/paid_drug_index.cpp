#include "drugs/paid_drug_index.h"

#include "core/turkish_text.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace rudo {

namespace {

// Folding is local to each character and collapses separators, so the folded
// join of several texts is the join of their non-empty folded forms.
void appendFolded(QString& out, const QString& text)
{
    const QString folded = foldSearch(text);
    if (folded.isEmpty())
        return;
    if (!out.isEmpty())
        out.append(QLatin1Char(' '));
    out.append(folded);
}

void appendFolded(QString& out, const std::optional<QString>& text)
{
    if (text)
        appendFolded(out, *text);
}

// UTF-8 substring tests agree with code-point substring tests on valid UTF-8.
bool contains(const QByteArray& haystack, const QByteArray& needle)
{
    return memmem(haystack.constData(), size_t(haystack.size()), needle.constData(), size_t(needle.size())) !=
           nullptr;
}

} // namespace

PaidDrugIndex::PaidDrugIndex(std::vector<PaidDrug> drugs) : m_drugs(std::move(drugs))
{
    m_entries.reserve(m_drugs.size());
    std::vector<QString> names;
    names.reserve(m_drugs.size());
    for (const PaidDrug& d : m_drugs) {
        Entry e;
        const QString name = foldSearch(d.name);
        QString text = name;
        appendFolded(text, d.barcode);
        for (const QString& old : d.oldBarcodes)
            appendFolded(text, old);
        appendFolded(text, d.publicNo);
        appendFolded(text, d.activeSubstance);
        appendFolded(text, d.atc);
        appendFolded(text, d.atcName);
        appendFolded(text, d.company);
        appendFolded(text, d.equivalentGroup);
        appendFolded(text, d.trGroup);
        for (const SgkCode& c : d.sgkCodes) {
            appendFolded(text, c.code);
            appendFolded(text, c.name);
        }
        e.name = name.toUtf8();
        e.text = text.toUtf8();
        e.barcodes.reserve(1 + d.oldBarcodes.size());
        e.barcodes << d.barcode << d.oldBarcodes;
        m_entries.push_back(std::move(e));
        names.push_back(name);
    }
    m_nameOrder.resize(m_entries.size());
    for (size_t i = 0; i < m_nameOrder.size(); ++i)
        m_nameOrder[i] = int(i);
    std::stable_sort(m_nameOrder.begin(), m_nameOrder.end(),
                     [&names](int a, int b) { return names[size_t(a)] < names[size_t(b)]; });
}

std::vector<const PaidDrug*> PaidDrugIndex::search(const QString& query, const PaidDrugFilter& filter) const
{
    const QString folded = foldSearch(query);
    const QStringList tokens = folded.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    std::vector<QByteArray> tokens8;
    tokens8.reserve(size_t(tokens.size()));
    for (const QString& t : tokens)
        tokens8.push_back(t.toUtf8());
    const bool filtered = !(filter == PaidDrugFilter{});

    struct Hit {
        int score;
        int entry;
    };
    std::vector<Hit> hits;
    for (const int i : m_nameOrder) {
        const Entry& e = m_entries[size_t(i)];
        if (filtered && !filter.accepts(m_drugs[size_t(i)]))
            continue;
        bool all = true;
        for (const QByteArray& t : tokens8)
            if (!contains(e.text, t)) {
                all = false;
                break;
            }
        if (!all)
            continue;
        int score = 0;
        if (!tokens8.empty()) {
            if (tokens.size() == 1 && e.barcodes.contains(tokens[0]))
                score += 1000;
            if (e.name.startsWith(tokens8[0]))
                score += 50;
            if (std::all_of(tokens8.begin(), tokens8.end(), [&e](const QByteArray& t) { return contains(e.name, t); }))
                score += 10;
        }
        hits.push_back({score, i});
    }
    // Hits are in folded-name order already; a stable sort by score keeps it.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.score > b.score; });
    std::vector<const PaidDrug*> out;
    out.reserve(hits.size());
    for (const Hit& h : hits)
        out.push_back(&m_drugs[size_t(h.entry)]);
    return out;
}

} // namespace rudo
