/*
 * Checks the fields of the account forms one at a time. Each validator returns at the first rule
 * that fails, so the order of its tests decides which message the user reads. The validators give
 * only a verdict: blanks they ignore are still in the caller's text, and normalizeEmail is there
 * to produce the cleaned address. The one piece of shared state is the default password, which
 * validateNewPassword reads afresh on each call.
 */
#include "accounts/member_validation.h"

#include "core/normalize_import_title.h"
#include "core/turkish_text.h"

#include <QRegularExpression>

namespace rudo {

namespace {

const QString kBuiltInDefaultPassword = QStringLiteral("kavun742");

// Returns a reference to the single stored value, so the getter, the setter and the reset all work
// on the same text.
QString& defaultPasswordSetting()
{
    static QString value = kBuiltInDefaultPassword;
    return value;
}

// Whole-text match (\A...\z: "$" would also accept a trailing line break).
bool matchesWhole(const QRegularExpression& re, const QString& text) { return re.match(text).hasMatch(); }

// Compares code units because QChar::isDigit would also accept the digits of other scripts. An
// empty text passes, so callers test the length themselves.
bool isAsciiDigits(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return false;
    return true;
}

// Whole years from birth to the day, less one before the birthday in that year.
int ageOn(const QDate& birth, const QDate& day)
{
    // Born on 15 June 2000, a person is 18 - 1 = 17 on 14 June 2018 and 18 on the next day.
    int age = day.year() - birth.year();
    if (day.month() < birth.month() || (day.month() == birth.month() && day.day() < birth.day()))
        --age;
    return age;
}

// The same month and day `years` later; 29 February rolls to 1 March in a
// common year.
QDate sameDayYearsLater(const QDate& date, int years)
{
    // Counting days from the first of the month avoids building an invalid date: 29 February 2004
    // plus 18 years is 1 February 2022 plus 28 days, which is 1 March 2022.
    return QDate(date.year() + years, date.month(), 1).addDays(date.day() - 1);
}

} // namespace

QString defaultPassword() { return defaultPasswordSetting(); }

void setDefaultPassword(const QString& password) { defaultPasswordSetting() = password; }

void resetDefaultPassword() { defaultPasswordSetting() = kBuiltInDefaultPassword; }

std::optional<QString> validatePersonName(const QString& value, const QString& label)
{
    // One letter followed by 1 to 59 letters, blanks, apostrophes, dots or hyphens, so 2 to 60
    // characters in all. The hyphen stands last in its class to be taken literally.
    static const QRegularExpression re(QStringLiteral("\\A[\\p{L}][\\p{L}\\s'.-]{1,59}\\z"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    const QString v = value.trimmed();
    if (v.isEmpty())
        return label + QStringLiteral(" boş bırakılamaz.");
    if (!matchesWhole(re, v))
        return label + QStringLiteral(" yalnızca harflerden oluşmalı (en az 2 karakter).");
    return std::nullopt;
}

std::optional<QString> validateRequired(const QString& value, const QString& label, int min)
{
    const qsizetype length = value.trimmed().size();
    // An empty value is refused even when min is 0; the length is that of the trimmed text.
    if (length == 0)
        return label + QStringLiteral(" boş bırakılamaz.");
    if (length < min)
        return label + QStringLiteral(" en az ") + QString::number(min) + QStringLiteral(" karakter olmalı.");
    return std::nullopt;
}

std::optional<QString> validateBirthDate(const std::optional<QDate>& birthDate, const QDate& today)
{
    if (!birthDate || !birthDate->isValid())
        return QStringLiteral("Doğum tarihi seçin.");
    // Tested before the age, because a future date would otherwise get the message about being
    // under 18. Ages 18 and 100 themselves are accepted.
    if (*birthDate > today)
        return QStringLiteral("Doğum tarihi gelecekte olamaz.");
    const int age = ageOn(*birthDate, today);
    if (age < 18)
        return QStringLiteral("Üye olmak için en az 18 yaşında olmalısınız.");
    if (age > 100)
        return QStringLiteral("Doğum tarihini kontrol edin.");
    return std::nullopt;
}

std::optional<QString> validateEmail(const QString& text)
{
    static const QRegularExpression re(
        QStringLiteral("\\A[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(?:\\.[A-Za-z0-9-]+)*\\.[A-Za-z]{2,}\\z"));
    const QString v = text.trimmed();
    if (v.isEmpty())
        return QStringLiteral("E-posta adresi boş bırakılamaz.");
    if (!matchesWhole(re, v) || v.contains(QStringLiteral("..")))
        return QStringLiteral("Geçerli bir e-posta adresi girin.");
    return std::nullopt;
}

std::optional<QString> validateGraduationDate(const std::optional<QDate>& graduationDate,
                                              const std::optional<QDate>& birthDate, const QDate& today)
{
    if (!graduationDate || !graduationDate->isValid())
        return QStringLiteral("Mezuniyet tarihi seçin.");
    if (*graduationDate > today)
        return QStringLiteral("Mezuniyet tarihi gelecekte olamaz.");
    // Without a valid birth date there is nothing to compare with, and the rule is skipped;
    // validateBirthDate reports that case. The eighteenth birthday itself is accepted.
    if (birthDate && birthDate->isValid() && *graduationDate < sameDayYearsLater(*birthDate, 18))
        return QStringLiteral("Mezuniyet tarihi doğum tarihinden en az 18 yıl sonra olmalı.");
    return std::nullopt;
}

std::optional<QString> validateGln(const QString& text)
{
    // Blanks are dropped wherever they stand, so a number typed in groups passes. The caller's
    // text keeps them, and isValidGln would refuse it in that form.
    QString digits;
    for (const QChar c : text)
        if (!c.isSpace())
            digits += c;
    if (digits.isEmpty())
        return QStringLiteral("GLN numarası boş bırakılamaz.");
    if (!isAsciiDigits(digits))
        return QStringLiteral("GLN numarası yalnızca rakamlardan oluşmalı.");
    if (digits.size() != 13)
        return QStringLiteral("GLN numarası 13 haneli olmalı.");
    if (!isValidGln(digits))
        return QStringLiteral("GLN numarasının kontrol basamağı geçersiz; lütfen kontrol edin.");
    return std::nullopt;
}

std::optional<QString> validateNewPassword(const QString& password, const std::optional<QString>& email)
{
    // A letter of any script counts, but only the digits 0 to 9 do.
    static const QRegularExpression letter(QStringLiteral("\\p{L}"));
    static const QRegularExpression digit(QStringLiteral("[0-9]"));
    if (password.size() < 8)
        return QStringLiteral("Şifre en az 8 karakter olmalı.");
    // Compares with the setting in force, not the built-in value, and is case-sensitive.
    if (password == defaultPassword())
        return QStringLiteral("Bu şifre herkesçe bilinen varsayılan şifredir; başka bir şifre seçin.");
    if (!letter.match(password).hasMatch() || !digit.match(password).hasMatch())
        return QStringLiteral("Şifre en az bir harf ve bir rakam içermeli.");
    if (email) {
        const QString mail = email->trimmed();
        // Both sides are lower-cased, so changing the case of the address does not make it
        // acceptable as a password.
        if (!mail.isEmpty() && turkishLower(password) == turkishLower(mail))
            return QStringLiteral("Şifre e-posta adresiyle aynı olamaz.");
    }
    return std::nullopt;
}

std::optional<QString> validateHintAnswer(const QString& answer)
{
    // The length is taken after normalizeImportTitle, so an answer that looks long enough as typed
    // can still be too short.
    if (normalizeImportTitle(answer).size() < 2)
        return QStringLiteral("Cevap en az 2 karakter olmalı.");
    return std::nullopt;
}

std::optional<QString> validateHint(const QString& hint, const QString& password)
{
    if (hint.trimmed().isEmpty())
        return QStringLiteral("Şifre ipucu boş bırakılamaz.");
    // Every text contains the empty text, so without the first test an empty password would make
    // each hint fail.
    if (!password.isEmpty() && turkishLower(hint).contains(turkishLower(password)))
        return QStringLiteral("İpucu şifrenizin kendisini içermemeli.");
    return std::nullopt;
}

std::optional<QString> validateLockPin(const std::optional<QString>& text)
{
    // Only these letters and A to Z in either case count as letters here. "12345678" is long
    // enough but is refused for lack of one.
    static const QString turkishLetters = QStringLiteral("ÇĞİÖŞÜçğıöşü");
    const QString v = text.value_or(QString()).trimmed();
    if (v.size() < 8)
        return QStringLiteral("En az 8 karakter girin");
    for (const QChar c : v) {
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || turkishLetters.contains(c))
            return std::nullopt;
    }
    return QStringLiteral("En az bir harf içermeli");
}

// States the rules of validateLockPin in words, so the two have to change together.
QString lockPinRules() { return QStringLiteral("En az 8 karakter ve en az bir harf içermeli."); }

// QString::toLower ignores the locale, so "I" becomes "i" and not the dotless Turkish letter; an
// address gives the same result on every device.
QString normalizeEmail(const QString& text) { return text.trimmed().toLower(); }

bool isValidGln(const QString& text)
{
    if (text.size() != 13 || !isAsciiDigits(text))
        return false;
    int sum = 0;
    // Weights run 1, 3, 1, 3 from the left. For 1234567890128 the sum is 26 + 3 * 22 = 92, and 10
    // - 2 = 8 matches the last digit.
    for (int i = 0; i < 12; ++i)
        sum += (text[i].unicode() - u'0') * (i % 2 == 0 ? 1 : 3);
    // The outer remainder is for sums ending in 0, where 10 - 0 would give 10 instead of the digit
    // 0.
    return (10 - sum % 10) % 10 == text[12].unicode() - u'0';
}

} // namespace rudo
