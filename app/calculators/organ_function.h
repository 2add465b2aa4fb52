#pragma once
// Kidney and liver: sentences about a drug's dosing in organ impairment picked
// out of the user's long notes, and the Child-Pugh score. Both are pure.
#include "reference/content_item.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <vector>

namespace rudo {

struct OrganNoteHit {
    ContentItem item;
    QStringList sentences;  // 1 to 3, trimmed, unfolded, in note order
};

enum class Ascites { none, mild, moderateSevere };
enum class Encephalopathy { none, grade12, grade34 };

struct ChildPughResult {
    int score;      // 5 to 15
    QString grade;  // "A", "B" or "C"
};

// At most 10 hits, those with more sentences first. The drug's key word is
// the first folded piece of 4 or more characters; it is tested as a plain
// substring, never as a pattern.
QList<OrganNoteHit> findOrganFunctionNotes(const QString& drugText, const QList<ContentItem>& items);
// The same over the content repository's shared list (allList), without
// copying it; no list gives no hits.
QList<OrganNoteHit> findOrganFunctionNotes(const QString& drugText,
                                           const std::shared_ptr<const std::vector<ContentItem>>& items);

// Albumin in g/dL, bilirubin in mg/dL; a value that is not a number scores 3.
ChildPughResult childPugh(double albumin, Ascites ascites, double bilirubin, Encephalopathy encephalopathy, double inr);

} // namespace rudo
