#pragma once
// The professional profile of a member account.
#include "storage/box.h"

#include <QString>
#include <optional>

namespace rudo {

struct MemberProfile {
    QString firstName;
    QString lastName;
    QString birthDate; // YYYY-MM-DD
    QString birthPlace;
    QString email;
    QString graduationDate; // YYYY-MM-DD
    QString faculty;
    QString pharmacyName;
    QString gln;
    QString province;
    QString district;
    QString hintQuestion;
    QString hint;
    QString registeredAt; // local ISO time stamp
    std::optional<QString> consentAt;

    // First name, one space, last name, trimmed.
    QString fullName() const;

    // The fifteen keys in field order ("consentAt" null when absent).
    Record toMap() const;
    // Missing or non-text keys read as the empty text; "consentAt" stays absent.
    static MemberProfile fromMap(const Record& map);

    friend bool operator==(const MemberProfile&, const MemberProfile&) = default;
};

} // namespace rudo
