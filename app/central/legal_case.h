#pragma once
// A court case that matters to pharmacists, kept as a field note ("§§LAB§§",
// then "label|value" lines) in the case archive HUKUK / ECZACI DAVALARI / case
// type. This file holds the record, its note text and the small text helpers
// of the case views.
#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace rudo {

enum class CaseRelevance { relevant, uncertain, unrelated };

// "Eczacılıkla ilgili", "İlgisi şüpheli — kontrol edilmeli",
// "İlgisiz görünüyor (kelime metinde tesadüfen geçiyor)".
QString caseRelevanceLabel(CaseRelevance relevance);

// The relevance a note's "Alaka" text names: an exact label, else by words
// (ordinary lower case): beginning "ilgisiz" → unrelated, "şüpheli" →
// uncertain, "ilgili" → relevant unless "değil" follows it (then unrelated).
// Blank or none of these → nothing.
std::optional<CaseRelevance> relevanceFromLabel(const QString& text);

// White space collapsed and trimmed; when longer than maxChars, cut there and
// ended at the last sentence end past 40 % of maxChars, else at the last space
// with "…".
QString briefText(const QString& text, int maxChars = 320);

struct LegalCase {
    QString title; // not in the note: the note item's title
    QString caseType = QStringLiteral("Ceza Davaları");
    QString court;
    QString caseNo;
    QString decisionNo;
    std::optional<QDate> decisionDate;
    QString parties;
    QString subject;
    QString summary;
    QString result;
    QString reasoning;
    QString legislation;
    QString takeaways;
    QString judgement;
    QString relevance; // as written in the note; the program never sets it
    QString source;

    // The six case types: the form's choices and the archive's folders.
    static const QStringList& caseTypes();
    // The eleven results the form offers.
    static const QStringList& caseResults();

    // "§§LAB§§" and a "label|value" line per filled field in the fixed label
    // order; "|" in a value becomes "¦", values are trimmed, the date is
    // dd.MM.yyyy; no line ending after the last line.
    QString toNoteText() const;
    // The case of a case note: nothing unless the text begins with "§§LAB§§"
    // and holds both "Dava Türü" and "Mahkeme / Yargı Mercii".
    static std::optional<LegalCase> tryParse(const QString& text, const QString& title = {});
    // d.M.yyyy with one or two digits for day and month, rolled over the
    // calendar (31.02.2024 → 2 March 2024); anything else gives nothing.
    static std::optional<QDate> parseDate(const QString& text);
    // dd.MM.yyyy.
    static QString formatDate(const QDate& date);
    // The trimmed title; else court, "E. " + caseNo, "K. " + decisionNo (the
    // filled ones, joined by " · "); else the subject; else "Dava kaydı".
    QString displayTitle() const;
};

} // namespace rudo
