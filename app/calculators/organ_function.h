#pragma once
// Kidney and liver: sentences about a drug's dosing in organ impairment picked
// out of the user's long notes, and the Child-Pugh score. Both are pure.
#include "core/substring_index.h"
#include "reference/content_item.h"

#include <QList>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace rudo {

struct OrganNoteHit {
    ContentItem item;
    QStringList sentences; // 1 to 3, trimmed, unfolded, in note order
};

enum class Ascites { none, mild, moderateSevere };
enum class Encephalopathy { none, grade12, grade34 };

struct ChildPughResult {
    int score;     // 5 to 15
    QString grade; // "A", "B" or "C"
};

// At most 10 hits, those with more sentences first. The drug's key word is
// the first folded piece of 4 or more characters; it is tested as a plain
// substring, never as a pattern.
QList<OrganNoteHit> findOrganFunctionNotes(const QString& drugText, const QList<ContentItem>& items);
// The same over the content repository's shared list (allList), without
// copying it; no list gives no hits.
QList<OrganNoteHit> findOrganFunctionNotes(const QString& drugText,
                                           const std::shared_ptr<const std::vector<ContentItem>>& items);

// The long notes of one content list folded once (their plain texts into a
// substring index, their titles as they are), so that a search reads only the
// notes whose title or text names the drug. Built on any thread from a list
// that no one changes; searched on one thread at a time (the index keeps its
// last queries).
class OrganNoteIndex {
public:
    explicit OrganNoteIndex(const std::shared_ptr<const std::vector<ContentItem>>& items);

    // Whether it was built from that very list object.
    bool isFor(const std::shared_ptr<const std::vector<ContentItem>>& items) const;
    // The hits of findOrganFunctionNotes over the same list, which must be the
    // one it was built from (another list gives no hits).
    QList<OrganNoteHit> find(const QString& drugText, const std::shared_ptr<const std::vector<ContentItem>>& items);

    // The bytes its lists hold.
    std::size_t memoryBytes() const;

private:
    std::weak_ptr<const std::vector<ContentItem>> m_items;
    std::vector<int32_t> m_notes;  // the long notes' places in the list
    std::vector<QString> m_titles; // their folded titles
    SubstringIndex m_texts;        // their folded plain texts
};

// The one index kept for the dose screens (reset with the ServiceRegistry):
// the index built for that very list, or null.
std::shared_ptr<OrganNoteIndex> sharedOrganNoteIndex(const std::shared_ptr<const std::vector<ContentItem>>& items);
// Keeps the index in place of the one kept before.
void keepSharedOrganNoteIndex(std::shared_ptr<OrganNoteIndex> index);

// Albumin in g/dL, bilirubin in mg/dL; a value that is not a number scores 3.
ChildPughResult childPugh(double albumin, Ascites ascites, double bilirubin, Encephalopathy encephalopathy, double inr);

} // namespace rudo
