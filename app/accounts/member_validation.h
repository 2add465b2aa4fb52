#pragma once
// The rules of the account forms. Each returns a Turkish message, or nothing when
// the value is acceptable.
#include <QDate>
#include <QString>
#include <optional>

namespace rudo {

// The well-known default password that an account may be set up with and that
// no new password may equal. One setting: a settings layer may replace it.
QString defaultPassword();
void setDefaultPassword(const QString& password);
// Back to the built-in value ("kavun742").
void resetDefaultPassword();

std::optional<QString> validatePersonName(const QString& value, const QString& label);
std::optional<QString> validateRequired(const QString& value, const QString& label, int min = 1);
// `today` is the local date; the form passes nothing and gets today's.
std::optional<QString> validateBirthDate(const std::optional<QDate>& birthDate,
                                         const QDate& today = QDate::currentDate());
std::optional<QString> validateEmail(const QString& text);
std::optional<QString> validateGraduationDate(const std::optional<QDate>& graduationDate,
                                              const std::optional<QDate>& birthDate,
                                              const QDate& today = QDate::currentDate());
std::optional<QString> validateGln(const QString& text);
std::optional<QString> validateNewPassword(const QString& password, const std::optional<QString>& email = std::nullopt);
std::optional<QString> validateHintAnswer(const QString& answer);
std::optional<QString> validateHint(const QString& hint, const QString& password);
std::optional<QString> validateLockPin(const std::optional<QString>& text);
// What validateLockPin asks for, as a set-up page lists it before the first try.
QString lockPinRules();

// Trimmed and lower-cased (plain, not Turkish).
QString normalizeEmail(const QString& text);
// Exactly 13 digits whose last is the GS1 check digit of the first 12.
bool isValidGln(const QString& text);

} // namespace rudo
