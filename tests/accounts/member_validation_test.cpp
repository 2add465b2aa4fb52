/*
 * Checks the account form validators, the GLN check digit, the title folding used for imports and
 * the pharmacy faculty list. A validator takes the raw field text and returns an optional error
 * message, with nullopt meaning accepted; msg() turns that into text, so a check also fixes the
 * exact wording and which rule wins. The date validators receive today as an argument, which keeps
 * age limits independent of the clock. The default password is shared state, so the test that
 * changes it also restores it.
 */
#include "accounts/member_validation.h"
#include "accounts/pharmacy_faculties.h"
#include "core/normalize_import_title.h"

#include <gtest/gtest.h>

using namespace rudo;

namespace {
QString msg(const std::optional<QString>& m) { return m.value_or(QStringLiteral("<ok>")); }
const QString kOk = QStringLiteral("<ok>");
} // namespace

TEST(NormalizeImportTitleTest, TrimsLowerCasesTurkishAndCollapsesSpaces)
{
    EXPECT_EQ(normalizeImportTitle(QStringLiteral("  İLAÇ \t  IŞIK\nListesi ")), QStringLiteral("ilaç ışık listesi"));
    EXPECT_EQ(normalizeImportTitle(QStringLiteral("   ")), QString());
}

TEST(MemberValidationTest, PersonNamesAndRequiredFields)
{
    const QString ad = QStringLiteral("Ad");
    const QString letters = QStringLiteral("Ad yalnızca harflerden oluşmalı (en az 2 karakter).");
    EXPECT_EQ(msg(validatePersonName(QStringLiteral("  "), ad)), QStringLiteral("Ad boş bırakılamaz."));
    // The last bad name has 61 letters and gets the same message, although the text names only the
    // minimum. 60 letters pass below, so 60 is the upper limit.
    for (const QString& bad : {QStringLiteral("A"), QStringLiteral("-Ayşe"), QStringLiteral("Ali2"),
                               QStringLiteral("A") + QString(60, QLatin1Char('a'))})
        EXPECT_EQ(msg(validatePersonName(bad, ad)), letters) << bad.toStdString();
    for (const QString& good : {QStringLiteral("Ayşe-Nur"), QStringLiteral("O'Neil"), QStringLiteral("İsmail Hakkı"),
                                QStringLiteral(" Öz "), QString(60, QChar(u'ğ'))})
        EXPECT_EQ(msg(validatePersonName(good, ad)), kOk) << good.toStdString();

    EXPECT_EQ(msg(validateRequired(QStringLiteral(" "), QStringLiteral("İl"))), QStringLiteral("İl boş bırakılamaz."));
    EXPECT_EQ(msg(validateRequired(QStringLiteral(" a "), QStringLiteral("Doğum yeri"), 2)),
              QStringLiteral("Doğum yeri en az 2 karakter olmalı."));
    EXPECT_EQ(msg(validateRequired(QStringLiteral("ab"), QStringLiteral("Doğum yeri"), 2)), kOk);
}

TEST(MemberValidationTest, BirthAndGraduationDates)
{
    const QDate today(2026, 10, 6);
    EXPECT_EQ(msg(validateBirthDate(std::nullopt, today)), QStringLiteral("Doğum tarihi seçin."));
    EXPECT_EQ(msg(validateBirthDate(QDate(2026, 10, 7), today)), QStringLiteral("Doğum tarihi gelecekte olamaz."));
    EXPECT_EQ(msg(validateBirthDate(QDate(2008, 10, 6), today)), kOk);
    EXPECT_EQ(msg(validateBirthDate(QDate(2008, 10, 7), today)),
              QStringLiteral("Üye olmak için en az 18 yaşında olmalısınız."));
    EXPECT_EQ(msg(validateBirthDate(QDate(1926, 10, 7), today)), kOk); // 99
    EXPECT_EQ(msg(validateBirthDate(QDate(1925, 10, 7), today)), kOk); // 100
    // Age 101 on this very day, since the birthday is reached. A birth one day later in 1925 still
    // counts as 100 and passes, so ages 18 to 100 are accepted.
    EXPECT_EQ(msg(validateBirthDate(QDate(1925, 10, 6), today)), QStringLiteral("Doğum tarihini kontrol edin."));

    const QDate birth(1990, 5, 20);
    EXPECT_EQ(msg(validateGraduationDate(std::nullopt, birth, today)), QStringLiteral("Mezuniyet tarihi seçin."));
    EXPECT_EQ(msg(validateGraduationDate(QDate(2026, 10, 7), birth, today)),
              QStringLiteral("Mezuniyet tarihi gelecekte olamaz."));
    EXPECT_EQ(msg(validateGraduationDate(QDate(2008, 5, 19), birth, today)),
              QStringLiteral("Mezuniyet tarihi doğum tarihinden en az 18 yıl sonra olmalı."));
    EXPECT_EQ(msg(validateGraduationDate(QDate(2008, 5, 20), birth, today)), kOk);
    // Without a birth date the 18-year rule can't be applied and is skipped; the same date is
    // refused above, one day before the eighteenth birthday.
    EXPECT_EQ(msg(validateGraduationDate(QDate(2008, 5, 19), std::nullopt, today)), kOk);
    // Born on 29 February: the eighteenth birthday in a common year is 1 March.
    EXPECT_NE(msg(validateGraduationDate(QDate(2018, 2, 28), QDate(2000, 2, 29), today)), kOk);
    EXPECT_EQ(msg(validateGraduationDate(QDate(2018, 3, 1), QDate(2000, 2, 29), today)), kOk);
}

TEST(MemberValidationTest, EmailAddresses)
{
    const QString invalid = QStringLiteral("Geçerli bir e-posta adresi girin.");
    EXPECT_EQ(msg(validateEmail(QStringLiteral("  "))), QStringLiteral("E-posta adresi boş bırakılamaz."));
    for (const QString& good :
         {QStringLiteral("ayse.yilmaz+eczane@posta.example.com.tr"), QStringLiteral(" a_b%c@x-y.co ")})
        EXPECT_EQ(msg(validateEmail(good)), kOk) << good.toStdString();
    // Refused in turn: no dot in the domain, two dots in a row, a non-ASCII letter, a one-letter
    // last label, two at signs, text after a line break, and a digit in the last label.
    for (const QString& bad : {QStringLiteral("ayse@example"), QStringLiteral("ayse..y@example.com"),
                               QStringLiteral("ayşe@example.com"), QStringLiteral("a@b.c"), QStringLiteral("a@@b.com"),
                               QStringLiteral("a@example.com\nx"), QStringLiteral("a@example.c0m")})
        EXPECT_EQ(msg(validateEmail(bad)), invalid) << bad.toStdString();
    EXPECT_EQ(normalizeEmail(QStringLiteral("  Ayse@Example.COM ")), QStringLiteral("ayse@example.com"));
}

TEST(MemberValidationTest, GlnNumbersAndTheirCheckDigit)
{
    // 869000000001?: weights 1,3,1,3...: 8+18+9+0... sum = 8*1+6*3+9*1+0+0+0+0+0+0+0+0+1*3 = 38 -> check 2.
    EXPECT_TRUE(isValidGln(QStringLiteral("8690000000012")));
    EXPECT_FALSE(isValidGln(QStringLiteral("8690000000013")));
    // isValidGln takes bare digits only and refuses the inner space; validateGln removes
    // whitespace first, so it accepts the grouped number at the end of this test.
    EXPECT_FALSE(isValidGln(QStringLiteral("869 0000000012")));
    // 4*1 + 0*3 + 1*1 + 2*3 + 3*1 + 4*3 + 5*1 = 31, and 9 brings it to the next multiple of ten,
    // 40.
    EXPECT_TRUE(isValidGln(QStringLiteral("4012345000009")));

    EXPECT_EQ(msg(validateGln(QStringLiteral(" \t"))), QStringLiteral("GLN numarası boş bırakılamaz."));
    EXPECT_EQ(msg(validateGln(QStringLiteral("86900000000a2"))),
              QStringLiteral("GLN numarası yalnızca rakamlardan oluşmalı."));
    // Arabic-Indic digits count as digits for QChar::isDigit, so the check has to compare with
    // ASCII 0 to 9.
    EXPECT_EQ(msg(validateGln(QStringLiteral("٨٦٩٠٠٠٠٠٠٠٠١٢"))),
              QStringLiteral("GLN numarası yalnızca rakamlardan oluşmalı."));
    EXPECT_EQ(msg(validateGln(QStringLiteral("869000000001"))), QStringLiteral("GLN numarası 13 haneli olmalı."));
    EXPECT_EQ(msg(validateGln(QStringLiteral("8690000000013"))),
              QStringLiteral("GLN numarasının kontrol basamağı geçersiz; lütfen kontrol edin."));
    EXPECT_EQ(msg(validateGln(QStringLiteral("869 0000 000012"))), kOk);
}

TEST(MemberValidationTest, NewPasswordsHintsAndAnswers)
{
    const QString letterDigit = QStringLiteral("Şifre en az bir harf ve bir rakam içermeli.");
    EXPECT_EQ(msg(validateNewPassword(QStringLiteral("abc1234"))), QStringLiteral("Şifre en az 8 karakter olmalı."));
    EXPECT_EQ(msg(validateNewPassword(QStringLiteral("kavun742"))),
              QStringLiteral("Bu şifre herkesçe bilinen varsayılan şifredir; başka bir şifre seçin."));
    // The comparison with the default password is exact: one trailing space makes a different
    // password, so the input is not trimmed here.
    EXPECT_EQ(msg(validateNewPassword(QStringLiteral("kavun742 "))), kOk);
    EXPECT_EQ(msg(validateNewPassword(QStringLiteral("12345678"))), letterDigit);
    EXPECT_EQ(msg(validateNewPassword(QStringLiteral("abcdefgh"))), letterDigit);
    EXPECT_EQ(msg(validateNewPassword(QStringLiteral("şğüöçıİ1"))), kOk);
    EXPECT_EQ(msg(validateNewPassword(QStringLiteral("IŞIK1@ECZ.COM"), QStringLiteral(" ışık1@ecz.com "))),
              QStringLiteral("Şifre e-posta adresiyle aynı olamaz."));
    EXPECT_EQ(msg(validateNewPassword(QStringLiteral("IŞIK1@ECZ.COM"), QStringLiteral("  "))), kOk);

    // The default password is one setting.
    setDefaultPassword(QStringLiteral("karpuz99"));
    EXPECT_EQ(msg(validateNewPassword(QStringLiteral("kavun742"))), kOk);
    EXPECT_NE(msg(validateNewPassword(QStringLiteral("karpuz99"))), kOk);
    resetDefaultPassword();
    EXPECT_EQ(defaultPassword(), QStringLiteral("kavun742"));

    EXPECT_EQ(msg(validateHintAnswer(QStringLiteral("  a   "))), QStringLiteral("Cevap en az 2 karakter olmalı."));
    EXPECT_EQ(msg(validateHintAnswer(QStringLiteral(" a b "))), kOk);

    EXPECT_EQ(msg(validateHint(QStringLiteral(" "), QStringLiteral("x"))),
              QStringLiteral("Şifre ipucu boş bırakılamaz."));
    EXPECT_EQ(msg(validateHint(QStringLiteral("benim IŞIK2024 şifrem"), QStringLiteral("ışık2024"))),
              QStringLiteral("İpucu şifrenizin kendisini içermemeli."));
    // With no password to compare, the search must be skipped, since an empty text is found in any
    // hint.
    EXPECT_EQ(msg(validateHint(QStringLiteral("kedimin adı"), QString())), kOk);

    EXPECT_EQ(msg(validateLockPin(std::nullopt)), QStringLiteral("En az 8 karakter girin"));
    EXPECT_EQ(msg(validateLockPin(QStringLiteral("  1234567  "))), QStringLiteral("En az 8 karakter girin"));
    EXPECT_EQ(msg(validateLockPin(QStringLiteral("12345678"))), QStringLiteral("En az bir harf içermeli"));
    // The letter rule here knows ı but not é, so it is narrower than a general Unicode letter
    // test.
    EXPECT_EQ(msg(validateLockPin(QStringLiteral("1234567é"))), QStringLiteral("En az bir harf içermeli"));
    EXPECT_EQ(msg(validateLockPin(QStringLiteral("1234567ı"))), kOk);
}

TEST(PharmacyFacultiesTest, CanonicalEntryAndSearch)
{
    ASSERT_EQ(pharmacyFaculties().size(), 54);
    for (const QString& f : pharmacyFaculties())
        EXPECT_TRUE(f.endsWith(QStringLiteral("ECZACILIK FAKÜLTESİ"))) << f.toStdString();
    EXPECT_EQ(canonicalPharmacyFaculty(QStringLiteral("  ege   üniversitesi eczacılık fakültesi ")),
              QStringLiteral("EGE ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ"));
    // The dotted i in Eczacilik is a different letter from the ı that ECZACILIK folds to, so
    // nothing matches: case and spacing are forgiven, spelling is not.
    EXPECT_EQ(canonicalPharmacyFaculty(QStringLiteral("Ege Üniversitesi Eczacilik Fakültesi")), std::nullopt);
    // The query words may match apart from each other: ist is found in İSTANBUL and tekn in
    // TEKNOLOJİ. A blank query sets no condition and returns the full list.
    EXPECT_EQ(searchPharmacyFaculties(QStringLiteral(" ist  tekn ")),
              QStringList{QStringLiteral("İSTANBUL SAĞLIK VE TEKNOLOJİ ÜNİVERSİTESİ ECZACILIK FAKÜLTESİ")});
    EXPECT_EQ(searchPharmacyFaculties(QStringLiteral("  ")).size(), 54);
    EXPECT_EQ(searchPharmacyFaculties(QStringLiteral("ankara")).size(), 2);
}
