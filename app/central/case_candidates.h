#pragma once
// The court-decision watch: keyword searches at the Council of State's public
// decision search, the newest matching decisions kept as candidates in
// be_settings ("cases:cache", "cases:at"), the keys the user has seen
// ("cases:seen"), and a weekly background check that announces new ones.
#include "core/record.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace rudo {

struct CaseCandidate {
    QString source = QStringLiteral("danistay");
    QString id;
    QString court;
    QString caseNo;
    QString decisionNo;
    std::optional<QDate> date;
    QString keyword;

    // source + ":" + id.
    QString key() const { return source + QLatin1Char(':') + id; }
    // court, ", E. ", caseNo, ", K. ", decisionNo.
    QString citation() const;
    // The decision's document at the search service: base + "/getDokuman" with
    // the query "id" and "arananKelime" (both percent-encoded).
    QString url() const;

    // Keys s, id, c, e, k, d (local ISO text or null), w in that order.
    Record toMap() const;
    // Nothing unless a map with a non-null "id"; "s" defaults to "danistay",
    // the texts are read by their text form (missing: empty), an unreadable
    // "d" gives no date.
    static std::optional<CaseCandidate> tryFrom(const Record& map);

    friend bool operator==(const CaseCandidate&, const CaseCandidate&) = default;
};

// The result of one scan: the candidates newest first, when it started and the
// failed keywords with their messages, in keyword order.
struct CaseScan {
    std::vector<CaseCandidate> items;
    QDateTime at;
    QList<QPair<QString, QString>> errors;
};

class CaseCandidateService {
public:
    static constexpr int kNotificationId = 1145132609; // "DAVA"
    static constexpr int kMaxSeen = 2000;
    static constexpr qint64 kAutoCheckSeconds = 604800; // 7 days
    static constexpr int kMaxKeywords = 4;
    static const QStringList& defaultKeywords(); // "eczacı", "eczane"

    // Created on first use; registered with the ServiceRegistry.
    static CaseCandidateService& instance();

    // One request for the keyword; HttpFetchException on any failure.
    QCoro::Task<std::vector<CaseCandidate>> search(QString keyword);
    // Searches the first four non-blank keywords one after another, keeps the
    // decisions dated from `since` on (default: the same day a year ago), the
    // first keyword keeping a decision several found, and sorts them newest
    // first (undated last). Stores the list and its time unless every keyword
    // failed. A failure other than HttpFetchException ends the scan.
    QCoro::Task<CaseScan> scan(QStringList keywords = defaultKeywords(), std::optional<QDate> since = std::nullopt);

    // The stored candidates (unreadable entries skipped).
    std::vector<CaseCandidate> cached() const;
    QSet<QString> seen() const;
    // Appends the keys not yet seen, keeping the newest 2000. A closed
    // settings box stores nothing; a failing write throws StorageError.
    void markSeen(const QStringList& keys);
    // The cached candidates whose key was not seen.
    int newCount() const;
    std::optional<QDateTime> lastScan() const;
    // No readable scan time, or at least 7 days since it.
    bool autoCheckDue() const;
    // When due: a default scan and, when the unseen count grew, one desktop
    // notification. Never fails.
    static QCoro::Task<> autoCheck();

private:
    CaseCandidateService() = default;
};

} // namespace rudo
