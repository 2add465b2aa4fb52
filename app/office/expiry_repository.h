#pragma once
// The stock-expiry register in be_expiry. Stateless: every read decodes the
// box afresh, skipping and counting records that cannot be read. The box counts
// only when it is open as itself: while the personal boxes are locked (absent,
// or an empty placeholder whose writes would vanish at exit) reads give empty
// results and writes fail with lockedMessage().
#include "office/expiry_item.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace rudo {

// Over the active records only.
struct ExpiryCounts {
    int expired = 0;  // level expired
    int items = 0;    // every active record
    qint64 units = 0; // the sum of their quantities
    int within30 = 0; // level within30
    int within90 = 0; // level within90
    friend bool operator==(const ExpiryCounts&, const ExpiryCounts&) = default;
};

class ExpiryRepository {
public:
    // "Stok/SKT kutusu açık değil; kişisel veriler bu oturumda kilitli."
    static QString lockedMessage();
    // Whether be_expiry is open and not a placeholder.
    bool available() const;
    // The box's revision (Box::revision) while it is available, else nothing:
    // the same value again means the same records.
    std::optional<uint64_t> revision() const;

    // Every readable record, active and resolved, in the box's order.
    std::vector<ExpiryItem> all() const;
    // The active records, the earliest expiry first.
    std::vector<ExpiryItem> active() const { return activeOf(all()); }
    // The resolved records, newest first by resolvedAt (else addedAt).
    std::vector<ExpiryItem> resolved() const { return resolvedOf(all()); }
    ExpiryCounts counts(const QDateTime& now) const { return countsOf(active(), now); }

    // The same, from one read of all(): a screen decodes the box once per rebuild.
    static std::vector<ExpiryItem> activeOf(std::vector<ExpiryItem> all);
    static std::vector<ExpiryItem> resolvedOf(std::vector<ExpiryItem> all);
    static ExpiryCounts countsOf(const std::vector<ExpiryItem>& active, const QDateTime& now);

    // A new, unsaved active record: a fresh id, quantity 1, added now.
    static ExpiryItem newItem(int month, const QString& name, int year);

    // Adds or replaces the record under its id. Throws StateError
    // (lockedMessage) when the box is not available, StorageError when the
    // write fails.
    void save(const ExpiryItem& item) const;
    // Deletes the record for good; the same errors as save.
    void remove(const QString& id) const;
    // Takes the record out of stock with a reason key of expiryResolutionReasons,
    // at the current time. A key outside the table throws ArgumentError
    // ("Geçersiz neden: " and the key) before anything else; an unavailable box
    // or an id not in it changes nothing.
    void resolve(const QString& id, const QString& reason) const;

    // One line per active record ("<name> — SKT MM/YYYY[ — Lot <lot>] — <n> adet[ (SKT DOLMUŞ)]"),
    // or "Stokta kayıtlı ürün yok.".
    QString summaryText(const QDateTime& now) const;
    static QString summaryTextOf(const std::vector<ExpiryItem>& active, const QDateTime& now);
    // The daily notification's text; nothing when no active record is expired
    // or within 30 days.
    std::optional<QString> notificationBody(const QDateTime& now) const;
};

} // namespace rudo
