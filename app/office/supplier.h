#pragma once
// A depot or firm the pharmacy buys from ("Depo/Firma", box be_suppliers),
// with its telephone, current-account balance and a note. The cheque and
// promissory-note form points to a supplier by its id.
#include "core/record.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <optional>

namespace rudo {

struct Supplier {
    QString id; // UUID version 4
    QString name;
    std::optional<QString> phone;
    std::optional<double> runningBalance; // lira; may be negative or 0
    std::optional<QString> note;
    QDateTime createdAt;

    // {"id", "name", "phone", "runningBalance", "note", "createdAt"}, always all
    // six, the optional ones as null when absent.
    Record toMap() const;
    // "id" must be a text; a missing name reads as "", missing optional fields
    // as none, a missing or unreadable createdAt as now. A value of the wrong
    // kind raises RecordTypeError.
    static Supplier fromMap(const Record& map);

    friend bool operator==(const Supplier&, const Supplier&) = default;
};

} // namespace rudo

Q_DECLARE_METATYPE(rudo::Supplier)
