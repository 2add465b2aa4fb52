/*
 * Tests the screen that corrects serum calcium for albumin, from typed text to the error message
 * or result card. Helpers build the expected range messages and fill the three fields; filling
 * alone computes nothing, so a test then presses Enter, clicks the submit button or calls
 * calculate(). The first failing check gives the one message shown, and a result appears only when
 * all checks pass. The expected numbers follow calcium + 0.8 × (reference − albumin), with albumin
 * in g/dL whatever unit was typed. Further tests cover the category, the note, a change of theme
 * and the look.
 */
#include "calculators/ui/duzeltilmis_kalsiyum_screen.h"

#include "calculators/ui/calc_screen_parts.h"
#include "notes/ui/related_notes_button.h"
#include "ui/screen_test_support.h"

using namespace rudo;
using namespace rudo::test;

namespace {

class KalsiyumScreenTest : public ScreenTest {};

// Covers an empty field as well as text such as "NaN" and a negative number; the range message is
// only for positive numbers.
const QString kCalciumMissing = QStringLiteral("Serum kalsiyum, 0'dan büyük bir sayı olmalıdır (mg/dL, örn. 8.2).");
const QString kAlbuminMissing = QStringLiteral(
    "Serum albumin, 0'dan büyük bir sayı olmalıdır (örn. 2.5 g/dL ya da 25 g/L).");
const QString kReferenceMissing = QStringLiteral(
    "Normal albumin referansı, 0'dan büyük bir sayı olmalıdır (g/dL, örn. 4.0).");
// Both limits are allowed: 3 and 5,5 pass, 2.9 and 5.6 do not.
const QString kReferenceRange = QStringLiteral(
    "Normal albumin referansı 3.0-5.5 g/dL arasında olmalıdır (genelde 4.0 veya 4.4).");

// The number is passed as the screen prints it: a typed 25 comes back as 25.0, while 20.01 keeps
// both decimals.
QString calciumRange(const QString& entered)
{
    return QStringLiteral("Serum kalsiyum 4-20 mg/dL arasında olmalıdır. Girilen ") + entered
           + QStringLiteral(" mg/dL olası değil; birimi (mg/dL) kontrol edin.");
}

// The value is given in g/dL with two decimals even when g/L was typed: 71 g/L appears as 7.10.
QString albuminRange(const QString& gdl)
{
    return QStringLiteral("Serum albumin 0.5-7 g/dL arasında olmalıdır. Girilen ") + gdl
           + QStringLiteral(" g/dL olası değil; birimi kontrol edin (alanın sonundaki düğme).");
}

// Only types the text. The albumin unit stays as it is, and the caller still has to start the
// calculation.
void fill(DuzeltilmisKalsiyumScreen& s, const QString& calcium, const QString& albumin, const QString& reference)
{
    type(&s, QStringLiteral("kalsiyum"), calcium);
    type(&s, QStringLiteral("albumin"), albumin);
    type(&s, QStringLiteral("albumin-referans"), reference);
}

// Gives null when the box is not there, which the tests use to check that the note is absent.
CalcColorBox* box(QWidget* root, const QString& name) { return root->findChild<CalcColorBox*>(name); }

} // namespace

TEST_F(KalsiyumScreenTest, WorkedExampleInEitherAlbuminUnit)
{
    DuzeltilmisKalsiyumScreen s;
    s.show();
    EXPECT_EQ(field(&s, QStringLiteral("albumin-referans"))->text(), QStringLiteral("4.0"));
    EXPECT_EQ(field(&s, QStringLiteral("albumin"))->hint(), QStringLiteral("örn. 2.5"));
    EXPECT_EQ(shownResult(&s), nullptr);

    // The comma is read as a decimal point: 8.2 + 0.8 × (4.0 − 2.5) = 9.40.
    type(&s, QStringLiteral("kalsiyum"), QStringLiteral("8,2"));
    type(&s, QStringLiteral("albumin"), QStringLiteral("2.5"));
    pressEnter(&s, QStringLiteral("kalsiyum"));
    EXPECT_EQ(shownError(&s), QString());
    ASSERT_NE(shownResult(&s), nullptr);
    EXPECT_EQ(s.findChild<QLabel*>(QStringLiteral("calcium-value"))->text(), QStringLiteral("9.40 mg/dL"));
    EXPECT_EQ(box(&s, QStringLiteral("calcium-category"))->text(), QStringLiteral("Normal (8.5 – 10.5 mg/dL)"));
    EXPECT_EQ(shownResult(&s)->accent(), QColor(0x38, 0x8E, 0x3C));
    // Albumin 2.5 is below the reference 4.0, so the correction has a meaning and no note is
    // shown.
    EXPECT_EQ(box(&s, QStringLiteral("calcium-note")), nullptr);
    EXPECT_TRUE(visibleTexts(&s).contains(
        QStringLiteral("Dikkat: Bu hesaplama sadece hipoalbuminemi (albumin < 4.0 g/dL) durumunda klinik anlam ifade "
                       "eder.")));
    auto* notes = s.findChild<RelatedNotesButton*>();
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->text(), QStringLiteral("İlgili notlar: \"kalsiyum\""));

    // 25 left in g/dL is refused with the value in g/dL; the unit button switches
    // the hint and leaves the text and the shown result alone.
    type(&s, QStringLiteral("albumin"), QStringLiteral("25"));
    pressEnter(&s, QStringLiteral("albumin"));
    EXPECT_EQ(shownError(&s), albuminRange(QStringLiteral("25.00")));
    // A failed check takes away the earlier result, so 9.40 cannot stand beside an error about
    // newer input.
    EXPECT_EQ(shownResult(&s), nullptr);
    auto* unit = field(&s, QStringLiteral("albumin"))->unitButton();
    QTest::mouseClick(unit, Qt::LeftButton);
    EXPECT_TRUE(s.albuminSi());
    EXPECT_EQ(unit->text(), QStringLiteral("g/L"));
    EXPECT_EQ(field(&s, QStringLiteral("albumin"))->hint(), QStringLiteral("örn. 25"));
    EXPECT_EQ(field(&s, QStringLiteral("albumin"))->text(), QStringLiteral("25"));
    // The message still speaks of 25.00 g/dL, because switching the unit does not run the checks
    // again; the submit click below does.
    EXPECT_EQ(shownError(&s), albuminRange(QStringLiteral("25.00")));
    QTest::mouseClick(s.findChild<CalcSubmitButton*>(), Qt::LeftButton);
    EXPECT_EQ(shownError(&s), QString());
    // Compared exactly: 25 g/L is 2.5 g/dL, a number that a double holds without rounding.
    EXPECT_EQ(s.albuminUsed(), 2.5);
    EXPECT_EQ(s.findChild<QLabel*>(QStringLiteral("calcium-value"))->text(), QStringLiteral("9.40 mg/dL"));

    // 2.5 typed as g/L is 0.25 g/dL.
    type(&s, QStringLiteral("albumin"), QStringLiteral("2.5"));
    pressEnter(&s, QStringLiteral("albumin-referans"));
    EXPECT_EQ(shownError(&s), albuminRange(QStringLiteral("0.25")));
    // The typed values and the unit choice stay after a failed check.
    EXPECT_EQ(field(&s, QStringLiteral("kalsiyum"))->text(), QStringLiteral("8,2"));
    EXPECT_TRUE(s.albuminSi());
}

TEST_F(KalsiyumScreenTest, ChecksRunInOrderWithTheirMessages)
{
    // Limits are tried on the edge and just beyond it: calcium 4 and 20 pass, 3.99 and 20.01 fail,
    // and 70 g/L passes as 7 g/dL. Zero albumin counts as missing in either unit and not as out of
    // range. In the last row all three entries are bad and only calcium is reported.
    const struct {
        const char* calcium;
        const char* albumin;
        bool si;
        const char* reference;
        QString error; // empty: accepted
    } cases[] = {
        {"", "2.5", false, "4.0", kCalciumMissing},
        {"NaN", "2.5", false, "4.0", kCalciumMissing},
        {"-8", "2.5", false, "4.0", kCalciumMissing},
        {"4", "2.5", false, "4.0", {}},
        {"20", "2.5", false, "4.0", {}},
        {"3.99", "2.5", false, "4.0", calciumRange(QStringLiteral("3.99"))},
        {"20.01", "2.5", false, "4.0", calciumRange(QStringLiteral("20.01"))},
        {"25", "2.5", false, "4.0", calciumRange(QStringLiteral("25.0"))},
        {"8.2", "0", false, "4.0", kAlbuminMissing},
        {"8.2", "0", true, "4.0", kAlbuminMissing},
        {"8.2", "Infinity", true, "4.0", kAlbuminMissing},
        {"8.2", "0.49", false, "4.0", albuminRange(QStringLiteral("0.49"))},
        {"8.2", "70", true, "4.0", {}},
        {"8.2", "71", true, "4.0", albuminRange(QStringLiteral("7.10"))},
        {"8.2", "2.5", false, "2.9", kReferenceRange},
        {"8.2", "2.5", false, "5.6", kReferenceRange},
        {"8.2", "2.5", false, "3", {}},
        {"8.2", "2.5", false, "5,5", {}},
        {"8.2", "2.5", false, "", kReferenceMissing},
        {"8.2", "2.5", false, "0", kReferenceMissing},
        // The first failing check decides.
        {"3", "0", false, "", calciumRange(QStringLiteral("3.0"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.calcium << " / " << c.albumin << (c.si ? " g/L" : " g/dL") << " / "
                                        << c.reference);
        // A new screen for each case starts in g/dL, so one click is enough for g/L. On a shared
        // screen the click would switch back and forth, and an old result could hide a missing
        // one.
        DuzeltilmisKalsiyumScreen s;
        if (c.si)
            QTest::mouseClick(field(&s, QStringLiteral("albumin"))->unitButton(), Qt::LeftButton);
        fill(s, QString::fromUtf8(c.calcium), QString::fromUtf8(c.albumin), QString::fromUtf8(c.reference));
        s.calculate();
        EXPECT_EQ(shownError(&s), c.error);
        // Error and result exclude each other: exactly one of them is there after calculate().
        EXPECT_EQ(shownResult(&s) != nullptr, c.error.isEmpty());
        EXPECT_EQ(s.correctedCalcium().has_value(), c.error.isEmpty());
    }
}

TEST_F(KalsiyumScreenTest, ResultCardShowsCategoryAndTheNoteWhenAlbuminIsNotLow)
{
    // The category is chosen on the value rounded to two decimals, so it agrees with the number
    // shown: 10.504 becomes 10.50 and 8.496 becomes 8.50, both normal, though unrounded they lie
    // outside 8.5 to 10.5. The note depends on albumin alone: it appears from 4.0 upwards, the
    // reference itself included, and not at 3.9. Albumin above the reference lowers the result: 9
    // − 0.8 × 0.5 = 8.60.
    const struct {
        const char* calcium;
        const char* albumin;
        const char* value;
        const char* category;
        bool note;
    } cases[] = {
        {"8.2", "4.0", "8.20 mg/dL", "Hipokalsemi (Düşük Kalsiyum, < 8.5 mg/dL)", true},
        {"8.2", "3.9", "8.28 mg/dL", "Hipokalsemi (Düşük Kalsiyum, < 8.5 mg/dL)", false},
        {"10.504", "4", "10.50 mg/dL", "Normal (8.5 – 10.5 mg/dL)", true},
        {"8.496", "4", "8.50 mg/dL", "Normal (8.5 – 10.5 mg/dL)", true},
        {"10.2", "3", "11.00 mg/dL", "Hiperkalsemi (Yüksek Kalsiyum, > 10.5 mg/dL)", false},
        {"9", "4.5", "8.60 mg/dL", "Normal (8.5 – 10.5 mg/dL)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.calcium << " / " << c.albumin);
        DuzeltilmisKalsiyumScreen s;
        fill(s, QString::fromUtf8(c.calcium), QString::fromUtf8(c.albumin), QStringLiteral("4.0"));
        s.calculate();
        ASSERT_NE(shownResult(&s), nullptr);
        EXPECT_EQ(s.findChild<QLabel*>(QStringLiteral("calcium-value"))->text(), QString::fromUtf8(c.value));
        EXPECT_EQ(box(&s, QStringLiteral("calcium-category"))->text(), QString::fromUtf8(c.category));
        // The card takes its accent from the category box, so the two colours must not drift
        // apart.
        EXPECT_EQ(shownResult(&s)->accent(), box(&s, QStringLiteral("calcium-category"))->look().background);
        EXPECT_EQ(box(&s, QStringLiteral("calcium-note")) != nullptr, c.note);
    }

    DuzeltilmisKalsiyumScreen s;
    fill(s, QStringLiteral("8.2"), QStringLiteral("4"), QStringLiteral("4.0"));
    s.calculate();
    // With albumin equal to the reference the correction is zero, so the typed 8.2 comes back
    // exactly and can be compared without a tolerance.
    EXPECT_EQ(s.correctedCalcium(), 8.2);
    EXPECT_EQ(box(&s, QStringLiteral("calcium-note"))->text(),
              QStringLiteral("Albumin (4.0 g/dL) referans değerin (4.0 g/dL) altında değil; düzeltme klinik anlam "
                             "taşımaz, ölçülen kalsiyumu esas alın."));
}

TEST_F(KalsiyumScreenTest, AShownResultFollowsAChangeOfTheme)
{
    DuzeltilmisKalsiyumScreen s;
    // Albumin 4.2 is above the reference, so the note box exists, and its background is the colour
    // compared below.
    fill(s, QStringLiteral("8.2"), QStringLiteral("4.2"), QStringLiteral("4.0"));
    s.calculate();
    const QColor light = box(&s, QStringLiteral("calcium-note"))->look().background;
    applyAppearance(Brightness::dark, 1.0);
    settle();
    // The box is looked up again, as the change of theme may have replaced the earlier widget.
    // calculate() is not called a second time: the shown result has to follow by itself and keep
    // its value, 8.2 − 0.8 × 0.2 = 8.04.
    const QColor dark = box(&s, QStringLiteral("calcium-note"))->look().background;
    EXPECT_NE(light, dark);
    EXPECT_EQ(dark, calcTertiaryContainer());
    EXPECT_EQ(s.findChild<QLabel*>(QStringLiteral("calcium-value"))->text(), QStringLiteral("8.04 mg/dL"));
}

TEST_F(KalsiyumScreenTest, LooksRightWideNarrowAndDark)
{
    const struct {
        Brightness brightness;
        double scale;
        QSize size;
        const char* name;
        // 4.2 brings up the note box, 2.5 gives a card without it.
        const char* albumin;
    } looks[] = {
        {Brightness::light, 1.0, {1000, 720}, "kalsiyum_light", "4.2"},
        {Brightness::light, 1.3, {360, 720}, "kalsiyum_narrow_large", "2.5"},
        {Brightness::dark, 1.0, {1000, 720}, "kalsiyum_dark", "4.2"},
    };
    for (const auto& look : looks) {
        SCOPED_TRACE(look.name);
        applyAppearance(look.brightness, look.scale);
        DuzeltilmisKalsiyumScreen s;
        fill(s, QStringLiteral("8.2"), QString::fromUtf8(look.albumin), QStringLiteral("4.0"));
        s.calculate();
        lookAt(&s, look.size, QString::fromLatin1(look.name));
        // Calcium 30 is above the limit of 20, so the same screen now shows its error state in
        // place of the result.
        fill(s, QStringLiteral("30"), QString::fromUtf8(look.albumin), QStringLiteral("4.0"));
        s.calculate();
        lookAt(&s, look.size, QString::fromLatin1(look.name) + QStringLiteral("_error"));
    }
}
