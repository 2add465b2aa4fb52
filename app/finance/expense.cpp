/*
 * Converts an expense to and from the keyed record kept in its box. toMap writes the keys and
 * fromMap reads the same ones back, so a key renamed or added on one side must change on the
 * other. Only the id is required on reading; the rest fall back to none, empty text, zero, false
 * or the current time.
 */
#include "finance/expense.h"

#include "core/record_fields.h"
#include "core/tr_date.h"

namespace rudo {

Record Expense::toMap() const
{
    Record map = Record::object();
    map["id"] = id.toStdString();
    map["categoryId"] = fields::textOrNull(categoryId);
    map["categoryNameFallback"] = categoryNameFallback.toStdString();
    map["description"] = description.toStdString();
    map["amount"] = static_cast<double>(amount);
    map["date"] = fields::isoText(date).toStdString();
    map["includeInTotal"] = includeInTotal;
    map["isRecurring"] = isRecurring;
    map["attachmentFileId"] = fields::textOrNull(attachment.fileId);
    map["attachmentPath"] = fields::textOrNull(attachment.path);
    map["attachmentName"] = fields::textOrNull(attachment.name);
    map["createdAt"] = fields::isoText(createdAt).toStdString();
    return map;
}

Expense Expense::fromMap(const Record& map)
{
    Expense e;
    e.id = fields::requireText(map, "id");
    e.categoryId = fields::optText(map, "categoryId");
    e.categoryNameFallback = fields::optText(map, "categoryNameFallback").value_or(QString());
    e.description = fields::optText(map, "description").value_or(QString());
    e.amount = fields::numberOr(map, "amount", 0);
    // The fallback is not written back, so an expense without a readable date counts as dated in
    // the current month at each read, until a save stores a date.
    e.date = fields::optDateTime(map, "date").value_or(TrClock::now());
    e.includeInTotal = fields::boolOr(map, "includeInTotal", false);
    e.isRecurring = fields::boolOr(map, "isRecurring", false);
    // Read strictly: a wrong kind under an attachment key fails the record too.
    e.attachment.fileId = fields::optText(map, "attachmentFileId");
    e.attachment.path = fields::optText(map, "attachmentPath");
    e.attachment.name = fields::optText(map, "attachmentName");
    e.createdAt = fields::optDateTime(map, "createdAt").value_or(TrClock::now());
    return e;
}

} // namespace rudo
