/*
 * Checks the dose screen from typed weight, dose and optional daily maximum to the result card,
 * the warning banner and the error box. The helpers type into fields by object name and click the
 * choices, but they do not calculate; a test does that itself with calculate() or Enter. The order
 * matters, because changing the dose type, the form or the frequency removes the result, so
 * choices are made before calculating. The tests cover rounding and volumes, the cap on the daily
 * dose with its pulsing banner, the input limits, and how results, errors and texts survive later
 * changes.
 */
#include "calculators/ui/pediatrik_doz_screen.h"

#include "notes/ui/related_notes_button.h"
#include "ui/fits_width.h"
#include "ui/screen_test_support.h"
#include "widgets/segment_selector.h"

#include <QComboBox>
#include <QTextDocument>
#include <QToolButton>
#include <QVariantAnimation>

using namespace rudo;
using namespace rudo::test;

namespace {

// Adds nothing to the base fixture: no expectation here depends on the date.
class PediatrikDozScreenTest : public ScreenTest {};

struct Entry {
    QString weight;
    QString dose;
    // Empty by default, which the screen takes as no maximum.
    QString max{};
};

// Types all three fields, so a maximum left from an earlier call is overwritten, with an empty
// text if need be.
void fill(PediatrikDozScreen& s, const Entry& e)
{
    type(&s, QStringLiteral("kilo"), e.weight);
    type(&s, QStringLiteral("doz"), e.dose);
    type(&s, QStringLiteral("maks"), e.max);
}

// Button 1 is the liquid form. The click shows the concentration row and removes an existing
// result, so a calculation has to follow.
void chooseLiquid(PediatrikDozScreen& s, const QString& mg, const QString& ml)
{
    s.formChoice()->button(1)->click();
    type(&s, QStringLiteral("kons-mg"), mg);
    type(&s, QStringLiteral("kons-ml"), ml);
}

// Looks the entry up by its data, not its position: 6 a day is the fifth entry. The offered values
// are 1, 2, 3, 4 and 6; for another n findData() gives -1, which clears the selection.
void chooseFrequency(PediatrikDozScreen& s, int n)
{
    s.frequencyChoice()->setCurrentIndex(s.frequencyChoice()->findData(n));
}

// A label's text as read (rich text made plain, its spaces ordinary).
QString doseShown(QWidget* s, const QString& name)
{
    auto* label = s->findChild<QLabel*>(name);
    // Missing and hidden labels read the same. Unlike banner(), this does not call settle() first.
    if (!label || !label->isVisibleTo(s))
        return QStringLiteral("(none)");
    // Only labels set to rich text explicitly are converted; one left on automatic detection would
    // come back with its markup.
    if (label->textFormat() != Qt::RichText)
        return label->text();
    QTextDocument doc;
    doc.setHtml(label->text());
    return doc.toPlainText().replace(QChar::Nbsp, QLatin1Char(' '));
}

// Looks for existence, not visibility: null means that no banner is left under s, not even a
// hidden one.
CapWarning* banner(QWidget* s)
{
    settle();
    return s->findChild<CapWarning*>();
}

} // namespace

TEST_F(PediatrikDozScreenTest, DoseCardForTabletLiquidAndPerDay)
{
    // Row two: 250 mg in 5 mL is 50 mg/mL, so 187.5 mg is 3.75 mL, shown as 3.8. The daily volume
    // comes from the unrounded 562.5 / 50 = 11.25, shown as 11.3, and not from 3 × 3.8 = 11.4. In
    // the per-day row 10 × 60 = 600 mg is the whole day, split into 4 doses of 150 mg.
    const struct {
        Entry entry;
        int times;
        bool perDay;
        bool liquid;
        const char* single;
        const char* daily;
        const char* summary;
        const char* calc;
    } cases[] = {
        {{"12.5", "15"},
         3,
         false,
         false,
         "187.5 mg",
         "562.5 mg",
         "Günde 3 defa, her seferinde 187.5 mg verilecektir.",
         "Hesap: 12.5 kg × 15 mg/kg/doz = 187.5 mg (tek doz)"},
        {{"12,5", "15"},
         3,
         false,
         true,
         "187.5 mg  (3.8 mL)",
         "562.5 mg  (11.3 mL)",
         "Günde 3 defa, her seferinde 3.8 mL verilecektir.",
         "Hesap: 12.5 kg × 15 mg/kg/doz = 187.5 mg (tek doz)"},
        {{"10", "60"},
         4,
         true,
         false,
         "150 mg",
         "600 mg",
         "Günde 4 defa, her seferinde 150 mg verilecektir.",
         "Hesap: 10 kg × 60 mg/kg/gün = 600 mg (günlük)"},
        // Small values keep two decimals.
        {{"1", "7.456"},
         1,
         false,
         false,
         "7.46 mg",
         "7.46 mg",
         "Günde 1 defa, her seferinde 7.46 mg verilecektir.",
         "Hesap: 1 kg × 7.46 mg/kg/doz = 7.46 mg (tek doz)"},
        {{"1", "7.5"},
         2,
         false,
         true,
         "7.5 mg  (0.38 mL)",
         "15 mg  (0.75 mL)",
         "Günde 2 defa, her seferinde 0.38 mL verilecektir.",
         "Hesap: 1 kg × 7.5 mg/kg/doz = 7.5 mg (tek doz)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.single);
        PediatrikDozScreen s;
        fill(s, c.entry);
        chooseFrequency(s, c.times);
        if (c.perDay)
            s.doseTypeChoice()->button(1)->click();
        // The 7.5 mg row uses 250 mg in 12.5 mL, or 20 mg/mL, which gives 0.375 mL and so tests
        // rounding to 0.38. With 5 mL it would be exactly 0.15 mL, with nothing to round.
        if (c.liquid)
            chooseLiquid(s, QStringLiteral("250"),
                         c.entry.dose == QStringLiteral("7.5") ? QStringLiteral("12.5") : QStringLiteral("5"));
        // Enter comes after the choices, since a choice made later would remove the result again.
        pressEnter(&s, QStringLiteral("doz"));
        ASSERT_TRUE(s.result());
        EXPECT_EQ(doseShown(&s, QStringLiteral("dose-single")), QString::fromUtf8(c.single));
        EXPECT_EQ(doseShown(&s, QStringLiteral("dose-daily")), QString::fromUtf8(c.daily));
        EXPECT_EQ(doseShown(&s, QStringLiteral("dose-summary")), QString::fromUtf8(c.summary));
        EXPECT_EQ(doseShown(&s, QStringLiteral("dose-calc")), QString::fromUtf8(c.calc));
        // No row has a maximum, so the line with the uncapped dose, the banner and the red accent
        // must all be absent.
        EXPECT_EQ(doseShown(&s, QStringLiteral("dose-uncapped")), QStringLiteral("(none)"));
        EXPECT_EQ(banner(&s), nullptr);
        EXPECT_EQ(shownResult(&s)->accent(), AppTheme::current().scheme.primary);
        EXPECT_EQ(s.findChild<RelatedNotesButton*>()->query(), QStringLiteral("pediatrik doz"));
        EXPECT_EQ(shownError(&s), QString());
    }
}

TEST_F(PediatrikDozScreenTest, CapShowsThePulsingBannerUntilTheResultGoes)
{
    PediatrikDozScreen s;
    s.resize(800, 900);
    s.show();
    // 40 × 15 = 600 mg, four times a day is 2400 mg. That is above 2000, so the day is cut to 2000
    // mg and each dose to 500 mg. The calculation line still shows the 600 mg from before the cut.
    fill(s, {QStringLiteral("40"), QStringLiteral("15"), QStringLiteral("2000")});
    chooseFrequency(s, 4);
    s.calculate();
    CapWarning* warning = banner(&s);
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->text(), QStringLiteral("DİKKAT: Hesaplanan doz maksimum günlük dozu aşmaktadır. Doz, güvenlik "
                                              "sınırına (2000 mg) düşürülmüştür!"));
    EXPECT_EQ(doseShown(&s, QStringLiteral("dose-single")), QStringLiteral("500 mg"));
    EXPECT_EQ(doseShown(&s, QStringLiteral("dose-daily")), QStringLiteral("2000 mg"));
    EXPECT_EQ(doseShown(&s, QStringLiteral("dose-calc")),
              QStringLiteral("Hesap: 40 kg × 15 mg/kg/doz = 600 mg (tek doz)"));
    EXPECT_EQ(doseShown(&s, QStringLiteral("dose-uncapped")),
              QStringLiteral("Sınırlandırılmadan önceki günlük doz: 2400 mg"));
    EXPECT_EQ(shownResult(&s)->accent(), QColor(0xD3, 0x2F, 0x2F));

    // The pulse runs back and forth: 700 ms each way along an ease-in-out curve.
    QPointer<QVariantAnimation> pulse = warning->animation();
    ASSERT_TRUE(pulse);
    EXPECT_EQ(pulse->state(), QAbstractAnimation::Running);
    EXPECT_EQ(pulse->duration(), 700);
    EXPECT_EQ(pulse->easingCurve().type(), QEasingCurve::InOutQuad);
    EXPECT_EQ(warning->background(), QColor(0xB7, 0x1C, 0x1C));
    // The limit of 3000 ms is far above the 700 ms of one sweep, so a slow machine does not fail
    // the test.
    EXPECT_TRUE(waitFor([&] { return pulse->direction() == QAbstractAnimation::Backward; }, 3000));
    // Read just after the turn, when the phase is near its top. The loose bound leaves room for
    // the time the polling takes.
    EXPECT_GT(warning->phase(), 0.5);
    EXPECT_GT(warning->borderWidth(), 3.0);
    EXPECT_TRUE(waitFor([&] { return pulse->direction() == QAbstractAnimation::Forward; }, 3000));
    EXPECT_EQ(pulse->state(), QAbstractAnimation::Running);

    // Another frequency removes the result, and the banner with its pulse.
    chooseFrequency(s, 6);
    settle();
    EXPECT_FALSE(s.result());
    EXPECT_EQ(banner(&s), nullptr);
    EXPECT_FALSE(pulse);
    EXPECT_EQ(shownResult(&s), nullptr);

    // A maximum equal to the total does not cap.
    chooseFrequency(s, 4);
    type(&s, QStringLiteral("maks"), QStringLiteral("2400"));
    s.calculate();
    ASSERT_TRUE(s.result());
    EXPECT_FALSE(s.result()->capped);
    EXPECT_EQ(banner(&s), nullptr);
    EXPECT_EQ(shownResult(&s)->accent(), AppTheme::current().scheme.primary);
    EXPECT_EQ(doseShown(&s, QStringLiteral("dose-daily")), QStringLiteral("2400 mg"));
}

TEST_F(PediatrikDozScreenTest, InputChecksInScreenOrder)
{
    const QString weightFirst = QStringLiteral(
        "Kilo, 0'dan büyük bir sayı olmalıdır (kg, örn. 12.5). Sıfır veya negatif kilo girilemez.");
    const QString doseFirst = QStringLiteral("Doz (mg/kg), 0'dan büyük bir sayı olmalıdır (örn. 15).");
    const QString maxMessage = QStringLiteral(
        "Maksimum günlük doz, 0'dan büyük bir sayı olmalıdır (mg) veya boş bırakılmalıdır.");
    const QString concFirst = QStringLiteral(
        "Sıvı konsantrasyonunda mg ve mL değerleri 0'dan büyük olmalıdır (örn. 250 mg / 5 mL).");
    const QString concRange = QStringLiteral(
        "Konsantrasyon değerleri olası değil (mg ≤ 100000, mL ≤ 1000). Girişi kontrol edin.");
    // The limits themselves pass: 0.3 and 150 kg, 1000 mg/kg, 100000 mg and 1000 mL. The values
    // just outside are refused. NaN has rows of its own because it compares false with any bound,
    // so a check like x <= 0 would let it through. A maximum of spaces counts as empty, but "0"
    // does not.
    const struct {
        Entry entry;
        // Without a value the form stays on tablet, and no concentration is typed.
        std::optional<std::pair<QString, QString>> liquid;
        QString message; // empty: accepted
    } cases[] = {
        {{"0,3", "15"}, {}, {}},
        {{"150", "15"}, {}, {}},
        {{"0.29", "15"},
         {},
         QStringLiteral("Kilo 0.3-150 kg arasında olmalıdır. Girilen 0.29 kg olası değil; birimi (kg) kontrol edin.")},
        {{"200", "15"},
         {},
         QStringLiteral("Kilo 0.3-150 kg arasında olmalıdır. Girilen 200.0 kg olası değil; birimi (kg) kontrol edin.")},
        {{"NaN", "15"}, {}, weightFirst},
        {{"", "15"}, {}, weightFirst},
        {{"-2", "15"}, {}, weightFirst},
        {{"12", "NaN"}, {}, doseFirst},
        {{"12", "0"}, {}, doseFirst},
        {{"12", "1000"}, {}, {}},
        {{"12", "1000.5"},
         {},
         QStringLiteral("Doz 1000 mg/kg'ı aşamaz. Girilen 1000.5 mg/kg olası değil; birimi kontrol edin.")},
        {{"12", "15"}, std::pair{QStringLiteral(""), QStringLiteral("5")}, concFirst},
        {{"12", "15"}, std::pair{QStringLiteral("250"), QStringLiteral("NaN")}, concFirst},
        {{"12", "15"}, std::pair{QStringLiteral("100000"), QStringLiteral("1000")}, {}},
        {{"12", "15"}, std::pair{QStringLiteral("100001"), QStringLiteral("5")}, concRange},
        {{"12", "15"}, std::pair{QStringLiteral("250"), QStringLiteral("1000.1")}, concRange},
        {{"12", "15", "abc"}, {}, maxMessage},
        {{"12", "15", "0"}, {}, maxMessage},
        {{"12", "15", "NaN"}, {}, maxMessage},
        {{"12", "15", "   "}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.entry.weight + QLatin1Char('/') + c.entry.dose + QLatin1Char('/') + c.entry.max).toStdString());
        PediatrikDozScreen s;
        // An earlier result goes with a refused input.
        fill(s, {QStringLiteral("10"), QStringLiteral("10")});
        s.calculate();
        ASSERT_TRUE(s.result());
        fill(s, c.entry);
        // The click on the form already removes the earlier result, so in these rows the
        // calculation has to leave it empty, while in the tablet rows it has to clear it.
        if (c.liquid)
            chooseLiquid(s, c.liquid->first, c.liquid->second);
        s.calculate();
        EXPECT_EQ(shownError(&s), c.message);
        // Exactly one of the two is present after a calculation: a result or a message.
        EXPECT_EQ(s.result().has_value(), c.message.isEmpty());
        EXPECT_EQ(shownResult(&s) != nullptr, c.message.isEmpty());
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(s.findChild<CalcErrorBox*>()->messageLabel()->font().bold());
        }
    }
}

TEST_F(PediatrikDozScreenTest, ChoicesNoteAndConcentrationRow)
{
    PediatrikDozScreen s;
    // The checks with isVisible() below need a shown window.
    s.show();
    // At opening: per dose, 3 a day, tablet; the note shows under the empty maximum.
    EXPECT_EQ(s.doseTypeChoice()->selected(), 0);
    EXPECT_EQ(s.formChoice()->selected(), 0);
    QStringList entries;
    for (int i = 0; i < s.frequencyChoice()->count(); ++i)
        entries << s.frequencyChoice()->itemText(i);
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Günde 1 defa"), QStringLiteral("Günde 2 defa"),
                                    QStringLiteral("Günde 3 defa"), QStringLiteral("Günde 4 defa"),
                                    QStringLiteral("Günde 6 defa")}));
    EXPECT_EQ(s.frequencyChoice()->currentText(), QStringLiteral("Günde 3 defa"));
    EXPECT_FALSE(s.concentrationRow()->isVisible());
    EXPECT_TRUE(s.maxNote()->isVisible());

    fill(s, {QStringLiteral("12.5"), QStringLiteral("15")});
    s.calculate();
    ASSERT_TRUE(s.result());
    // Typing a maximum hides the note and keeps the result; spaces count as empty.
    type(&s, QStringLiteral("maks"), QStringLiteral("2"));
    EXPECT_FALSE(s.maxNote()->isVisible());
    EXPECT_TRUE(s.result());
    type(&s, QStringLiteral("maks"), QStringLiteral("  "));
    EXPECT_TRUE(s.maxNote()->isVisible());
    s.calculate();
    ASSERT_TRUE(s.result());
    // The spaces reached the calculation as no maximum, not as zero.
    EXPECT_FALSE(s.result()->maxDailyMg);

    // Each choice removes the result; an error stays until the next calculation.
    s.doseTypeChoice()->button(1)->click();
    EXPECT_FALSE(s.result());
    // Calculated again so that the next click has a result to remove.
    s.calculate();
    s.formChoice()->button(1)->click();
    EXPECT_FALSE(s.result());
    EXPECT_TRUE(s.concentrationRow()->isVisible());
    // The form is liquid but both concentration fields are empty, so this calculation is refused.
    s.calculate();
    EXPECT_FALSE(shownError(&s).isEmpty());
    chooseFrequency(s, 2);
    EXPECT_FALSE(shownError(&s).isEmpty());
    // The weight and dose typed earlier are still in place; the concentration was the missing
    // part. The result then has to carry all three choices made along the way: liquid, 2 a day and
    // dose per day.
    type(&s, QStringLiteral("kons-mg"), QStringLiteral("250"));
    type(&s, QStringLiteral("kons-ml"), QStringLiteral("5"));
    s.calculate();
    ASSERT_TRUE(s.result());
    EXPECT_EQ(s.result()->form, DrugForm::liquid);
    EXPECT_EQ(s.result()->timesPerDay, 2);
    EXPECT_EQ(s.result()->doseType, DoseType::perDay);
    // Back to tablets: the row hides, its texts stay.
    s.formChoice()->button(0)->click();
    EXPECT_FALSE(s.concentrationRow()->isVisible());
    EXPECT_EQ(field(&s, QStringLiteral("kons-mg"))->text(), QStringLiteral("250"));
    // The hidden texts still say 250 and 5, but the tablet form ignores them, so there is no
    // volume per dose.
    s.calculate();
    EXPECT_FALSE(s.result()->perDoseMl);
}

TEST_F(PediatrikDozScreenTest, LooksRightWideAndNarrowWithLargeText)
{
    // 40 kg at 15 mg/kg four times a day goes over 2000 mg, and the form is liquid. The banner,
    // the uncapped line and the volumes (500 mg is 10 mL) are thus on screen together, which makes
    // the narrow layout with large text a hard case.
    for (const auto& [size, scale, name] : {std::tuple{QSize(1000, 720), 1.0, QStringLiteral("pediatrik_doz_wide")},
                                            std::tuple{QSize(380, 720), 1.3, QStringLiteral("pediatrik_doz_narrow")}}) {
        applyAppearance(Brightness::light, scale);
        PediatrikDozScreen s;
        fill(s, {QStringLiteral("40"), QStringLiteral("15"), QStringLiteral("2000")});
        chooseFrequency(s, 4);
        // Chosen after the frequency and before calculate(); the result would be lost if either
        // choice came last.
        chooseLiquid(s, QStringLiteral("250"), QStringLiteral("5"));
        s.calculate();
        lookAt(&s, size, name);
        expectFitsWidth(&s, name);
    }
    applyAppearance(Brightness::dark, 1.0);
    PediatrikDozScreen s;
    // No maximum here, so the dark screen is looked at with the normal accent and no banner.
    fill(s, {QStringLiteral("12.5"), QStringLiteral("15")});
    s.calculate();
    lookAt(&s, QSize(1000, 720), QStringLiteral("pediatrik_doz_dark"));
    expectFitsWidth(&s, QStringLiteral("pediatrik_doz_dark"));
}
