#pragma once
// The pharmacy's expenses (box be_expenses), each under an expense category
// (box be_expense_categories, a named type). An expense keeps its category's
// name as it was at its last save, which stands in once the category is gone.
#include "core/record.h"
#include "personal/attachment_store.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace rudo {

struct Expense {
    QString id;
    std::optional<QString> categoryId;
    QString categoryNameFallback;
    QString description;
    double amount = 0;
    QDateTime date;
    bool includeInTotal = false;
    bool isRecurring = false;
    RecordAttachment attachment; // attachmentFileId, attachmentPath, attachmentName
    QDateTime createdAt;

    // The twelve keys in their stored order, nulls as nulls, amount as a floating number.
    Record toMap() const;
    // "id" must be a text; a value of the wrong kind under any key raises
    // RecordTypeError. A missing or unreadable date or createdAt reads as now.
    static Expense fromMap(const Record& map);
};

} // namespace rudo
