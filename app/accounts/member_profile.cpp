/*
 * Converts a member's profile to and from the record nested under "profile" in the account's
 * record. Reading is lenient: unlike the required keys of AppUser::fromMap, a missing key here
 * does not reject the record.
 */
#include "accounts/member_profile.h"

#include "core/record_text.h"

namespace rudo {

// The trim drops the joining space when one name is empty, and leaves nothing when both are, which
// AppUser::displayName takes as a sign to use the user name.
QString MemberProfile::fullName() const { return (firstName + QLatin1Char(' ') + lastName).trimmed(); }

Record MemberProfile::toMap() const
{
    Record m = Record::object();
    m["firstName"] = toRecordText(firstName);
    m["lastName"] = toRecordText(lastName);
    m["birthDate"] = toRecordText(birthDate);
    m["birthPlace"] = toRecordText(birthPlace);
    m["email"] = toRecordText(email);
    m["graduationDate"] = toRecordText(graduationDate);
    m["faculty"] = toRecordText(faculty);
    m["pharmacyName"] = toRecordText(pharmacyName);
    m["gln"] = toRecordText(gln);
    m["province"] = toRecordText(province);
    m["district"] = toRecordText(district);
    m["hintQuestion"] = toRecordText(hintQuestion);
    m["hint"] = toRecordText(hint);
    m["registeredAt"] = toRecordText(registeredAt);
    m["consentAt"] = toRecordText(consentAt);
    return m;
}

MemberProfile MemberProfile::fromMap(const Record& map)
{
    MemberProfile p;
    // Turns an absent text into an empty one, so a field read this way cannot tell the two apart.
    const auto text = [&map](const char* key) { return recordText(map, key).value_or(QString()); };
    p.firstName = text("firstName");
    p.lastName = text("lastName");
    p.birthDate = text("birthDate");
    p.birthPlace = text("birthPlace");
    p.email = text("email");
    p.graduationDate = text("graduationDate");
    p.faculty = text("faculty");
    p.pharmacyName = text("pharmacyName");
    p.gln = text("gln");
    p.province = text("province");
    p.district = text("district");
    p.hintQuestion = text("hintQuestion");
    p.hint = text("hint");
    p.registeredAt = text("registeredAt");
    // Read without the helper so that a consent never given stays distinct from an empty text.
    p.consentAt = recordText(map, "consentAt");
    return p;
}

} // namespace rudo
