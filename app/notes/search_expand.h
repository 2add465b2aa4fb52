#pragma once
// Widening and mending of search queries: the built-in synonym groups, brand
// names mapped to their active substance, and a spelling vocabulary of the
// reference's own titles that corrects typing slips.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstddef>
#include <optional>
#include <vector>

namespace rudo {

// Folded first word of a drug's name → its lowered active substance.
using BrandMap = QHash<QString, QString>;

// The 35 groups of equivalent phrases, in their fixed order.
const std::vector<QStringList>& synonymGroups();

// At most 6 rewritten forms of the query: for each synonym group whose phrase
// occurs in the query's words, the query with every other phrase of the group
// in its place; then every word that is a known brand replaced by its substance.
QStringList synonymVariants(const QString& query, const BrandMap& brands);

// Optimal-string-alignment distance over code units (insert, delete,
// substitute and swapping two neighbours each cost 1); limit + 1 as soon as a
// row of the table shows that the distance exceeds the limit.
int editDistance(QStringView a, QStringView b, int limit);

// The words of titles by their folded form, with how often they occur and
// their most frequent spelling.
class SearchVocabulary {
public:
    struct Entry {
        QString folded;
        int count = 0;
        QString word; // the most frequent spelling, Turkish-lowered
    };

    SearchVocabulary() = default;
    explicit SearchVocabulary(const std::vector<QString>& titles);

    // The title spelling of a word (ş for s, a word within one edit, or two
    // for words of 7 or more folded letters), or nothing.
    std::optional<QString> suggest(const QString& word) const;
    // The query with its words corrected, or nothing when no word changed.
    std::optional<QString> correctQuery(const QString& query) const;

    // The folded forms in order of first appearance.
    const std::vector<Entry>& entries() const { return m_entries; }
    const Entry* find(const QString& folded) const;
    // The bytes held (capacities of the lists and the strings).
    std::size_t memoryBytes() const;

private:
    std::vector<Entry> m_entries;
    QHash<QString, int> m_byFolded;
};

} // namespace rudo
