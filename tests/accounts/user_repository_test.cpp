/*
 * Checks how accounts are stored and guarded: the map form of AppUser, then UserRepository's
 * login, lock-out, remember mark, password recovery, registration and first-owner set-up. The
 * fixture tests act through a repository and read the result back from the account box with
 * stored() or users, so they check what was saved as well as what was returned. Where a test needs
 * a state that is slow or impossible to reach by calls, it edits an AppUser and puts its map
 * straight into the box. Steps within a test build on each other: failure counts, locks and marks
 * left by one step are the starting point of the next. The setup marker state is read through a
 * static method, and the tests that depend on a known marker call loadSetupMarker first.
 */
#include "common/account_test_support.h"

#include "accounts/account_boxes.h"
#include "accounts/recovery_code.h"
#include "common/sync_recorder.h"

#include <functional>

using namespace rudo;
using rudo::test::AccountFixture;
using rudo::test::runTask;

namespace {
const QString kUserPassword = QStringLiteral("parola123");

// Fills every field so that a test can change just the one it is about. Stray spaces, mixed case
// and a double space are there to give normalisation something to do. The GLN ends in 1 where the
// check digit works out as 6, so both callers replace it with a value built from validGln() before
// registering.
MemberRegistration validRegistration()
{
    MemberRegistration r;
    r.firstName = QStringLiteral(" Ayşe ");
    r.lastName = QStringLiteral("Yılmaz");
    r.birthDate = QDate(1990, 5, 17);
    r.birthPlace = QStringLiteral("İzmir");
    r.email = QStringLiteral(" Ayse@Example.COM ");
    r.graduationDate = QDate(2013, 6, 30);
    r.faculty = QStringLiteral("ege  üniversitesi eczacılık fakültesi");
    r.pharmacyName = QStringLiteral("Deniz Eczanesi");
    r.gln = QStringLiteral("8680 0000 0000 1");
    r.province = QStringLiteral("İzmir");
    r.district = QStringLiteral("Bornova");
    r.password = QStringLiteral("Gizli2024x");
    r.hintQuestion = QStringLiteral("İlk evcil hayvanım?");
    r.hintAnswer = QStringLiteral("  Minnoş   Kedi ");
    r.hint = QStringLiteral("kedi");
    r.consent = true;
    return r;
}

// The GLN above with its check digit made valid.
QString validGln()
{
    QString digits = QStringLiteral("868000000000");
    // Weights run 1, 3, 1, 3 from the left. For 868000000000 that gives 8*1 + 6*3 + 8*1 = 34, so
    // the check digit is 10 - 4 = 6 and the full number is 8680000000006.
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += digits.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
    // The outer % 10 matters when the sum is a multiple of ten: 10 - 0 would otherwise append two
    // digits and make the number 14 long.
    return digits + QString::number((10 - sum % 10) % 10);
}
} // namespace

// The whole key list is compared in order, so adding, dropping or moving a key in toMap() fails
// here even if decoding still works.
TEST(AppUserTest, MapFormKeepsTheKeyOrderAndWritesTheLoginLockOnlyWhenSet)
{
    AppUser u;
    u.id = QStringLiteral("id1");
    u.username = QStringLiteral("ali");
    u.passwordHash = QStringLiteral("h");
    u.passwordSalt = QStringLiteral("s");
    const Record m = u.toMap();
    std::vector<std::string> keys;
    for (auto it = m.begin(); it != m.end(); ++it)
        keys.push_back(it.key());
    // No loginLockUntil appears because the field is unset. Other unset values, such as the
    // profile, keep their key and are written as null.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "username", "passwordHash", "passwordSalt", "role", "rememberUntil",
                                              "recoveryHash", "recoverySalt", "recoveryFailed", "recoveryLockUntil",
                                              "profile", "disabled", "answerHash", "answerSalt", "answerFailed",
                                              "loginFailed", "answerLockUntil"}));
    EXPECT_EQ(m["role"], "user");
    EXPECT_TRUE(m["profile"].is_null());
    u.loginLockUntil = QStringLiteral("2026-10-06T12:01:00.000");
    const Record locked = u.toMap();
    // Stepping one entry past loginFailed pins the optional key's place: it goes between
    // loginFailed and answerLockUntil, not at the end of the map.
    auto it = locked.find("loginFailed");
    ASSERT_NE(it, locked.end());
    ++it;
    EXPECT_EQ(it.key(), "loginLockUntil");
    EXPECT_EQ(AppUser::fromMap(locked), u);
}

TEST(AppUserTest, DecodingFillsDefaultsAndRefusesRecordsWithoutTheFourTexts)
{
    // An unknown role falls back to the plain user instead of failing, so a damaged role cannot
    // grant admin rights. A profile that is not an object is dropped, and displayName() then uses
    // the user name.
    const AppUser u = AppUser::fromMap(Record::parse(
        R"({"id":"a","username":"Ali","passwordHash":"h","passwordSalt":"s","role":"boss","profile":"x"})"));
    EXPECT_EQ(u.role, UserRole::user);
    EXPECT_EQ(u.loginFailed, 0);
    EXPECT_FALSE(u.disabled);
    EXPECT_FALSE(u.profile);
    EXPECT_EQ(u.displayName(), QStringLiteral("Ali"));
    EXPECT_EQ(AppUser::fromMap(
                  Record::parse(R"({"id":"a","username":"u","passwordHash":"h","passwordSalt":"s","role":"admin"})"))
                  .role,
              UserRole::admin);
    // The three records lack the id, hold a number as user name and lack the salt. A value of the
    // wrong type is refused just like a missing one, while the optional fields above merely fall
    // back.
    for (const char* bad : {R"({"username":"u","passwordHash":"h","passwordSalt":"s"})",
                            R"({"id":"a","username":5,"passwordHash":"h","passwordSalt":"s"})",
                            R"({"id":"a","username":"u","passwordHash":"h"})"})
        EXPECT_THROW(AppUser::fromMap(Record::parse(bad)), std::runtime_error) << bad;

    // A null inside the profile does not make the record undecodable. The trailing space in the
    // last name is gone from displayName(), which gives "Ayşe Kaya".
    const AppUser member = AppUser::fromMap(Record::parse(
        R"({"id":"a","username":"u","passwordHash":"h","passwordSalt":"s",
            "profile":{"firstName":"Ayşe","lastName":"Kaya ","email":null}})"));
    ASSERT_TRUE(member.profile);
    EXPECT_EQ(member.profile->email, QString());
    EXPECT_FALSE(member.profile->consentAt);
    EXPECT_EQ(member.displayName(), QStringLiteral("Ayşe Kaya"));
}

TEST_F(AccountFixture, UserNamesMatchWithoutRegardToCaseOrSurroundingSpaces)
{
    const AppUser ali = addUser(QStringLiteral("Ali.Veli"), kUserPassword);
    addUser(QStringLiteral("ılgaz"), kUserPassword);
    UserRepository repo;
    EXPECT_EQ(repo.findByUsername(QStringLiteral("  ali.VELI ")).value().id, ali.id);
    // Dotted and dotless i stay apart.
    EXPECT_FALSE(repo.findByUsername(QStringLiteral("ilgaz")));
    EXPECT_TRUE(repo.findByUsername(QStringLiteral("ILGAZ")) == std::nullopt);
    const auto all = repo.allUsers();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].username, QStringLiteral("Ali.Veli"));

    // An unknown user changes nothing and is invalid.
    const auto before = users->values();
    // The result is the same status as for a wrong password, so the caller cannot tell from it
    // that the name does not exist.
    EXPECT_EQ(repo.checkLogin(QStringLiteral("kimse"), kUserPassword).status, LoginStatus::invalid);
    EXPECT_EQ(users->values(), before);
}

TEST_F(AccountFixture, WrongPasswordsLockWithGrowingMinutesAndARightOneResetsTheCount)
{
    const AppUser ali = addUser(QStringLiteral("ali"), kUserPassword);
    UserRepository repo;
    // The first four failures are counted without a lock; the fifth, below, sets the first one.
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(repo.checkLogin(QStringLiteral("ali"), QStringLiteral("yanlis123")).status, LoginStatus::invalid);
        EXPECT_EQ(stored(ali.id).loginFailed, i);
        EXPECT_FALSE(stored(ali.id).loginLockUntil);
    }
    EXPECT_EQ(repo.checkLogin(QStringLiteral("ali"), QStringLiteral("yanlis123")).status, LoginStatus::invalid);
    // The exact comparison relies on the clock standing still between the login and the check.
    // Time is moved on by advanceSeconds(), not by waiting.
    EXPECT_EQ(repo.loginLockedUntil(QStringLiteral("ali")), TrClock::now().addSecs(60));

    // During the lock even the right password is refused, and nothing is counted.
    const LoginResult during = repo.checkLogin(QStringLiteral("ali"), kUserPassword);
    EXPECT_EQ(during.status, LoginStatus::locked);
    EXPECT_EQ(during.user.value().id, ali.id);
    EXPECT_EQ(stored(ali.id).loginFailed, 5);

    // One second more than the 60 second lock. Expiry ends the lock but keeps the count at 5, so
    // the next wrong password is the sixth and locks for two minutes instead of starting again at
    // one.
    advanceSeconds(61);
    EXPECT_FALSE(repo.loginLockedUntil(QStringLiteral("ali")));
    EXPECT_EQ(repo.checkLogin(QStringLiteral("ali"), QStringLiteral("yanlis123")).status, LoginStatus::invalid);
    EXPECT_EQ(repo.loginLockedUntil(QStringLiteral("ali")), TrClock::now().addSecs(120));

    advanceSeconds(121);
    const LoginResult ok = repo.checkLogin(QStringLiteral("ALI "), kUserPassword);
    EXPECT_EQ(ok.status, LoginStatus::ok);
    EXPECT_EQ(stored(ali.id).loginFailed, 0);
    EXPECT_FALSE(stored(ali.id).loginLockUntil);
    // Looks at the raw record because a null entry would also decode to an unset lock. The key
    // itself has to be gone.
    EXPECT_FALSE(users->get(ali.id)->contains("loginLockUntil"));
}

TEST_F(AccountFixture, LockMinutesDoubleUpToAnHour)
{
    AppUser ali = addUser(QStringLiteral("ali"), kUserPassword);
    UserRepository repo;
    // Pairs of failure count and lock minutes. From the fifth failure the lock is 2^(count - 5)
    // minutes: 6 gives 2 and 10 gives 32. 11 would give 64 and is cut to 60. 40 would give 2^35,
    // beyond a 32-bit int, so the limit must hold for large counts too.
    const std::vector<std::pair<int, int>> cases = {{5, 1}, {6, 2}, {7, 4}, {10, 32}, {11, 60}, {40, 60}};
    for (const auto& [failuresAfter, minutes] : cases) {
        ali = stored(ali.id);
        // One below the wanted count, so that the single wrong password that follows brings it to
        // exactly failuresAfter.
        ali.loginFailed = failuresAfter - 1;
        // The previous round left a lock. With it in place the next attempt would be refused
        // uncounted, and the check would see the old lock time.
        ali.loginLockUntil.reset();
        users->put(ali.id, ali.toMap());
        repo.verify(QStringLiteral("ali"), QStringLiteral("yanlis123"));
        EXPECT_EQ(repo.loginLockedUntil(QStringLiteral("ali")), TrClock::now().addSecs(60LL * minutes))
            << failuresAfter;
    }
}

TEST_F(AccountFixture, DisabledUsersAreRefusedButTheirCountIsReset)
{
    // The last argument creates the account disabled. The password given later is the right one,
    // so the refusal comes from the flag alone.
    AppUser off = addUser(QStringLiteral("pasif"), kUserPassword, true);
    off.loginFailed = 3;
    users->put(off.id, off.toMap());
    UserRepository repo;
    const LoginResult r = repo.checkLogin(QStringLiteral("pasif"), kUserPassword);
    EXPECT_EQ(r.status, LoginStatus::disabled);
    // The result carries no user, so code that looks just at the user cannot let a disabled
    // account in.
    EXPECT_FALSE(r.user);
    EXPECT_EQ(stored(off.id).loginFailed, 0);
}

TEST_F(AccountFixture, LegacyHashIsReplacedAtTheNextLogin)
{
    AppUser old = addUser(QStringLiteral("eski"), kUserPassword);
    // Puts an old-style hash over the same salt in place of the one addUser stored, so the account
    // looks like one saved before the newer hash form.
    old.passwordHash = legacyHashPassword(kUserPassword, old.passwordSalt);
    users->put(old.id, old.toMap());
    // The upgrade happens inside a successful check, the moment when the plain password is at
    // hand. Each call uses a fresh repository, so the new hash must have come from the box.
    ASSERT_TRUE(UserRepository().verify(QStringLiteral("eski"), kUserPassword));
    const AppUser now = stored(old.id);
    EXPECT_TRUE(now.passwordHash.startsWith(QStringLiteral("pbkdf2$100000$")));
    EXPECT_EQ(now.passwordSalt, old.passwordSalt);
    // A second login proves that the replaced hash matches the same password with the unchanged
    // salt; a wrong rewrite would shut the user out from here on.
    EXPECT_TRUE(UserRepository().verify(QStringLiteral("eski"), kUserPassword));
}

TEST_F(AccountFixture, OnlyOneUserIsRememberedAndStaleMarksAreCleared)
{
    const AppUser a = addUser(QStringLiteral("a-user"), kUserPassword);
    const AppUser b = addUser(QStringLiteral("b-user"), kUserPassword);
    AppUser c = addUser(QStringLiteral("c-user"), kUserPassword);
    UserRepository repo;
    repo.setRemember(a.id, true);
    // The mark is an end time, not a flag: 30 * 86400 seconds is 30 days from now, written in the
    // repository's own time stamp form.
    EXPECT_EQ(stored(a.id).rememberUntil, UserRepository::timeStamp(TrClock::now().addSecs(30 * 86400)));
    repo.setRemember(b.id, true);
    EXPECT_FALSE(stored(a.id).rememberUntil);
    EXPECT_TRUE(stored(b.id).rememberUntil);

    // Forgetting one user leaves the others' marks alone.
    c.rememberUntil = QStringLiteral("2026-12-01T00:00:00.000");
    users->put(c.id, c.toMap());
    repo.setRemember(a.id, false);
    EXPECT_TRUE(stored(b.id).rememberUntil);
    EXPECT_TRUE(stored(c.id).rememberUntil);

    // The last valid one in name order wins; expired and unreadable marks go.
    EXPECT_EQ(repo.rememberedUser().value().id, c.id);
    c.rememberUntil = QStringLiteral("dün");
    users->put(c.id, c.toMap());
    AppUser expiredB = stored(b.id);
    // One second in the past is enough to be expired.
    expiredB.rememberUntil = UserRepository::timeStamp(TrClock::now().addSecs(-1));
    users->put(b.id, expiredB.toMap());
    // Reading is not free of side effects: rememberedUser() removes the marks of b and c from the
    // box while it looks for a candidate.
    EXPECT_FALSE(repo.rememberedUser());
    EXPECT_FALSE(stored(b.id).rememberUntil);
    EXPECT_FALSE(stored(c.id).rememberUntil);

    // A disabled user keeps a valid mark but is never the candidate.
    AppUser off = addUser(QStringLiteral("d-off"), kUserPassword, true);
    off.rememberUntil = UserRepository::timeStamp(TrClock::now().addSecs(3600));
    users->put(off.id, off.toMap());
    EXPECT_FALSE(repo.rememberedUser());
    // The mark is kept because it has not expired. Cleaning goes by the time stamp, while the
    // disabled flag merely takes the user out of the choice.
    EXPECT_EQ(stored(off.id).rememberUntil, off.rememberUntil);
}

TEST_F(AccountFixture, TimeStampsReadBackInTheForms)
{
    const QDateTime t(QDate(2026, 10, 6), QTime(9, 5, 7, 120));
    // Milliseconds are written with three digits and no time zone suffix; the round trip below
    // depends on the parser accepting exactly this form.
    EXPECT_EQ(UserRepository::timeStamp(t), QStringLiteral("2026-10-06T09:05:07.120"));
    EXPECT_EQ(UserRepository::parseTimeStamp(UserRepository::timeStamp(t)), t);
    EXPECT_EQ(UserRepository::parseTimeStamp(QStringLiteral("2026-10-06T09:05:07")),
              QDateTime(QDate(2026, 10, 6), QTime(9, 5, 7)));
    // A six-digit fraction must also be readable. The check asks just whether it parses, so it
    // leaves open what becomes of the digits after the milliseconds.
    EXPECT_TRUE(UserRepository::parseTimeStamp(QStringLiteral("2026-10-06T09:05:07.120456")));
    EXPECT_FALSE(UserRepository::parseTimeStamp(QStringLiteral("yarın")));
    // A missing stamp gives an empty result like an unreadable one, so an optional field can be
    // passed in without a check first.
    EXPECT_FALSE(UserRepository::parseTimeStamp(std::nullopt));
}

TEST_F(AccountFixture, RecoveryCodeResetsThePasswordOnceAndLocksAfterFiveWrongCodes)
{
    const AppUser ali = addUser(QStringLiteral("ali"), kUserPassword);
    UserRepository repo;
    EXPECT_FALSE(repo.hasRecoveryCode(ali.id));
    // Arguments are code, new password, user name. resetPasswordWithAnswer() takes the name second
    // and the password last, and since all are QStrings a swap would compile.
    EXPECT_EQ(
        repo.resetPasswordWithRecoveryCode(QStringLiteral("x"), QStringLiteral("Yeni12345"), QStringLiteral("ali"))
            .status,
        RecoveryStatus::noCode);
    EXPECT_THROW(repo.createRecoveryCode(QStringLiteral("yok")), std::runtime_error);
    const QString code = repo.createRecoveryCode(ali.id);
    EXPECT_TRUE(repo.hasRecoveryCode(ali.id));
    // Typed back in lower case with spaces for hyphens, as a person might copy it. The later
    // success shows that case and separators do not count.
    const QString typed = code.toLower().replace(QLatin1Char('-'), QLatin1Char(' '));

    // A weak password keeps everything, the code included.
    EXPECT_EQ(repo.resetPasswordWithRecoveryCode(typed, QStringLiteral("kisa1"), QStringLiteral("ali")).status,
              RecoveryStatus::weakPassword);
    EXPECT_TRUE(repo.verify(QStringLiteral("ali"), kUserPassword));

    // Read afresh from the box, since the ali object dates from before createRecoveryCode().
    // Writing that one back would erase the stored recovery hash and the next reset would find no
    // code.
    AppUser remembered = stored(ali.id);
    remembered.rememberUntil = UserRepository::timeStamp(TrClock::now().addSecs(100));
    users->put(ali.id, remembered.toMap());
    const RecoveryOutcome ok = repo.resetPasswordWithRecoveryCode(typed, QStringLiteral("Yeni12345"),
                                                                  QStringLiteral("ALI"));
    EXPECT_EQ(ok.status, RecoveryStatus::ok);
    // A successful reset hands out a replacement code at once, so the user is not left without
    // one. It comes back in the outcome, and the caller has to show it.
    ASSERT_TRUE(ok.newCode);
    EXPECT_NE(*ok.newCode, code);
    EXPECT_TRUE(repo.verify(QStringLiteral("ali"), QStringLiteral("Yeni12345")));
    // The reset also ends the remembered login, so a device that was signed in automatically has
    // to use the new password.
    EXPECT_FALSE(stored(ali.id).rememberUntil);
    // The used code is spent.
    EXPECT_EQ(repo.resetPasswordWithRecoveryCode(code, QStringLiteral("Baska12345"), QStringLiteral("ali")).status,
              RecoveryStatus::invalid);

    // Starts at 2 because the spent code just above was the first failure. With 2, 3 and 4 here,
    // the next call is the fifth and locks.
    for (int i = 2; i <= 4; ++i)
        EXPECT_EQ(repo.resetPasswordWithRecoveryCode(QStringLiteral("AAAA-BBBB-CCCC-DDDD"),
                                                     QStringLiteral("Baska12345"), QStringLiteral("ali"))
                      .status,
                  RecoveryStatus::invalid);
    const RecoveryOutcome locked = repo.resetPasswordWithRecoveryCode(
        QStringLiteral("AAAA-BBBB-CCCC-DDDD"), QStringLiteral("Baska12345"), QStringLiteral("ali"));
    EXPECT_EQ(locked.status, RecoveryStatus::locked);
    EXPECT_EQ(locked.minutesLeft, 15);
    // Unlike the login count, which stays at 5 during its lock, this one goes back to 0 when the
    // lock is set. The stored lock time alone keeps the account shut.
    EXPECT_EQ(stored(ali.id).recoveryFailed, 0);
    // After 61 seconds 839 of the 900 remain, or 13.98 minutes. The answer of 14 shows that
    // minutes are rounded up. The code tried now is the valid one, so a lock outranks a right
    // code.
    advanceSeconds(61);
    const RecoveryOutcome later = repo.resetPasswordWithRecoveryCode(*ok.newCode, QStringLiteral("Baska12345"),
                                                                     QStringLiteral("ali"));
    EXPECT_EQ(later.status, RecoveryStatus::locked);
    EXPECT_EQ(later.minutesLeft, 14);
    // An unknown name gives invalid, not the noCode that an existing account without a code gets.
    EXPECT_EQ(
        repo.resetPasswordWithRecoveryCode(QStringLiteral("x"), QStringLiteral("Baska12345"), QStringLiteral("kimse"))
            .status,
        RecoveryStatus::invalid);
}

TEST_F(AccountFixture, RegistrationValidatesInOrderAndStoresANormalisedMember)
{
    UserRepository repo;
    MemberRegistration bad;
    bad.email = QStringLiteral("yanlis");
    bad.province = QStringLiteral("İzmir");
    bad.district = QStringLiteral("Çankaya");
    // This check says no to every province and district pair, which forces the district error. The
    // province is filled in, so it is absent from the list of keys below.
    const FieldErrors errors = repo.validateRegistration(bad, [](const QString&, const QString&) { return false; });
    std::vector<QString> keys;
    for (const auto& e : errors)
        keys.push_back(e.first);
    EXPECT_EQ(keys, (std::vector<QString>{"firstName", "lastName", "birthDate", "birthPlace", "email", "graduationDate",
                                          "faculty", "pharmacyName", "gln", "district", "password", "hintQuestion",
                                          "hintAnswer", "hint", "consent"}));
    // Index 9 is the district in the key order checked above; a change to that order has to move
    // this index as well.
    EXPECT_EQ(errors[9].second, QStringLiteral("Seçilen ilçe bu ile ait değil."));
    try {
        repo.registerMember(bad);
        FAIL() << "registration accepted";
    } catch (const MemberRegistrationException& e) {
        // registerMember() validates by itself and reports all errors together. Without a district
        // check the mismatch goes unseen, so 15 errors become 14.
        EXPECT_EQ(e.errors().size(), 14u); // no district check given
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("Ad boş bırakılamaz.\nSoyad boş bırakılamaz.")));
    }

    MemberRegistration r = validRegistration();
    // The space after the fourth digit is there to show that GLNs are accepted in groups and
    // stored as digits alone.
    r.gln = validGln().left(4) + QStringLiteral(" ") + validGln().mid(4);
    ASSERT_TRUE(repo.validateRegistration(r).empty());
    const AppUser member = repo.registerMember(r);
    EXPECT_EQ(stored(member.id), member);
    EXPECT_EQ(member.username, QStringLiteral("ayse@example.com"));
    EXPECT_EQ(member.role, UserRole::user);
    ASSERT_TRUE(member.profile);
    EXPECT_EQ(member.profile->firstName, QStringLiteral("Ayşe"));
    EXPECT_EQ(member.profile->birthDate, QStringLiteral("1990-05-17"));
    // The double space is reduced to one and i becomes İ, so this field is upper-cased by Turkish
    // rules, unlike user names, which are matched without them.
    EXPECT_EQ(member.profile->faculty, QStringLiteral("EGE ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"));
    EXPECT_EQ(member.profile->gln, validGln());
    // Equal stamps mean that consent is recorded with the time of registration itself.
    EXPECT_EQ(member.profile->consentAt, member.profile->registeredAt);
    EXPECT_EQ(member.displayName(), QStringLiteral("Ayşe Yılmaz"));

    // The same address again: only the duplicate message, last.
    const FieldErrors again = repo.validateRegistration(r);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0],
              std::make_pair(QStringLiteral("email"), QStringLiteral("Bu e-posta adresiyle zaten bir hesap var.")));

    // The hint answer resets the password, in other letter cases and spacing too.
    EXPECT_EQ(repo.hintFor(QStringLiteral("AYSE@example.com")),
              std::make_pair(QStringLiteral("kedi"), QStringLiteral("İlk evcil hayvanım?")));
    EXPECT_EQ(repo.resetPasswordWithAnswer(QStringLiteral("minnoş kedi"), QStringLiteral("ayse@example.com"),
                                           QStringLiteral("Yepyeni99"))
                  .status,
              RecoveryStatus::ok);
    EXPECT_TRUE(repo.verify(QStringLiteral("ayse@example.com"), QStringLiteral("Yepyeni99")));
    // The successful reset before this left no failures behind, so four wrong answers stay invalid
    // and the fifth locks for 15 minutes, the same limit as for recovery codes.
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(repo.resetPasswordWithAnswer(QStringLiteral("köpek"), QStringLiteral("ayse@example.com"),
                                               QStringLiteral("Yepyeni99"))
                      .status,
                  RecoveryStatus::invalid);
    const RecoveryOutcome locked = repo.resetPasswordWithAnswer(
        QStringLiteral("köpek"), QStringLiteral("ayse@example.com"), QStringLiteral("Yepyeni99"));
    EXPECT_EQ(locked.status, RecoveryStatus::locked);
    EXPECT_EQ(locked.minutesLeft, 15);

    // Without a stored answer: no hint and noCode.
    addUser(QStringLiteral("sahip"), kUserPassword);
    EXPECT_FALSE(repo.hintFor(QStringLiteral("sahip")));
    EXPECT_EQ(
        repo.resetPasswordWithAnswer(QStringLiteral("x"), QStringLiteral("sahip"), QStringLiteral("Yepyeni99")).status,
        RecoveryStatus::noCode);
}

TEST_F(AccountFixture, FirstOwnerIsRefusedForEachRuleAndThenCreatedWithTheMarker)
{
    UserRepository repo;
    // Has to run before the state is read: it turns the keychain's content into the static marker
    // state that the set-up checks use.
    runTask(repo.loadSetupMarker());
    EXPECT_EQ(UserRepository::setupMarkerState(), SetupMarkerState::no);
    EXPECT_TRUE(repo.needsFirstRunSetup());

    // Each row breaks one rule and passes those before it. " ab " has four characters but two
    // after trimming. The last password has eight characters with letters and digits, so it can be
    // refused only for being the known default.
    const std::vector<std::tuple<QString, QString, QString>> refused = {
        {QStringLiteral(" ab "), kUserPassword, QStringLiteral("Kullanıcı adı en az 3 karakter olmalı.")},
        {QStringLiteral("eczaci"), QStringLiteral("kisa1"), QStringLiteral("Şifre en az 8 karakter olmalı.")},
        {QStringLiteral("eczaci"), QStringLiteral("12345678"),
         QStringLiteral("Şifre en az bir harf ve bir rakam içermeli.")},
        {QStringLiteral("eczaci"), QStringLiteral("kavun742"),
         QStringLiteral("Bu şifre herkesçe bilinen varsayılan şifredir; başka bir şifre seçin.")},
    };
    for (const auto& [name, password, message] : refused)
        EXPECT_EQ(runTask(repo.createFirstOwner(name, password)), message) << name.toStdString();
    EXPECT_TRUE(users->isEmpty());

    // An empty result means success; a text is the message to show the user.
    EXPECT_EQ(runTask(repo.createFirstOwner(QStringLiteral("  eczaci "), kUserPassword)), std::nullopt);
    ASSERT_EQ(users->length(), 1);
    const AppUser owner = repo.allUsers().front();
    EXPECT_EQ(owner.username, QStringLiteral("eczaci"));
    EXPECT_EQ(owner.role, UserRole::user);
    // Checks the raw record as well, because decoding turns an unknown role into user and would
    // hide a wrong text in the box.
    EXPECT_EQ(users->get(owner.id).value()["role"], "user");
    EXPECT_FALSE(owner.profile);
    EXPECT_EQ(test::keychain().entries.value(QStringLiteral("rudo_setup_done_v1")), QStringLiteral("1"));
    EXPECT_EQ(UserRepository::setupMarkerState(), SetupMarkerState::yes);
    EXPECT_FALSE(repo.needsFirstRunSetup());
    EXPECT_FALSE(repo.setupTampered());
    EXPECT_EQ(runTask(repo.createFirstOwner(QStringLiteral("ikinci"), kUserPassword)),
              QStringLiteral("Bu cihazda zaten bir hesap var."));

    // The account box emptied afterwards: tampered, and no new owner.
    users->clear();
    EXPECT_TRUE(repo.setupTampered());
    EXPECT_FALSE(repo.needsFirstRunSetup());
    EXPECT_EQ(runTask(repo.createFirstOwner(QStringLiteral("yeni"), kUserPassword)),
              QStringLiteral("Hesap kutusu silinmiş görünüyor; yedekten geri yükleyin."));
}

TEST_F(AccountFixture, FirstOwnerStandsWhenTheKeychainFails)
{
    // Makes the keychain fail for both the read in loadSetupMarker() and the later write of the
    // marker.
    test::keychain().failing = true;
    UserRepository repo;
    runTask(repo.loadSetupMarker());
    EXPECT_EQ(UserRepository::setupMarkerState(), SetupMarkerState::unknown);
    // Unknown is treated differently from yes: an empty box alone is no proof of tampering, so a
    // device with a failing keychain can still be set up.
    EXPECT_FALSE(repo.setupTampered());
    EXPECT_TRUE(repo.needsFirstRunSetup());
    EXPECT_EQ(runTask(repo.createFirstOwner(QStringLiteral("eczaci"), kUserPassword)), std::nullopt);
    EXPECT_EQ(users->length(), 1);
    // The account is kept although the marker could not be written, and the state stays unknown
    // instead of claiming yes.
    EXPECT_EQ(UserRepository::setupMarkerState(), SetupMarkerState::unknown);
}

TEST_F(AccountFixture, SetupMarkerIsReadAndWrittenForADeviceWithAccounts)
{
    UserRepository repo;
    // Marker already there.
    test::keychain().entries.insert(QStringLiteral("rudo_setup_done_v1"), QStringLiteral("1"));
    runTask(repo.loadSetupMarker());
    EXPECT_EQ(UserRepository::setupMarkerState(), SetupMarkerState::yes);
    // No account has been added yet, so a marker found on its own already counts as tampered.
    EXPECT_TRUE(repo.setupTampered());

    // Another text is not the marker; an older device with accounts gets one.
    test::keychain().entries.insert(QStringLiteral("rudo_setup_done_v1"), QStringLiteral("true"));
    // The state is not refreshed when the keychain entry changes, so each change here needs a new
    // load. With the box still empty, this load leaves the state at no and writes nothing in its
    // place.
    runTask(repo.loadSetupMarker());
    EXPECT_EQ(UserRepository::setupMarkerState(), SetupMarkerState::no);
    addUser(QStringLiteral("eski"), kUserPassword);
    // With an account in the box and no valid marker, loading also writes: it stores "1" and moves
    // the state to yes, so a later loss of the box can be noticed.
    runTask(repo.loadSetupMarker());
    EXPECT_EQ(UserRepository::setupMarkerState(), SetupMarkerState::yes);
    EXPECT_EQ(test::keychain().entries.value(QStringLiteral("rudo_setup_done_v1")), QStringLiteral("1"));
}

TEST_F(AccountFixture, AnUndecodableRecordIsSkippedCountedAndKept)
{
    // Lacks the password hash and salt, two of the four texts that decoding insists on, so
    // AppUser::fromMap() throws for it.
    const Record broken = Record::parse(R"({"id":"bozuk","username":"x"})");
    users->put(QStringLiteral("bozuk"), broken);
    const AppUser ali = addUser(QStringLiteral("ali"), kUserPassword);
    UserRepository repo;
    ASSERT_EQ(repo.allUsers().size(), 1u);
    EXPECT_EQ(CorruptRecords::counts().value(kUsersBox), 1);

    EXPECT_EQ(repo.checkLogin(QStringLiteral("ali"), kUserPassword).status, LoginStatus::ok);
    repo.setRemember(ali.id, true);
    EXPECT_EQ(repo.rememberedUser().value().id, ali.id);
    repo.setRemember(ali.id, false);
    // Logging in and setting or clearing the mark go over the users and write to the box, yet the
    // broken record must come through unchanged so that it can still be repaired.
    EXPECT_EQ(users->get(QStringLiteral("bozuk")), broken);
    EXPECT_EQ(users->length(), 2);
    // The start-up's automatic login goes on past it.
    repo.setRemember(ali.id, true);
    EXPECT_TRUE(runTask(AuthController::instance().tryAutoLogin()));
    repo.setRemember(ali.id, false);
    // The box is not empty: neither a first run nor a second owner.
    EXPECT_FALSE(repo.needsFirstRunSetup());
    // Leaves the broken record alone in the box. allUsers() would now give an empty list, so the
    // refusal below must come from the box's own content, not from the decoded users.
    users->remove(ali.id);
    EXPECT_EQ(runTask(repo.createFirstOwner(QStringLiteral("yeni"), kUserPassword)),
              QStringLiteral("Bu cihazda zaten bir hesap var."));
}

TEST_F(AccountFixture, ClosedAccountBoxRaisesStorageErrors)
{
    BoxStore::closeBox(kUsersBox);
    UserRepository repo;
    EXPECT_THROW(repo.allUsers(), StorageError);
    EXPECT_THROW(repo.checkLogin(QStringLiteral("ali"), kUserPassword), StorageError);
    EXPECT_THROW(runTask(repo.createFirstOwner(QStringLiteral("eczaci"), kUserPassword)), StorageError);
    // These two answer false instead of throwing. A box that cannot be read must not pass for an
    // empty one, or the app would offer first-run set-up over existing accounts.
    EXPECT_FALSE(repo.needsFirstRunSetup());
    EXPECT_FALSE(repo.setupTampered());
}

// A wrong password, hint answer or recovery code is counted on the disk before
// its answer: a power cut right after it must not give the attempt back.
TEST_F(AccountFixture, EveryWrongAttemptIsOnTheDiskBeforeItsAnswer)
{
    UserRepository repo;
    MemberRegistration registration = validRegistration();
    registration.gln = validGln();
    const AppUser member = repo.registerMember(registration);
    // Without a stored code the third attempt would end as noCode and count nothing. The hint
    // answer needed by the second comes from the registration.
    repo.createRecoveryCode(member.id);
    // Created after the set-up writes, so that what it reports belongs to the attempts.
    test::SyncRecorder recorder;
    const QString usersFile = kUsersBox + QStringLiteral(".hive");
    // The lambdas capture by reference and are run in the loop below, while the repository and
    // member they use are still alive.
    const std::vector<std::pair<const char*, std::function<void()>>> attempts{
        {"login", [&] { repo.checkLogin(member.username, QStringLiteral("yanlis123")); }},
        {"answer",
         [&] { repo.resetPasswordWithAnswer(QStringLiteral("köpek"), member.username, QStringLiteral("Yepyeni99")); }},
        {"code",
         [&] {
             repo.resetPasswordWithRecoveryCode(QStringLiteral("AAAA-BBBB-CCCC-DDDD"), QStringLiteral("Yepyeni99"),
                                                member.username);
         }},
    };
    // Each attempt is recorded separately, so one that skips the sync cannot hide behind
    // another's. The account box file must be among those synced by the time the call returns.
    for (const auto& [what, attempt] : attempts)
        EXPECT_TRUE(recorder.during(attempt).contains(usersFile)) << what;
    // Three separate counters, each at 1: a wrong login does not use up tries for the hint answer
    // or the recovery code, nor the other way round.
    EXPECT_EQ(stored(member.id).loginFailed, 1);
    EXPECT_EQ(stored(member.id).answerFailed, 1);
    EXPECT_EQ(stored(member.id).recoveryFailed, 1);
}
