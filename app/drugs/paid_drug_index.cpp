/*
 * Answers drug searches from memory. The constructor folds each drug's searchable fields into one
 * shared UTF-8 buffer, notes where each entry starts and ranks the drugs by folded name. A search
 * folds the query the same way, scans the buffer for the first token, checks the other tokens and
 * the filter per entry, then sorts by score and name rank. Results are pointers into the index's
 * own drug list, so they are valid only while that list exists unchanged.
 */
#include "drugs/paid_drug_index.h"

#include "core/turkish_text.h"

#include <algorithm>
#include <cstring>

namespace rudo {

namespace {

// The space keeps the end of one field and the start of the next from forming a false match.
void appendRaw(QString& out, const QString& text)
{
    out.append(QLatin1Char(' '));
    out.append(text);
}

void appendRaw(QString& out, const std::optional<QString>& text)
{
    if (text)
        appendRaw(out, *text);
}

// UTF-8 substring tests agree with code-point substring tests on valid UTF-8.
bool contains(const QByteArray& haystack, const QByteArray& needle)
{
    return memmem(haystack.constData(), size_t(haystack.size()), needle.constData(), size_t(needle.size())) != nullptr;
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
        // Folding is local to each character and collapses separators, so the
        // fields are joined first and folded once.
        QString rest = d.barcode;
        for (const QString& old : d.oldBarcodes)
            appendRaw(rest, old);
        appendRaw(rest, d.publicNo);
        appendRaw(rest, d.activeSubstance);
        appendRaw(rest, d.atc);
        appendRaw(rest, d.atcName);
        appendRaw(rest, d.company);
        appendRaw(rest, d.equivalentGroup);
        appendRaw(rest, d.trGroup);
        for (const SgkCode& c : d.sgkCodes) {
            appendRaw(rest, c.code);
            appendRaw(rest, c.name);
        }
        const QString foldedRest = foldSearch(rest);
        const QString text = name.isEmpty() || foldedRest.isEmpty() ? name + foldedRest
                                                                    : name + QLatin1Char(' ') + foldedRest;
        e.name = name.toUtf8();
        // Taken before the text is appended, so it is the entry's first byte. Texts "ab" and "cde"
        // give the buffer "ab\ncde\n" and starts 0, 3 and, from the closing push after the loop,
        // 7.
        m_starts.push_back(m_texts.size());
        m_texts += text.toUtf8();
        m_texts += '\n';
        e.barcodes.reserve(1 + d.oldBarcodes.size());
        e.barcodes << d.barcode << d.oldBarcodes;
        m_entries.push_back(std::move(e));
        names.push_back(name);
    }
    m_starts.push_back(m_texts.size());
    m_nameOrder.resize(m_entries.size());
    for (size_t i = 0; i < m_nameOrder.size(); ++i)
        m_nameOrder[i] = int(i);
    // Stable, so drugs with equal folded names keep their list order.
    std::stable_sort(m_nameOrder.begin(), m_nameOrder.end(),
                     [&names](int a, int b) { return names[size_t(a)] < names[size_t(b)]; });
    // Inverts the order: if m_nameOrder is 2, 0, 1, then entry 2 gets rank 0, entry 0 rank 1 and
    // entry 1 rank 2.
    for (size_t rank = 0; rank < m_nameOrder.size(); ++rank)
        m_entries[size_t(m_nameOrder[rank])].nameRank = int(rank);
}

std::vector<const PaidDrug*> PaidDrugIndex::search(const QString& query, const PaidDrugFilter& filter) const
{
    // Empty parts are dropped, so no token is empty; an empty needle would match everywhere.
    const QStringList tokens = foldSearch(query).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const bool filtered = !(filter == PaidDrugFilter{});
    std::vector<const PaidDrug*> out;

    if (tokens.isEmpty()) {
        // Every accepted drug scores 0: folded-name order.
        for (const int i : m_nameOrder)
            if (!filtered || filter.accepts(m_drugs[size_t(i)]))
                out.push_back(&m_drugs[size_t(i)]);
        return out;
    }

    std::vector<QByteArray> tokens8;
    tokens8.reserve(size_t(tokens.size()));
    for (const QString& t : tokens)
        tokens8.push_back(t.toUtf8());

    struct Hit {
        int score;
        int rank;
        int entry;
    };
    std::vector<Hit> hits;
    // The entries holding the first token, found in one pass over all texts;
    // the other tokens are tested inside each such entry's own text.
    const char* const base = m_texts.constData();
    const size_t total = size_t(m_texts.size());
    const QByteArray& first = tokens8[0];
    size_t at = 0;
    while (at < total) {
        const void* found = memmem(base + at, total - at, first.constData(), size_t(first.size()));
        if (!found)
            break;
        const qsizetype pos = static_cast<const char*>(found) - base;
        // Finds the first start beyond the hit; the entry is the one before it. With starts 0, 3,
        // 7 a hit at 4 gives 7, hence entry 1. The closing start equals the buffer size, so the
        // search never runs off the end.
        const auto next = std::upper_bound(m_starts.begin(), m_starts.end(), pos);
        const int i = int(next - m_starts.begin()) - 1;
        // Must come before the continue below, or a rejected entry would be found again forever.
        at = size_t(*next); // one hit per entry is enough
        const char* text = base + m_starts[size_t(i)];
        const size_t length = size_t(*next - m_starts[size_t(i)]);
        bool all = true;
        for (size_t t = 1; t < tokens8.size() && all; ++t)
            all = memmem(text, length, tokens8[t].constData(), size_t(tokens8[t].size())) != nullptr;
        if (!all || (filtered && !filter.accepts(m_drugs[size_t(i)])))
            continue;
        const Entry& e = m_entries[size_t(i)];
        int score = 0;
        // Only a lone token can earn the barcode bonus, and it must equal a whole current or old
        // barcode. A lone token that begins the name scores 50 + 10 = 60, so an exact barcode
        // still comes first.
        if (tokens.size() == 1 && e.barcodes.contains(tokens[0]))
            score += 1000;
        if (e.name.startsWith(first))
            score += 50;
        if (std::all_of(tokens8.begin(), tokens8.end(), [&e](const QByteArray& t) { return contains(e.name, t); }))
            score += 10;
        hits.push_back({score, e.nameRank, i});
    }
    // Name ranks are unique, so equal scores never leave the order open and a plain sort suffices.
    std::sort(hits.begin(), hits.end(),
              [](const Hit& a, const Hit& b) { return a.score != b.score ? a.score > b.score : a.rank < b.rank; });
    out.reserve(hits.size());
    for (const Hit& h : hits)
        out.push_back(&m_drugs[size_t(h.entry)]);
    return out;
}

} // namespace rudo
