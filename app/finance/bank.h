#pragma once
// The banks that loans and credit cards point to (box be_banks). A loan or a
// card stores the bank's id (bankId) and a copy of its name taken when it was
// saved (bankNameFallback), which every display, search and reminder shows:
// renaming or deleting a bank touches no loan or card.
#include "core/record.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <optional>

namespace rudo {

struct Bank {
    QString id; // UUID version 4
    QString name;
    std::optional<QString> note;
    QDateTime createdAt;

    // {"id", "name", "note" (text or null), "createdAt"}, always all four.
    Record toMap() const;
    // "id" must be a text; a missing name reads as "", a missing note as null,
    // a missing or unreadable createdAt as now. A wrong kind raises RecordTypeError.
    static Bank fromMap(const Record& map);

    friend bool operator==(const Bank&, const Bank&) = default;
};

} // namespace rudo

Q_DECLARE_METATYPE(rudo::Bank)
