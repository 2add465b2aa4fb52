#pragma once
// The built-in list of the country's pharmacy faculties, from which a member
// chooses the faculty of graduation.
#include <QString>
#include <QStringList>
#include <optional>

namespace rudo {

// The 54 faculty names, upper case, in list order.
const QStringList& pharmacyFaculties();
// The entry equal to the text once trimmed, with runs of white space made one
// space and Turkish upper-cased; nothing when no entry matches.
std::optional<QString> canonicalPharmacyFaculty(const QString& text);
// The entries, in list order, that contain every white-space separated piece of
// the Turkish upper-cased query; the whole list for an empty query.
QStringList searchPharmacyFaculties(const QString& query);

} // namespace rudo
