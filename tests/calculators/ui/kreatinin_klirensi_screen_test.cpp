/*
 * Drives the creatinine clearance screen with typed input and mouse clicks, then compares its
 * labels, warnings and colours with exact Turkish texts. Small helpers fill the four inputs and
 * read the result back, and the tests go from a worked example through wording, input limits and
 * warnings to rendered looks. Typing alone calculates nothing here: Enter in the creatinine field
 * or a call to calculate() must follow before a result or an error is read. Numbers are compared
 * as displayed text, so a change in wording or rounding fails a test just as a wrong formula does.
 */
#include "calculators/ui/kreatinin_klirensi_screen.h"

#include "calculators/ui/calc_screen_parts.h"
#include "notes/ui/related_notes_button.h"
#include "ui/screen_test_support.h"
#include "widgets/segment_selector.h"

#include <QToolButton>

using namespace rudo;
using namespace rudo::test;

namespace {

// Adds nothing to ScreenTest; the separate name makes GoogleTest group these tests as a suite of
// their own.
class CrClScreenTest : public ScreenTest {};

// Expected both for 65.5 and for an empty age: a fraction and a missing value get the same
// message.
const QString kAgeWhole = QStringLiteral("Yaş, yıl cinsinden bir tam sayı olmalıdır (örn. 65).");
const QString kClearanceAdultOnly = QStringLiteral(
    "Cockcroft-Gault formülü yetişkinler (≥ 18 yaş) için doğrulanmıştır. Çocuklarda böbrek fonksiyonu için Schwartz "
    "formülü kullanılmalıdır.");
// Expected for a creatinine of 0.5, which lies under the 0.6 mg/dL limit named in the text.
const QString kLowScr = QStringLiteral(
    "Serum kreatinin düşük (< 0.6 mg/dL). Yaşlı ve kas kütlesi düşük hastalarda Cockcroft-Gault klirensi olduğundan "
    "yüksek gösterebilir; bazı kurumlar bu durumda kreatinini alt bir değere (örn. 0.8-1.0) yuvarlar.");
const QString kOld = QStringLiteral(
    "İleri yaşta CrCl tahmini belirsizdir; ilaç prospektüsündeki renal doz eşiklerini ve klinik durumu birlikte "
    "değerlendirin.");

// Leaves unit and sex as they are, so scr is read in whatever unit the screen currently uses:
// "106" is a plausible creatinine only after the switch to µmol/L. The caller still has to start
// the calculation.
void fill(KreatininKlirensiScreen& s, const QString& age, const QString& height, const QString& weight,
          const QString& scr)
{
    type(&s, QStringLiteral("yas"), age);
    type(&s, QStringLiteral("boy"), height);
    type(&s, QStringLiteral("agirlik"), weight);
    type(&s, QStringLiteral("kreatinin"), scr);
}

// A missing label gives an empty string, so a wrong object name appears as a failed comparison and
// not as a crash. Visibility is not checked: a hidden label still returns its text.
QString label(QWidget* root, const QString& name)
{
    settle();
    auto* l = root->findChild<QLabel*>(name);
    return l ? l->text() : QString();
}

// Collects the warnings that are not hidden within root, in the order findChildren returns them.
// The comparison against a list therefore checks their order as well as their wording.
QStringList warningTexts(QWidget* root)
{
    settle();
    QStringList out;
    for (auto* w : root->findChildren<CalcWarningLine*>())
        if (w->isVisibleTo(root))
            out << w->message();
    return out;
}

} // namespace

TEST_F(CrClScreenTest, WorkedExampleShowsAllThreeCards)
{
    KreatininKlirensiScreen s;
    s.show();
    // By hand: the ideal weight is 50 + 0.91 × (170 − 152.4) ≈ 66.0 kg for a man, and the
    // clearance is (140 − 65) × 66.0 / (72 × 1.2) ≈ 57.3 mL/min, which falls in the 30 – 59 band.
    fill(s, QStringLiteral("65"), QStringLiteral("170"), QStringLiteral("78.5"), QStringLiteral("1.2"));
    pressEnter(&s, QStringLiteral("kreatinin"));
    EXPECT_EQ(shownError(&s), QString());
    ASSERT_NE(shownResult(&s), nullptr);
    EXPECT_EQ(label(&s, QStringLiteral("crcl-value")), QStringLiteral("57.3 mL/dk"));
    auto* band = s.findChild<CalcColorBox*>(QStringLiteral("crcl-stage"));
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->text(), QStringLiteral("Orta Derece Yetmezlik (30 – 59 mL/dk)"));
    EXPECT_EQ(s.findChild<CalcResultCard*>(QStringLiteral("crcl-result"))->accent(), QColor(0xFF, 0xA0, 0x00));
    EXPECT_EQ(label(&s, QStringLiteral("crcl-used-weight")), QStringLiteral("İdeal Vücut Ağırlığı (IBW): 66.0 kg"));
    // 78.5 / 66.0 ≈ 1.19, just under the 120 % limit at about 79.2 kg, so the ideal weight is the
    // one used.
    EXPECT_EQ(label(&s, QStringLiteral("crcl-reason")),
              QStringLiteral("Gerçek ağırlık, ideal ağırlığın %119'u (ideal – %120 aralığı) olduğu için ideal ağırlık "
                             "kullanıldı."));
    QStringList rows;
    for (int i = 0; i < 3; ++i) {
        auto* row = s.findChild<QWidget*>(QStringLiteral("crcl-row-") + QString::number(i));
        ASSERT_NE(row, nullptr);
        rows << row->findChild<QLabel*>(QStringLiteral("crcl-row-name"))->text() + QStringLiteral(" | ")
                    + row->findChild<QLabel*>(QStringLiteral("crcl-row-value"))->text();
    }
    // The adjusted weight is 66.0 + 0.4 × (78.5 − 66.0) ≈ 71.0 kg. The three rows differ in weight
    // alone, and the arrow marks the one behind the headline value.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Gerçek (ABW) | 78.5 kg  →  68.1 mL/dk"),
                                 QStringLiteral("İdeal (IBW, Devine)  ← kullanıldı | 66.0 kg  →  57.3 mL/dk"),
                                 QStringLiteral("Düzeltilmiş (AdjBW) | 71.0 kg  →  61.6 mL/dk")}));
    // CKD-EPI and MDRD work from creatinine, age and sex, so these two values do not depend on the
    // choice of weight.
    EXPECT_EQ(label(&s, QStringLiteral("crcl-ckdepi")), QStringLiteral("CKD-EPI 2021: 67.1"));
    EXPECT_EQ(label(&s, QStringLiteral("crcl-mdrd")), QStringLiteral("MDRD: 60.8"));
    auto* notes = s.findChild<RelatedNotesButton*>();
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->query(), QStringLiteral("böbrek yetmezliği doz"));
    EXPECT_EQ(KreatininKlirensiScreen::sources().size(), 4);

    // The unit keeps the result; the sex removes it.
    QTest::mouseClick(s.findChild<LabUnitButton*>(), Qt::LeftButton);
    EXPECT_TRUE(s.creatinineSi());
    EXPECT_EQ(field(&s, QStringLiteral("kreatinin"))->hint(), QStringLiteral("örn. 106"));
    EXPECT_NE(shownResult(&s), nullptr);
    // The sex is the calculators' shared segmented choice.
    auto* sex = s.findChild<SegmentSelector*>(QStringLiteral("crcl-sex"));
    ASSERT_NE(sex, nullptr);
    EXPECT_EQ(sex->button(0)->text(), QStringLiteral("Erkek"));
    EXPECT_EQ(sex->button(1)->text(), QStringLiteral("Kadın"));
    QTest::mouseClick(sex->button(1), Qt::LeftButton);
    EXPECT_EQ(s.sex(), Sex::female);
    EXPECT_EQ(sex->selected(), 1);
    EXPECT_EQ(shownResult(&s), nullptr);
    // Setting the sex from code has to move the selector too; otherwise the screen would show one
    // sex and calculate with the other.
    s.setSex(Sex::male);
    EXPECT_EQ(sex->selected(), 0);
}

// The percentage of the ideal weight takes the suffix its reading asks for;
// the rest of the sentence stays.
TEST_F(CrClScreenTest, TheWeightReasonSuffixAgreesWithThePercentage)
{
    // A man of 170 cm: ideal weight 65.9 kg.
    const struct {
        const char* weight;
        // Turkish picks the suffix by the last spoken word of the number: 106 ends in "altı" and
        // takes 'sı, 110 in "on" and takes 'u, 130 in "otuz" and takes 'u, 140 in "kırk" and takes
        // 'ı.
        const char* reason;
    } cases[] = {
        {"70", "Gerçek ağırlık, ideal ağırlığın %106'sı (ideal – %120 aralığı) olduğu için ideal ağırlık kullanıldı."},
        {"72.5", "Gerçek ağırlık, ideal ağırlığın %110'u (ideal – %120 aralığı) olduğu için ideal ağırlık kullanıldı."},
        {"85.7", "Gerçek ağırlık, ideal ağırlığın %130'u (> %120, obezite) olduğu için düzeltilmiş ağırlık "
                 "kullanıldı."},
        {"92.3", "Gerçek ağırlık, ideal ağırlığın %140'ı (> %120, obezite) olduğu için düzeltilmiş ağırlık "
                 "kullanıldı."},
    };
    KreatininKlirensiScreen s;
    s.show();
    // One screen serves all rows, so each Enter must also replace the sentence left by the row
    // before.
    for (const auto& c : cases) {
        fill(s, QStringLiteral("65"), QStringLiteral("170"), QString::fromUtf8(c.weight), QStringLiteral("1.2"));
        pressEnter(&s, QStringLiteral("kreatinin"));
        EXPECT_EQ(label(&s, QStringLiteral("crcl-reason")), QString::fromUtf8(c.reason)) << c.weight;
    }
}

TEST_F(CrClScreenTest, ChecksRunInOrderWithTheirMessages)
{
    const auto heightRange = [](const char* n) {
        return QStringLiteral("Boy 100-250 cm arasında olmalıdır. Girilen ") + QString::fromLatin1(n)
               + QStringLiteral(" cm olası değil; birimi (cm) kontrol edin.");
    };
    const auto weightRange = [](const char* n) {
        return QStringLiteral("Ağırlık 20-400 kg arasında olmalıdır. Girilen ") + QString::fromLatin1(n)
               + QStringLiteral(" kg olası değil; birimi (kg) kontrol edin.");
    };
    // The message quotes mg/dL with two decimals even when µmol/L was typed: 8 / 88.4 ≈ 0.09.
    const auto scrRange = [](const char* n) {
        return QStringLiteral("Serum kreatinin 0.1-20 mg/dL arasında olmalıdır. Girilen ") + QString::fromLatin1(n)
               + QStringLiteral(" mg/dL olası değil; birimi kontrol edin (alanın sonundaki düğme).");
    };
    // Each failing row spoils one input and keeps the other three valid, so the message can be
    // traced to that input. Limits are probed from both sides, such as 17 and 18 or 120 and 121
    // for the age.
    const struct {
        const char* age;
        const char* height;
        const char* weight;
        const char* scr;
        bool si;
        QString error; // empty: passes
    } cases[] = {
        {"17", "170", "78.5", "1.2", false, kClearanceAdultOnly},
        {"18", "170", "78.5", "1.2", false, {}},
        {"120", "170", "78.5", "1.2", false, {}},
        {"121", "170", "78.5", "1.2", false, QStringLiteral("Yaş 120'den büyük olamaz. Girilen 121 yaş olası değil.")},
        {"65.5", "170", "78.5", "1.2", false, kAgeWhole},
        {"", "170", "78.5", "1.2", false, kAgeWhole},
        {"65", "", "78.5", "1.2", false,
         QStringLiteral("Boy, 0'dan büyük bir sayı olmalıdır (cm, örn. 170). İdeal kilo için zorunludur.")},
        {"65", "99.9", "78.5", "1.2", false, heightRange("99.9")},
        {"65", "1,75", "78.5", "1.2", false, heightRange("1.75")},
        {"65", "100", "78.5", "1.2", false, {}},
        {"65", "250", "78.5", "1.2", false, {}},
        {"65", "170", "0", "1.2", false, QStringLiteral("Ağırlık, 0'dan büyük bir sayı olmalıdır (kg, örn. 78.5).")},
        {"65", "170", "19.9", "1.2", false, weightRange("19.9")},
        {"65", "170", "400.1", "1.2", false, weightRange("400.1")},
        {"65", "170", "450", "1.2", false, weightRange("450.0")},
        {"65", "170", "20", "1.2", false, {}},
        {"65", "170", "400", "1.2", false, {}},
        {"65", "170", "78.5", "abc", false,
         QStringLiteral("Serum kreatinin bir sayı olmalıdır (örn. 1.2 mg/dL ya da 106 µmol/L).")},
        {"65", "170", "78.5", "106", true, {}},
        {"65", "170", "78.5", "8", true, scrRange("0.09")},
        {"65", "170", "78.5", "0", true,
         QStringLiteral("Serum kreatinin 0 olamaz (sıfıra bölme). Lütfen mg/dL cinsinden geçerli bir değer girin.")},
        {"65", "170", "78.5", "-5", true, QStringLiteral("Serum kreatinin negatif olamaz.")},
        {"65", "170", "78.5", "25", false, scrRange("25.00")},
    };
    KreatininKlirensiScreen s;
    s.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.age) + " " + c.height + " " + c.weight + " " + c.scr);
        // The button toggles, so it is clicked only when the current unit differs from the one the
        // row needs.
        if (s.creatinineSi() != c.si)
            QTest::mouseClick(s.findChild<LabUnitButton*>(), Qt::LeftButton);
        fill(s, QString::fromLatin1(c.age), QString::fromLatin1(c.height), QString::fromLatin1(c.weight),
             QString::fromLatin1(c.scr));
        s.calculate();
        EXPECT_EQ(shownError(&s), c.error);
        // Error and result exclude each other: a failing row must also remove the result of an
        // earlier passing row.
        EXPECT_EQ(shownResult(&s) != nullptr, c.error.isEmpty());
    }
    // 106 µmol/L is read as 1.20 mg/dL.
    QTest::mouseClick(s.findChild<LabUnitButton*>(), Qt::LeftButton);
    // The last row ran in mg/dL, so one click is enough to reach µmol/L.
    ASSERT_TRUE(s.creatinineSi());
    fill(s, QStringLiteral("65"), QStringLiteral("170"), QStringLiteral("78.5"), QStringLiteral("106"));
    s.calculate();
    ASSERT_TRUE(s.result());
    // 106 / 88.4 is 1.199 and not exactly 1.2, which moves the clearance to about 57.35; hence the
    // tolerance.
    EXPECT_NEAR(s.result()->crcl, 57.3, 0.1);
}

TEST_F(CrClScreenTest, WarningsComeBeforeThePanelAndGoWithAFailure)
{
    KreatininKlirensiScreen s;
    s.show();
    // An age of 85 and a creatinine of 0.5 raise both warnings at once, the low creatinine first.
    fill(s, QStringLiteral("85"), QStringLiteral("160"), QStringLiteral("55"), QStringLiteral("0.5"));
    s.calculate();
    ASSERT_NE(shownResult(&s), nullptr);
    EXPECT_EQ(warningTexts(&s), (QStringList{kLowScr, kOld}));
    // Only the age changes, so the old warnings could still seem to fit; the failed check has to
    // take them away together with the result.
    type(&s, QStringLiteral("yas"), QStringLiteral("17"));
    s.calculate();
    EXPECT_EQ(shownError(&s), kClearanceAdultOnly);
    EXPECT_EQ(shownResult(&s), nullptr);
    EXPECT_TRUE(warningTexts(&s).isEmpty());
}

TEST_F(CrClScreenTest, LooksRightWideAndNarrow)
{
    const struct {
        double scale;
        QSize size;
        const char* name;
    } looks[] = {
        {1.0, {1000, 720}, "crcl_wide"},
        {1.3, {360, 720}, "crcl_narrow_large"},
    };
    for (const auto& look : looks) {
        // The appearance is set before the screen is built, so the screen is created with the
        // scale under test.
        applyAppearance(Brightness::light, look.scale);
        KreatininKlirensiScreen s;
        // Same age and creatinine as in the warnings test, so that long warning texts take part in
        // the layout.
        fill(s, QStringLiteral("85"), QStringLiteral("170"), QStringLiteral("78.5"), QStringLiteral("0.5"));
        s.calculate();
        lookAt(&s, look.size, QString::fromLatin1(look.name));
    }
}
