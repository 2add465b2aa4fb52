/*
 * Keeps the accounts of this device in the users box: registration, login with growing locks,
 * remembered login, and password resets by recovery code or reminder answer. Changes follow one
 * path: load a copy of the user, alter it, and save the whole record under its id. Passwords,
 * codes and answers are stored only as salted hashes. Beside the box, a marker in the secure store
 * records that set-up took place; loadSetupMarker caches it for the process, and setupTampered and
 * needsFirstRunSetup compare it with the emptiness of the box.
 */
#include "accounts/user_repository.h"

#include "accounts/account_boxes.h"
#include "accounts/member_validation.h"
#include "accounts/password_hash.h"
#include "accounts/pharmacy_faculties.h"
#include "accounts/recovery_code.h"
#include "core/background_tasks.h"
#include "core/normalize_import_title.h"
#include "core/secure_store.h"
#include "core/service_registry.h"
#include "core/task_timeout.h"
#include "core/tr_date.h"
#include "storage/safe_decode.h"
#include "system/personal_boxes.h"

#include <QStringList>
#include <QUuid>
#include <QtGlobal>

#include <algorithm>

namespace rudo {
namespace {

// Shared by all UserRepository objects, so a temporary one gives the same answers. It stays
// unknown until loadSetupMarker or createFirstOwner has run.
SetupMarkerState g_markerState = SetupMarkerState::unknown;

void setMarkerState(SetupMarkerState state)
{
    // The registered callback puts the cached state back to unknown when the services are reset.
    ServiceRegistry::add(QStringLiteral("UserRepository.setupMarker"),
                         [] { g_markerState = SetupMarkerState::unknown; });
    g_markerState = state;
}

std::exception_ptr keychainTimeout()
{
    return std::make_exception_ptr(KeychainError(QStringLiteral("Anahtar deposu zamanında yanıt vermedi.")));
}

QString newUserId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Minutes of a login lock after the n-th wrong password in a row (n >= 5):
// 1, 2, 4, ... doubling, at most 60.
int lockMinutes(int failures)
{
    const int k = failures - UserRepository::kMaxFailuresBeforeLock;
    // Five failures give k = 0 and 1 minute, eight give 8 minutes, and eleven give 64, which is
    // cut to 60. The bound of 30 keeps the shift within the range of int.
    const int minutes = k < 30 ? (1 << k) : 60;
    return std::min(minutes, 60);
}

QString isoDate(const QDate& date)
{
    // Zero padding gives a fixed width: 7 March 2001 becomes "2001-03-07".
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString withoutWhiteSpace(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace())
            out.append(c);
    }
    return out;
}

// Whole minutes from now to the lock's end, plus one.
int minutesLeft(const QDateTime& now, const QDateTime& until)
{
    // The extra minute keeps a running lock from being shown as 0: 30 seconds left gives 1, and 90
    // seconds gives 2.
    return static_cast<int>(now.msecsTo(until) / 60000) + 1;
}

} // namespace

// ---------------------------------------------------------------------------

MemberRegistrationException::MemberRegistrationException(FieldErrors errors)
    : AppError(QStringLiteral("member registration refused")), m_errors(std::move(errors))
{}

QString MemberRegistrationException::text() const
{
    QStringList lines;
    for (const auto& [key, message] : m_errors)
        lines << message;
    // One message per line, in the order in which validateRegistration added them.
    return lines.join(QLatin1Char('\n'));
}

QString SecureSetupMarkerStore::entryName() { return QStringLiteral("rudo_setup_done_v1"); }

QCoro::Task<bool> SecureSetupMarkerStore::read()
{
    const auto text = co_await withTimeout(SecureStore::instance().read(entryName()), SecureBoxKeyStore::timeLimit(),
                                           keychainTimeout);
    // A missing entry and any text other than "1" both read as not marked. A timeout is raised as
    // an error instead, so the caller can tell "no" from "could not ask".
    co_return text&&* text == QLatin1String("1");
}

QCoro::Task<> SecureSetupMarkerStore::write()
{
    co_await withTimeout(SecureStore::instance().write(entryName(), QStringLiteral("1")),
                         SecureBoxKeyStore::timeLimit(), keychainTimeout);
}

// ---------------------------------------------------------------------------

QString UserRepository::timeStamp(const QDateTime& time) { return time.toString(Qt::ISODateWithMs); }

std::optional<QDateTime> UserRepository::parseTimeStamp(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    // The format written by timeStamp is tried first, then ISO without milliseconds. A missing,
    // empty or unreadable stamp gives nothing.
    QDateTime t = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(*text, Qt::ISODate);
    if (!t.isValid())
        return std::nullopt;
    return t;
}

std::shared_ptr<Box> UserRepository::box() const { return BoxStore::box(kUsersBox); }

bool UserRepository::boxLocked() const { return PersonalBoxes::last().locked.contains(kUsersBox); }

// The open check runs first, so box() is not asked for a closed box. A closed box counts as not
// empty, which keeps it from looking like a first run or an emptied device.
bool UserRepository::boxEmpty() const { return BoxStore::isBoxOpen(kUsersBox) && box()->isEmpty(); }

// Replaces the whole record, so a caller must start from the latest stored state, or it overwrites
// fields changed in the meantime.
void UserRepository::save(const AppUser& user) { box()->put(user.id, user.toMap()); }

std::vector<AppUser> UserRepository::allUsers() const
{
    auto users = decodeAll<AppUser>(box()->values(), &AppUser::fromMap, kUsersBox);
    // Sorted without regard to case; names that differ only in case keep their box order.
    std::stable_sort(users.begin(), users.end(),
                     [](const AppUser& a, const AppUser& b) { return a.username.toLower() < b.username.toLower(); });
    return users;
}

std::optional<AppUser> UserRepository::findByUsername(const QString& name) const
{
    // The wanted name is trimmed and lower-cased while the stored one is only lower-cased, so "
    // Ayse " finds "AYSE". The first match in box order is returned.
    const QString wanted = name.trimmed().toLower();
    for (AppUser& user : decodeAll<AppUser>(box()->values(), &AppUser::fromMap, kUsersBox)) {
        if (user.username.toLower() == wanted)
            return std::move(user);
    }
    return std::nullopt;
}

std::optional<AppUser> UserRepository::byId(const QString& id) const
{
    const auto record = box()->get(id);
    if (!record)
        return std::nullopt;
    try {
        return AppUser::fromMap(*record);
    } catch (const std::exception&) {
        // A record that cannot be decoded is treated like a missing one, so callers need only one
        // check.
        return std::nullopt;
    }
}

std::optional<AppUser> UserRepository::byEmail(const QString& email) const
{
    // Works because registerMember stores the normalized address as the username. An account made
    // by createFirstOwner is found this way only if its name has that form.
    return findByUsername(normalizeEmail(email));
}

std::optional<QDateTime> UserRepository::loginLockedUntil(const QString& name) const
{
    const auto user = findByUsername(name);
    if (!user)
        return std::nullopt;
    const auto until = parseTimeStamp(user->loginLockUntil);
    // A lock that has run out reads as none, although its stamp stays in the record until a
    // correct login clears it or a further failure replaces it.
    if (!until || *until <= TrClock::now())
        return std::nullopt;
    return until;
}

std::optional<AppUser> UserRepository::verify(const QString& name, const QString& password)
{
    auto found = findByUsername(name);
    if (!found)
        return std::nullopt;
    // During a lock the password is not even compared and the attempt is not counted, so trying
    // again does not lengthen the lock.
    if (loginLockedUntil(name))
        return std::nullopt;
    AppUser user = std::move(*found);
    // The counters are on the disk before the answer (a box write is durable
    // when it returns); a write that fails is recorded and the answer stands.
    const auto saveQuietly = [this](const AppUser& u) {
        try {
            save(u);
        } catch (...) {
            reportUncaughtError(exceptionText(std::current_exception()), QStringLiteral("UserRepository.verify"));
        }
    };
    if (verifyPassword(password, user.passwordSalt, user.passwordHash)) {
        bool changed = false;
        // Only a login that has something to clear causes a write; an ordinary one leaves the box
        // untouched.
        if (user.loginFailed != 0 || user.loginLockUntil) {
            user.loginFailed = 0;
            user.loginLockUntil.reset();
            changed = true;
        }
        // This is the moment at which the plain password is at hand, so an outdated hash is
        // renewed here. The salt is kept.
        if (passwordNeedsRehash(user.passwordHash)) {
            user.passwordHash = hashPassword(password, user.passwordSalt);
            changed = true;
        }
        if (changed)
            saveQuietly(user);
        return user;
    }
    const int failures = user.loginFailed + 1;
    user.loginFailed = failures;
    // The counter is not reset by the lock. After the fifth failure has locked for 1 minute, the
    // next wrong password makes six and locks for 2, until a correct login sets the count back to
    // 0.
    if (failures >= kMaxFailuresBeforeLock)
        user.loginLockUntil = timeStamp(TrClock::now().addSecs(60LL * lockMinutes(failures)));
    saveQuietly(user);
    return std::nullopt;
}

LoginResult UserRepository::checkLogin(const QString& name, const QString& password)
{
    // Asked before verify, which gives the same empty answer for a lock and a wrong password. The
    // failure that starts a lock is therefore still reported as invalid, and the attempt after it
    // as locked.
    if (loginLockedUntil(name))
        return {LoginStatus::locked, findByUsername(name)};
    auto user = verify(name, password);
    if (!user)
        return {LoginStatus::invalid, std::nullopt};
    // Reached only with the right password, so a wrong one on a disabled account is reported as
    // invalid.
    if (user->disabled)
        return {LoginStatus::disabled, std::nullopt};
    return {LoginStatus::ok, std::move(user)};
}

void UserRepository::setRemember(const QString& userId, bool remember)
{
    const std::optional<QString> mark = remember ? std::optional<QString>(
                                            timeStamp(TrClock::now().addSecs(kRememberSeconds)))
                                                 : std::nullopt;
    // Switching on marks this user and clears all others, so at most one mark remains. Switching
    // off clears this user only. The loop runs over decoded copies, so saving inside it does not
    // disturb the iteration.
    for (AppUser& user : allUsers()) {
        std::optional<QString> next;
        if (user.id == userId)
            next = mark;
        else
            next = remember ? std::nullopt : user.rememberUntil;
        if (next != user.rememberUntil) {
            user.rememberUntil = next;
            save(user);
        }
    }
}

std::optional<AppUser> UserRepository::rememberedUser()
{
    const QDateTime now = TrClock::now();
    std::optional<AppUser> candidate;
    // There is no early return, so expired or unreadable marks are cleared for every user on the
    // way. A disabled user keeps a valid mark but is passed over. Should several valid marks
    // exist, the last in name order wins.
    for (AppUser& user : allUsers()) {
        if (!user.rememberUntil)
            continue;
        const auto until = parseTimeStamp(user.rememberUntil);
        if (!until || *until <= now) {
            user.rememberUntil.reset();
            save(user);
            continue;
        }
        if (!user.disabled)
            candidate = user;
    }
    return candidate;
}

bool UserRepository::hasRecoveryCode(const QString& userId) const
{
    const auto user = byId(userId);
    // Hash and salt are both needed to check a code, so half a pair counts as none.
    return user && user->recoveryHash && user->recoverySalt;
}

QString UserRepository::createRecoveryCode(const QString& userId)
{
    auto user = byId(userId);
    if (!user)
        throw StateError(QStringLiteral("Kullanıcı bulunamadı."));
    const QString code = generateRecoveryCode();
    const QString salt = generateSalt();
    user->recoverySalt = salt;
    // The code is normalized before hashing exactly as resetPasswordWithRecoveryCode does with the
    // typed one; changing only one side would make issued codes fail. The previous code stops
    // working with this save.
    user->recoveryHash = hashPassword(normalizeRecoveryCode(code), salt);
    user->recoveryFailed = 0;
    user->recoveryLockUntil.reset();
    save(*user);
    // The caller has to show this to the user: only the hash is stored, so the code cannot be read
    // back later.
    return code;
}

void UserRepository::resetPassword(const QString& userId, const QString& newPassword)
{
    auto user = byId(userId);
    if (!user)
        return;
    // An unknown id has ended the call silently above. The password is stored as given, without
    // validateNewPassword, so checking it is up to the caller.
    user->passwordSalt = generateSalt();
    user->passwordHash = hashPassword(newPassword, user->passwordSalt);
    // Ends the remembered login, so the new password has to be typed once.
    user->rememberUntil.reset();
    save(*user);
}

RecoveryOutcome UserRepository::resetPasswordWithRecoveryCode(const QString& code, const QString& newPassword,
                                                              const QString& username)
{
    const auto found = findByUsername(username);
    // An unknown name gets the same answer as a wrong code.
    if (!found)
        return {RecoveryStatus::invalid, std::nullopt, 0};
    auto user = byId(found->id);
    if (!user)
        return {RecoveryStatus::invalid, std::nullopt, 0};
    const QDateTime now = TrClock::now();
    // The lock comes before the code check, so even the right code is refused while it runs.
    if (const auto lock = parseTimeStamp(user->recoveryLockUntil); lock && *lock > now)
        return {RecoveryStatus::locked, std::nullopt, minutesLeft(now, *lock)};
    if (!user->recoveryHash || !user->recoverySalt)
        return {RecoveryStatus::noCode, std::nullopt, 0};
    if (verifyPassword(normalizeRecoveryCode(code), *user->recoverySalt, user->recoveryHash)) {
        // Checked only after the code has proved right. Nothing is saved on this path, so the same
        // code works again with a better password and the failure count stays as it was.
        if (validateNewPassword(newPassword, user->username))
            return {RecoveryStatus::weakPassword, std::nullopt, 0};
        user->passwordSalt = generateSalt();
        user->passwordHash = hashPassword(newPassword, user->passwordSalt);
        user->rememberUntil.reset();
        user->recoveryFailed = 0;
        user->recoveryLockUntil.reset();
        // Must happen before createRecoveryCode, which loads the record again by id and saves it.
        // Without this save the new password would be missing from that copy and lost.
        save(*user);
        return {RecoveryStatus::ok, createRecoveryCode(user->id), 0};
    }
    user->recoveryFailed += 1;
    if (user->recoveryFailed >= kMaxFailuresBeforeLock) {
        // The count restarts with the lock, so a full set of tries is available once it ends. This
        // differs from the login lock, which keeps counting and grows.
        user->recoveryFailed = 0;
        user->recoveryLockUntil = timeStamp(now.addSecs(kRecoveryLockSeconds));
        save(*user);
        return {RecoveryStatus::locked, std::nullopt, kRecoveryLockSeconds / 60};
    }
    save(*user);
    return {RecoveryStatus::invalid, std::nullopt, 0};
}

RecoveryOutcome UserRepository::resetPasswordWithAnswer(const QString& answer, const QString& email,
                                                        const QString& newPassword)
{
    const auto found = byEmail(email);
    if (!found)
        return {RecoveryStatus::invalid, std::nullopt, 0};
    auto user = byId(found->id);
    if (!user)
        return {RecoveryStatus::invalid, std::nullopt, 0};
    // Accounts made by createFirstOwner have no reminder answer and end here.
    if (!user->answerHash || !user->answerSalt)
        return {RecoveryStatus::noCode, std::nullopt, 0};
    const QDateTime now = TrClock::now();
    if (const auto lock = parseTimeStamp(user->answerLockUntil); lock && *lock > now)
        return {RecoveryStatus::locked, std::nullopt, minutesLeft(now, *lock)};
    // The answer goes through the same normalization as in registerMember, so the two calls must
    // change together or stored answers no longer match.
    if (verifyPassword(normalizeImportTitle(answer), *user->answerSalt, user->answerHash)) {
        if (validateNewPassword(newPassword, user->username))
            return {RecoveryStatus::weakPassword, std::nullopt, 0};
        user->passwordSalt = generateSalt();
        user->passwordHash = hashPassword(newPassword, user->passwordSalt);
        user->rememberUntil.reset();
        // Answer and recovery code have separate counters and locks; a success here leaves those
        // of the code alone. The answer itself stays valid, and no new code is issued.
        user->answerFailed = 0;
        user->answerLockUntil.reset();
        save(*user);
        return {RecoveryStatus::ok, std::nullopt, 0};
    }
    user->answerFailed += 1;
    if (user->answerFailed >= kMaxFailuresBeforeLock) {
        user->answerFailed = 0;
        user->answerLockUntil = timeStamp(now.addSecs(kRecoveryLockSeconds));
        save(*user);
        return {RecoveryStatus::locked, std::nullopt, kRecoveryLockSeconds / 60};
    }
    save(*user);
    return {RecoveryStatus::invalid, std::nullopt, 0};
}

std::optional<std::pair<QString, QString>> UserRepository::hintFor(const QString& email) const
{
    const auto user = byEmail(email);
    // A hint is given only where resetPasswordWithAnswer could also work, that is with a stored
    // answer hash and salt.
    if (!user || !user->profile || !user->answerHash || !user->answerSalt)
        return std::nullopt;
    // Both parts are plain strings, so the order matters: hint first, question second.
    return std::make_pair(user->profile->hint, user->profile->hintQuestion);
}

FieldErrors UserRepository::validateRegistration(const MemberRegistration& r, const DistrictCheck& districtCheck) const
{
    FieldErrors errors;
    // Adds an entry only when there is a message and returns whether there was one, which lets
    // later checks skip a field already reported. All fields are checked, so the form can show
    // every problem at once.
    const auto add = [&errors](const char* key, const std::optional<QString>& message) {
        if (message)
            errors.emplace_back(QString::fromLatin1(key), *message);
        return message.has_value();
    };
    add("firstName", validatePersonName(r.firstName, QStringLiteral("Ad")));
    add("lastName", validatePersonName(r.lastName, QStringLiteral("Soyad")));
    add("birthDate", validateBirthDate(r.birthDate, TrClock::now().date()));
    add("birthPlace", validateRequired(r.birthPlace, QStringLiteral("Doğum yeri"), 2));
    const bool emailBad = add("email", validateEmail(r.email));
    add("graduationDate", validateGraduationDate(r.graduationDate, r.birthDate, TrClock::now().date()));
    if (r.faculty.trimmed().isEmpty())
        add("faculty", QStringLiteral("Mezun olunan fakülte zorunlu."));
    else if (!canonicalPharmacyFaculty(r.faculty))
        add("faculty", QStringLiteral("Mezun olunan fakülteyi listeden seçin."));
    add("pharmacyName", validateRequired(r.pharmacyName, QStringLiteral("Eczane adı"), 2));
    add("gln", validateGln(r.gln));
    const bool provinceBad = add("province", validateRequired(r.province, QStringLiteral("İl")));
    const bool districtBad = add("district", validateRequired(r.district, QStringLiteral("İlçe")));
    // Compared only when both fields are filled, so the district gets one message at most. An
    // empty districtCheck skips the comparison.
    if (!provinceBad && !districtBad && districtCheck && !districtCheck(r.province, r.district))
        add("district", QStringLiteral("Seçilen ilçe bu ile ait değil."));
    add("password", validateNewPassword(r.password, r.email));
    add("hintQuestion", validateRequired(r.hintQuestion, QStringLiteral("Şifre hatırlatma sorusu"), 5));
    add("hintAnswer", validateHintAnswer(r.hintAnswer));
    add("hint", validateHint(r.hint, r.password));
    if (!r.consent)
        add("consent", QStringLiteral("Devam etmek için aydınlatma metnini onaylamalısınız."));
    // The search runs only for a well-formed address, which also keeps the email field to a single
    // message.
    if (!emailBad && findByUsername(normalizeEmail(r.email)))
        add("email", QStringLiteral("Bu e-posta adresiyle zaten bir hesap var."));
    return errors;
}

AppUser UserRepository::registerMember(const MemberRegistration& r, const DistrictCheck& districtCheck)
{
    // Every rule is checked again here, whatever the form did before. On any error the exception
    // carries the whole list and nothing is stored.
    FieldErrors errors = validateRegistration(r, districtCheck);
    if (!errors.empty())
        throw MemberRegistrationException(std::move(errors));
    const QString now = timeStamp(TrClock::now());
    const QString email = normalizeEmail(r.email);
    AppUser user;
    user.id = newUserId();
    // The normalized address serves as the login name, which is what byEmail and the duplicate
    // check rely on.
    user.username = email;
    user.passwordSalt = generateSalt();
    user.passwordHash = hashPassword(r.password, user.passwordSalt);
    user.answerSalt = generateSalt();
    user.answerHash = hashPassword(normalizeImportTitle(r.hintAnswer), *user.answerSalt);
    user.role = UserRole::user;
    MemberProfile p;
    p.firstName = r.firstName.trimmed();
    p.lastName = r.lastName.trimmed();
    p.birthDate = r.birthDate ? isoDate(*r.birthDate) : QString();
    p.birthPlace = r.birthPlace.trimmed();
    p.email = email;
    p.graduationDate = r.graduationDate ? isoDate(*r.graduationDate) : QString();
    // Stores the list's spelling of the faculty instead of the typed one. The fallback is not
    // reached after a passed validation, which refuses names without a canonical form.
    p.faculty = canonicalPharmacyFaculty(r.faculty).value_or(r.faculty.trimmed());
    p.pharmacyName = r.pharmacyName.trimmed();
    // White space is dropped, so a number typed in groups such as "123 456" is kept as "123456".
    p.gln = withoutWhiteSpace(r.gln);
    p.province = r.province;
    p.district = r.district;
    p.hintQuestion = r.hintQuestion.trimmed();
    p.hint = r.hint.trimmed();
    p.registeredAt = now;
    p.consentAt = now;
    user.profile = std::move(p);
    save(user);
    return user;
}

// The strings are taken by value because a coroutine can outlive its caller's arguments. The
// result is a message to show, or nothing on success.
QCoro::Task<std::optional<QString>> UserRepository::createFirstOwner(QString username, QString password)
{
    if (!box()->isEmpty())
        co_return QStringLiteral("Bu cihazda zaten bir hesap var.");
    // The box is known to be empty here, so the marker decides between a first run and an emptied
    // box.
    if (setupTampered())
        co_return QStringLiteral("Hesap kutusu silinmiş görünüyor; yedekten geri yükleyin.");
    const QString name = username.trimmed();
    if (name.size() < 3)
        co_return QStringLiteral("Kullanıcı adı en az 3 karakter olmalı.");
    if (auto message = validateNewPassword(password, username))
        co_return message;
    AppUser user;
    user.id = newUserId();
    user.username = name;
    user.passwordSalt = generateSalt();
    user.passwordHash = hashPassword(password, user.passwordSalt);
    user.role = UserRole::user;
    // The account is saved before the marker is written. In the reverse order, an interruption
    // between the two would leave a marker with an empty box, which reads as tampered at the next
    // start.
    save(user);
    try {
        co_await SecureSetupMarkerStore::write();
        setMarkerState(SetupMarkerState::yes);
    } catch (const std::exception&) {
        // The account exists all the same; the next start-up writes the marker.
    }
    co_return std::nullopt;
}

QCoro::Task<> UserRepository::loadSetupMarker()
{
    try {
        bool marked = co_await SecureSetupMarkerStore::read();
        // Accounts without a marker get one now, for instance when the write in createFirstOwner
        // failed. The users box must be open by this point, or the repair is skipped.
        if (!marked && BoxStore::isBoxOpen(kUsersBox) && !box()->isEmpty() && !boxLocked()) {
            co_await SecureSetupMarkerStore::write();
            marked = true;
        }
        setMarkerState(marked ? SetupMarkerState::yes : SetupMarkerState::no);
    } catch (const std::exception&) {
        // A failed read or write is kept apart from "no", so setupTampered does not raise an alarm
        // over a secure store that did not answer.
        setMarkerState(SetupMarkerState::unknown);
    }
}

bool UserRepository::setupTampered() const
{
    // Needs a marker that was really read, so before loadSetupMarker has finished this is false. A
    // locked box is left out, since its accounts may still be there.
    return g_markerState == SetupMarkerState::yes && !boxLocked() && boxEmpty();
}

bool UserRepository::needsFirstRunSetup() const
{
    // The counterpart of setupTampered for an empty, unlocked box: "yes" leads there, while "no"
    // and "unknown" lead to first-run set-up. The two are never true together.
    return !boxLocked() && boxEmpty() && g_markerState != SetupMarkerState::yes;
}

SetupMarkerState UserRepository::setupMarkerState() { return g_markerState; }

} // namespace rudo
