#pragma once
// A saved password of the password vault. In its map form the user name, the
// password ("value") and the note are the plain texts; the repository encrypts
// them for storage.
#include "core/record.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <optional>

namespace rudo {

struct SavedPassword {
    QString id;
    QString label;
    std::optional<QString> username;
    QString value;
    std::optional<QString> note;
    QDateTime createdAt;
    // Secret fields ("username", "value", "note") whose stored text could not
    // be read (vault locked or another key): they read as empty, and an update
    // that leaves them empty keeps the stored text.
    QSet<QString> unreadable;

    // "id", "label", "username", "value", "note", "createdAt" in this order,
    // absent ones as null.
    Record toMap() const;
    // Throws RecordTypeError for a missing id or a field of the wrong type; a
    // missing label reads "", a missing or unparsable createdAt as now.
    static SavedPassword fromMap(const Record& map);
};

} // namespace rudo
