#pragma once
// Lease contracts of rented premises (box be_lease_contracts): landlord, the
// current rent, the month of the yearly increase, the optional end date and
// the scanned contract.
#include "core/record.h"
#include "personal/attachment_store.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace rudo {

struct LeaseContract {
    QString id; // UUID version 4
    QString landlordName;
    QString landlordContact;
    double currentRentAmount = 0; // lira a month
    QDateTime startDate;
    int rentIncreaseMonth = 1; // 1 to 12
    std::optional<QDateTime> contractEndDate;
    bool includeInTotal = false;
    RecordAttachment attachment;
    QDateTime createdAt;

    // "kira_" + id (the increase month) and "kira_" + id + "_bitis" (the end date).
    QString increaseReminderId() const { return QStringLiteral("kira_") + id; }
    QString endReminderId() const { return QStringLiteral("kira_") + id + QStringLiteral("_bitis"); }
    QStringList reminderIds() const { return {increaseReminderId(), endReminderId()}; }

    // All twelve keys in their order; contractEndDate null when absent.
    Record toMap() const;
    // "id" must be a text; a missing month reads as 1, a missing rent as 0,
    // missing or unparsable start and creation times as now, an unparsable
    // end date as none. A value of the wrong kind raises RecordTypeError.
    static LeaseContract fromMap(const Record& map);

    friend bool operator==(const LeaseContract&, const LeaseContract&) = default;
};

} // namespace rudo
