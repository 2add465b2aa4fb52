/*
 * Drives the WHO growth screen as a user would, typing into named fields, clicking radios,
 * segments and buttons and pressing Enter, then reads back the cards, texts and errors it shows.
 * The fixture pins the clock and loads the growth tables before a test builds its screen, because
 * ages, default dates and results depend on them. Small helpers find widgets by object name, so
 * those names are fixed by these tests too. Expected texts are Turkish literals, so a wording
 * change in the screen has to be made here as well.
 */
#include "calculators/ui/who_growth_screen.h"

#include "calculators/ui/calc_screen_parts.h"
#include "calculators/ui/growth_ui_parts.h"
#include "calculators/ui/who_tables_gate.h"
#include "calculators/who_lms.h"
#include "core/tr_date.h"
#include "notes/ui/related_notes_button.h"
#include "ui/growth_test_support.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/segment_selector.h"

#include <QCalendarWidget>

#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using namespace rudo;
using namespace rudo::test;

namespace {

class GrowthScreenTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // Today is 15 July 2024 unless a test moves the clock itself. The measurement button text,
        // the picker limits and the ages counted up to today rest on this date.
        TrClock::setNow(QDateTime(QDate(2024, 7, 15), QTime(10, 30)));
        // The tables have to be in place before a screen is constructed: the first test asserts
        // tablesLoaded() directly after construction.
        runTask(WhoLms::load());
    }
};

// Gives "(none)" for a label that is missing or hidden, which keeps both cases apart from a label
// that is shown but empty. isVisibleTo(s) asks whether the label would be visible if the screen
// were, so this also works in tests that do not call show().
QString growthShown(QWidget* s, const QString& name)
{
    settle();
    auto* label = s->findChild<QLabel*>(name);
    return label && label->isVisibleTo(s) ? label->text() : QStringLiteral("(none)");
}

// Same contract as growthShown, but for coloured boxes such as the correction notice, which are
// not looked up as QLabel.
QString boxText(QWidget* s, const QString& name)
{
    settle();
    auto* box = s->findChild<CalcColorBox*>(name);
    return box && box->isVisibleTo(s) ? box->text() : QStringLiteral("(none)");
}

// Aims 8 pixels from the left edge at mid-height, where a left-to-right radio button draws its
// indicator. The default target of mouseClick is the centre of the widget, which on a stretched
// button can lie outside the part that reacts to clicks.
void clickRadio(QRadioButton* radio) { QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2)); }

// An empty string leaves that entry blank. Filling the same screen again replaces the earlier
// texts, which the BMI warning test relies on for its second calculation.
void fill(WhoGrowthScreen& s, const QString& months, const QString& height, const QString& weight)
{
    type(&s, QStringLiteral("who-months"), months);
    type(&s, QStringLiteral("who-height"), height);
    type(&s, QStringLiteral("who-weight"), weight);
}

// Returns null when no option has this object name, and callers dereference the result at once, so
// the key must match exactly.
RadioOption* option(WhoGrowthScreen& s, const QString& key) { return s.findChild<RadioOption*>(key); }

// Keeps the panel's own order, so comparing with an expected list checks the sequence of the cards
// as well as their presence. Without a result panel the list is empty.
QStringList cardKeys(WhoGrowthScreen& s)
{
    QStringList keys;
    if (WhoGrowthResultPanel* panel = s.resultPanel())
        for (QWidget* card : panel->cards())
            keys << card->objectName();
    return keys;
}

const QString kWholeMonths = QStringLiteral("Yaş, 0 veya daha büyük bir tam sayı (ay) olmalıdır.");
// The upper limit is inclusive: 19 × 12 = 228 months, and 229 is the first whole month refused.
const QString kAgeRange = QStringLiteral("Bu araç 0-19 yaş (0-228 ay) arası içindir.");

} // namespace

// The age picks a default position, lying below 24 months and standing from 24 on. Choosing the
// other one keeps the age's default hint in place and brings up a box that announces a 0.7 cm
// height correction.
TEST_F(GrowthScreenTest, PositionFollowsTheAgeAndTheCorrectionBoxShowsWhenItDoesNotSuit)
{
    WhoGrowthScreen s;
    ASSERT_TRUE(s.tablesLoaded());
    EXPECT_EQ(s.effectivePosition(), MeasureMode::standing); // no age yet
    // Without an age the effective position is standing, yet neither option may claim to be the
    // default for "this age".
    EXPECT_FALSE(option(s, QStringLiteral("who-lying"))->subtitle()->isVisibleTo(&s));
    EXPECT_FALSE(option(s, QStringLiteral("who-standing"))->subtitle()->isVisibleTo(&s));

    type(&s, QStringLiteral("who-months"), QStringLiteral("24"));
    pressEnter(&s, QStringLiteral("who-months"));
    // 24 months × 30.4375 days (365.25 / 12) = 730.5. Both factors are exact in binary, so plain
    // equality is enough for this double.
    EXPECT_EQ(s.ageInDays(), 730.5);
    EXPECT_EQ(s.defaultPosition(), MeasureMode::standing);
    EXPECT_TRUE(option(s, QStringLiteral("who-standing"))->subtitle()->isVisibleTo(&s));
    EXPECT_EQ(option(s, QStringLiteral("who-standing"))->subtitle()->text(), QStringLiteral("Bu yaş için varsayılan"));
    EXPECT_TRUE(option(s, QStringLiteral("who-standing"))->radio()->isChecked());
    EXPECT_EQ(boxText(&s, QStringLiteral("who-correction")), QStringLiteral("(none)"));

    clickRadio(option(s, QStringLiteral("who-lying"))->radio());
    EXPECT_EQ(s.effectivePosition(), MeasureMode::lying);
    EXPECT_TRUE(option(s, QStringLiteral("who-lying"))->radio()->isChecked());
    // The hint marks what suits the age, not what is selected, so it stays on standing after lying
    // has been chosen.
    EXPECT_TRUE(option(s, QStringLiteral("who-standing"))->subtitle()->isVisibleTo(&s));
    // Compared exactly, so the screen has to return the constant itself. A value worked out as
    // 84.3 − 85.0 would differ in its last bits.
    EXPECT_EQ(s.correction(), -0.7);
    EXPECT_EQ(boxText(&s, QStringLiteral("who-correction")),
              QStringLiteral("Ölçüm şekli yaşa uygun değil (24 ay ve üzeri, yatarak): boydan 0.7 cm çıkarılarak "
                             "hesaplanacak."));

    // The mirror case just below the limit: 23 months defaults to lying with no correction, and
    // choosing standing adds 0.7 cm instead of subtracting it.
    WhoGrowthScreen young;
    type(&young, QStringLiteral("who-months"), QStringLiteral("23"));
    pressEnter(&young, QStringLiteral("who-months"));
    EXPECT_EQ(young.effectivePosition(), MeasureMode::lying);
    EXPECT_EQ(young.correction(), 0);
    EXPECT_EQ(boxText(&young, QStringLiteral("who-correction")), QStringLiteral("(none)"));
    clickRadio(option(young, QStringLiteral("who-standing"))->radio());
    EXPECT_EQ(
        boxText(&young, QStringLiteral("who-correction")),
        QStringLiteral("Ölçüm şekli yaşa uygun değil (24 ay altı, ayakta): boya +0.7 cm eklenerek hesaplanacak."));
}

// Each row submits one set of entries and expects one message, with no result left on show. The
// rows go from the age through the missing measurements to height and weight, and end with a rule
// that combines age and weight.
TEST_F(GrowthScreenTest, EntriesAreCheckedInScreenOrder)
{
    // Some rows sit on an edge: 229 is one month past the range, a weight of two spaces counts as
    // blank, "NaN" is refused as a number, and "0,4" with a decimal comma is read as 0.4 and so
    // fails the lower limit of 0.5 kg. At 121 months a weight alone is refused, because
    // weight-for-age ends at 120 months and BMI needs a height.
    const struct {
        const char* months;
        const char* height;
        const char* weight;
        QString error;
    } cases[] = {
        {"12.5", "80", "", kWholeMonths},
        {"-1", "80", "", kWholeMonths},
        {"", "80", "", kWholeMonths},
        {"229", "80", "", kAgeRange},
        {"24", "", "  ", QStringLiteral("Boy ve/veya ağırlık girin (en az biri gerekir).")},
        {"24", "20", "",
         QStringLiteral("Boy 30-250 cm arasında olmalıdır. Girilen 20.0 cm olası değil; birimi (cm) "
                        "kontrol edin.")},
        {"24", "NaN", "", QStringLiteral("Boy, 0'dan büyük bir sayı olmalıdır (cm, örn. 85.5).")},
        {"24", "0", "12", QStringLiteral("Boy, 0'dan büyük bir sayı olmalıdır (cm, örn. 85.5).")},
        {"24", "85", "abc", QStringLiteral("Ağırlık, 0'dan büyük bir sayı olmalıdır (kg, örn. 16.4).")},
        {"24", "85", "0,4",
         QStringLiteral("Ağırlık 0.5-300 kg arasında olmalıdır. Girilen 0.4 kg olası değil; birimi "
                        "(kg) kontrol edin.")},
        {"121", "", "30",
         QStringLiteral("Yaşa göre ağırlık, DSÖ referansında 10 yaşa (120 ay) kadar tanımlıdır. Bu "
                        "yaşta ağırlık değerlendirmesi için boyu da girin (yaşa göre VKİ "
                        "hesaplanır).")},
    };
    for (const auto& c : cases) {
        // Adds the row's entries to a failure message, since the assertions in the loop share the
        // same lines for all rows.
        SCOPED_TRACE(testing::Message() << c.months << " / " << c.height << " / " << c.weight);
        // A new screen for each row keeps an error or text from the previous row from passing as
        // this row's outcome.
        WhoGrowthScreen s;
        fill(s, QString::fromUtf8(c.months), QString::fromUtf8(c.height), QString::fromUtf8(c.weight));
        pressEnter(&s, QStringLiteral("who-weight"));
        // The stored error and the text on screen are checked separately, so a message that is set
        // but not displayed is caught too.
        EXPECT_EQ(s.error(), c.error);
        EXPECT_EQ(shownError(&s), c.error);
        EXPECT_EQ(s.findChild<CalcErrorBox*>()->objectName(), QStringLiteral("who-error"));
        EXPECT_FALSE(s.hasResult());
        EXPECT_EQ(shownResult(&s), nullptr);
    }
}

// Follows one calculation, a 24-month-old girl measured lying at 85 cm and 12 kg, through the
// three cards, then checks that a single measurement yields a single card.
TEST_F(GrowthScreenTest, CardsShowValuesBadgesAndReferences)
{
    WhoGrowthScreen s;
    fill(s, QStringLiteral("24"), QStringLiteral("85"), QStringLiteral("12"));
    // Lying does not suit 24 months, so this forces the correction: 85.0 − 0.7 = 84.3 cm, which
    // the height card must show as its value and explain in its note.
    clickRadio(option(s, QStringLiteral("who-lying"))->radio());
    QTest::mouseClick(s.findChild<CalcSubmitButton*>(), Qt::LeftButton);
    ASSERT_TRUE(s.hasResult()) << s.error().value_or(QString()).toStdString();
    EXPECT_EQ(cardKeys(s), (QStringList{QStringLiteral("who-card-weight"), QStringLiteral("who-card-height"),
                                        QStringLiteral("who-card-bmi")}));
    EXPECT_EQ(growthShown(&s, QStringLiteral("who-card-weight-value")), QStringLiteral("12 kg"));
    EXPECT_EQ(growthShown(&s, QStringLiteral("who-card-height-value")), QStringLiteral("84.3 cm"));
    EXPECT_EQ(growthShown(&s, QStringLiteral("who-card-height-note")),
              QStringLiteral("Ölçüm düzeltmesi: 85.0 cm \u2212 0.7 cm → 84.3 cm kullanıldı."));
    EXPECT_EQ(growthShown(&s, QStringLiteral("who-card-bmi-note")),
              QStringLiteral("DSÖ sınıflaması: 0-5 yaş kriterleri"));
    // No sex was chosen, so the footnote also fixes girl as the starting choice.
    EXPECT_EQ(growthShown(&s, QStringLiteral("who-result-footnote")), QStringLiteral("Kız · 24 ay"));
    EXPECT_TRUE(growthShown(&s, QStringLiteral("who-card-weight-z")).endsWith(QStringLiteral(" SD")));
    EXPECT_TRUE(
        growthShown(&s, QStringLiteral("who-card-weight-percentile")).startsWith(QStringLiteral("Yüzdelik dilim: ")));
    EXPECT_TRUE(growthShown(&s, QStringLiteral("who-card-weight-percentile")).endsWith(QStringLiteral(". persentil")));
    const QStringList weightRefs =
        growthShown(&s, QStringLiteral("who-card-weight-reference")).split(QLatin1Char('\n'));
    // Fatal on purpose: the indexed reads below need all five lines, the median first and then
    // four SD limits.
    ASSERT_EQ(weightRefs.size(), 5);
    EXPECT_TRUE(weightRefs[0].startsWith(QStringLiteral("Medyan (0 SD): ")));
    EXPECT_TRUE(weightRefs[1].startsWith(QStringLiteral("-3 SD: ")));
    EXPECT_TRUE(weightRefs[3].startsWith(QStringLiteral("+1 SD: ")));
    const QStringList heightRefs =
        growthShown(&s, QStringLiteral("who-card-height-reference")).split(QLatin1Char('\n'));
    // mid(1) drops the median line, leaving the four SD limits to be counted. Unlike the weight
    // list, the height list ends at +3 SD.
    EXPECT_EQ(heightRefs.mid(1).join(QLatin1Char('|')).count(QStringLiteral(" SD: ")), 4);
    EXPECT_TRUE(heightRefs[4].startsWith(QStringLiteral("+3 SD: ")));
    EXPECT_EQ(growthShown(&s, QStringLiteral("who-card-bmi-reference")).split(QLatin1Char('\n')).size(), 6);
    // Every card wears its badge's colour.
    for (QWidget* w : s.resultPanel()->cards()) {
        auto* card = qobject_cast<CalcResultCard*>(w);
        auto* badge = card->findChild<CalcColorBox*>(card->objectName() + QStringLiteral("-badge"));
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(card->accent(), badge->look().background);
        EXPECT_EQ(card->borderWidth(), 1.5);
    }
    auto* notes = s.findChild<RelatedNotesButton*>();
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->query(), QStringLiteral("büyüme"));

    // One measurement, one card.
    WhoGrowthScreen weightOnly;
    // At 60 months with no height there is neither a height card nor a BMI card, since BMI needs
    // both measurements.
    fill(weightOnly, QStringLiteral("60"), QString(), QStringLiteral("16.4"));
    pressEnter(&weightOnly, QStringLiteral("who-weight"));
    EXPECT_EQ(cardKeys(weightOnly), QStringList{QStringLiteral("who-card-weight")});
    EXPECT_EQ(growthShown(&weightOnly, QStringLiteral("who-card-weight-value")), QStringLiteral("16.4 kg"));
    WhoGrowthScreen heightOnly;
    fill(heightOnly, QStringLiteral("60"), QStringLiteral("110"), QString());
    pressEnter(&heightOnly, QStringLiteral("who-height"));
    EXPECT_EQ(cardKeys(heightOnly), QStringList{QStringLiteral("who-card-height")});
    // Standing is the default at 60 months, so no correction applies and the note is hidden.
    EXPECT_EQ(growthShown(&heightOnly, QStringLiteral("who-card-height-note")), QStringLiteral("(none)"));
}

// One month past the 120-month end of weight-for-age. Given a height, the weight is accepted and
// an information card takes the weight card's first place, whereas the same age with a weight
// alone is an error in the table test.
TEST_F(GrowthScreenTest, BeyondTenYearsTheInformationCardStandsInForWeight)
{
    WhoGrowthScreen s;
    fill(s, QStringLiteral("121"), QStringLiteral("140"), QStringLiteral("33"));
    pressEnter(&s, QStringLiteral("who-height"));
    EXPECT_EQ(cardKeys(s), (QStringList{QStringLiteral("who-card-weight-info"), QStringLiteral("who-card-height"),
                                        QStringLiteral("who-card-bmi")}));
    EXPECT_TRUE(visibleTexts(&s).contains(
        QStringLiteral("DSÖ referansında yaşa göre ağırlık 10 yaşa (120 ay) kadar tanımlıdır. Bu yaşta ağırlık için "
                       "yaşa göre VKİ ve yaşa göre boy kartlarına bakın.")));
    // 121 months falls under the 5-19 year criteria; the 24-month case above uses those for 0-5
    // years.
    EXPECT_EQ(growthShown(&s, QStringLiteral("who-card-bmi-note")),
              QStringLiteral("DSÖ sınıflaması: 5-19 yaş kriterleri"));
    EXPECT_EQ(growthShown(&s, QStringLiteral("who-result-footnote")), QStringLiteral("Kız · 121 ay"));
}

TEST_F(GrowthScreenTest, UnusualBmiWarnsBeforeTheImplausibleWarning)
{
    WhoGrowthScreen s;
    // 4.2 kg at 1.00 m gives a BMI of 4.2 / 1.00² = 4.2, low enough to raise both the BMI warning
    // and the general one about implausible results.
    fill(s, QStringLiteral("48"), QStringLiteral("100"), QStringLiteral("4.2"));
    pressEnter(&s, QStringLiteral("who-weight"));
    ASSERT_TRUE(s.hasResult());
    const QStringList expected{
        QStringLiteral("Hesaplanan VKİ (4.2 kg/m²) olağan dışı; boy ve kilo girişini kontrol edin."),
        QStringLiteral(
            "Bir veya daha fazla sonuç biyolojik olarak olası görünmüyor (DSÖ sınırları dışında). Yaş, boy ve "
            "ağırlık girişini kontrol edin.")};
    EXPECT_EQ(s.warnings(), expected);
    QStringList lines;
    for (CalcWarningLine* line : s.findChildren<CalcWarningLine*>())
        lines << line->message();
    // Comparing whole lists fixes the order on screen too: the specific BMI hint comes before the
    // general warning.
    EXPECT_EQ(lines, expected);

    // A plausible result carries no warning.
    fill(s, QStringLiteral("48"), QStringLiteral("103"), QStringLiteral("16"));
    pressEnter(&s, QStringLiteral("who-weight"));
    EXPECT_TRUE(s.warnings().isEmpty());
    // findChildren also returns hidden widgets, so the old warning lines must be gone from the
    // widget tree and not merely hidden.
    EXPECT_TRUE(s.findChildren<CalcWarningLine*>().isEmpty());
}

// Walks through the birth date mode: missing date, valid date, birth after measurement, and an age
// past the range. The height stays at 80 throughout, so each error comes from the dates.
TEST_F(GrowthScreenTest, BirthDateModeUsesTheClinicalAge)
{
    WhoGrowthScreen s;
    QTest::mouseClick(s.findChild<SegmentSelector*>(QStringLiteral("who-age-mode"))->button(1), Qt::LeftButton);
    EXPECT_EQ(s.ageMode(), WhoGrowthScreen::AgeMode::birthDate);
    EXPECT_FALSE(field(&s, QStringLiteral("who-months"))->isVisibleTo(&s));
    auto* birth = s.findChild<QPushButton*>(QStringLiteral("who-birth-pick"));
    ASSERT_NE(birth, nullptr);
    EXPECT_EQ(birth->text(), QStringLiteral("Doğum tarihi seç"));
    EXPECT_EQ(s.findChild<QPushButton*>(QStringLiteral("who-measure-pick"))->text(),
              QStringLiteral("Ölçüm: 15.07.2024"));
    type(&s, QStringLiteral("who-height"), QStringLiteral("80"));
    pressEnter(&s, QStringLiteral("who-height"));
    EXPECT_EQ(shownError(&s), QStringLiteral("Doğum tarihini seçin."));

    s.setBirthDate(QDate(2023, 5, 3));
    EXPECT_EQ(birth->text(), QStringLiteral("Doğum: 03.05.2023"));
    // Setting a birth date clears the error by itself, without another submit.
    EXPECT_EQ(shownError(&s), QString());
    // 3 May 2023 plus one year and two months is 3 July 2024, and 12 days remain to 15 July. That
    // is 14 completed months, so the default hint below belongs to lying.
    EXPECT_EQ(growthShown(&s, QStringLiteral("who-age-line")), QStringLiteral("Yaş: 1 Yıl, 2 Ay, 12 Gün"));
    EXPECT_TRUE(option(s, QStringLiteral("who-lying"))->subtitle()->isVisibleTo(&s));
    pressEnter(&s, QStringLiteral("who-height"));
    ASSERT_TRUE(s.hasResult());
    EXPECT_EQ(growthShown(&s, QStringLiteral("who-result-footnote")), QStringLiteral("Kız · 1 yıl 2 ay 12 gün"));

    // Two days before the birth date. The old result and the age line must vanish at once, while
    // the error appears when Enter is pressed.
    s.setMeasurementDate(QDate(2023, 5, 1));
    EXPECT_FALSE(s.hasResult());
    EXPECT_EQ(growthShown(&s, QStringLiteral("who-age-line")), QStringLiteral("(none)"));
    pressEnter(&s, QStringLiteral("who-height"));
    EXPECT_EQ(shownError(&s), QStringLiteral("Doğum tarihi ölçüm tarihinden sonra olamaz."));

    s.setMeasurementDate(QDate(2024, 7, 15));
    // From 14 June 2005 to 15 July 2024 is 19 years, 1 month and 1 day, or 229 completed months,
    // so the same range message as for typed months is expected.
    s.setBirthDate(QDate(2005, 6, 14));
    pressEnter(&s, QStringLiteral("who-height"));
    EXPECT_EQ(shownError(&s), kAgeRange);
}

// Compares what each kind of change clears. A new sex invalidates the result but not an entry
// error, which holds for either sex; a change of age mode or date removes the error, and a new
// date removes the result too.
TEST_F(GrowthScreenTest, SexChangeDropsTheResultButKeepsAnErrorWhileADatePickDropsBoth)
{
    WhoGrowthScreen s;
    fill(s, QStringLiteral("12"), QStringLiteral("75"), QString());
    pressEnter(&s, QStringLiteral("who-height"));
    ASSERT_TRUE(s.hasResult());
    auto* sexes = s.findChild<SegmentSelector*>(QStringLiteral("who-sex"));
    QTest::mouseClick(sexes->button(1), Qt::LeftButton);
    EXPECT_EQ(s.sex(), WhoSex::boy);
    EXPECT_FALSE(s.hasResult());
    EXPECT_EQ(shownResult(&s), nullptr);

    // The height of 75 is still in its field, so the bad month text is what stops the submit.
    type(&s, QStringLiteral("who-months"), QStringLiteral("abc"));
    pressEnter(&s, QStringLiteral("who-height"));
    EXPECT_EQ(shownError(&s), kWholeMonths);
    QTest::mouseClick(sexes->button(0), Qt::LeftButton);
    EXPECT_EQ(shownError(&s), kWholeMonths);
    // A click on the selected segment changes nothing.
    QTest::mouseClick(sexes->button(0), Qt::LeftButton);
    EXPECT_EQ(s.sex(), WhoSex::girl);

    s.chooseAgeMode(WhoGrowthScreen::AgeMode::birthDate);
    EXPECT_EQ(shownError(&s), QString());
    pressEnter(&s, QStringLiteral("who-height"));
    EXPECT_EQ(shownError(&s), QStringLiteral("Doğum tarihini seçin."));
    s.setBirthDate(QDate(2023, 7, 15));
    EXPECT_EQ(shownError(&s), QString());
    pressEnter(&s, QStringLiteral("who-height"));
    ASSERT_TRUE(s.hasResult());
    // Both dates are valid here and the result still disappears, so a date change does not
    // recalculate; the user has to submit again.
    s.setMeasurementDate(QDate(2024, 7, 1));
    EXPECT_FALSE(s.hasResult());
}

// Opens the real dialogs and checks their titles, limits and starting dates, then that OK passes
// the date on and Cancel leaves the button text as it was.
TEST_F(GrowthScreenTest, DatePickersStartTwoYearsBackAndEndToday)
{
    WhoGrowthScreen s;
    s.show();
    s.chooseAgeMode(WhoGrowthScreen::AgeMode::birthDate);
    processEventsFor(20);
    QTest::mouseClick(s.findChild<QPushButton*>(QStringLiteral("who-birth-pick")), Qt::LeftButton);
    DatePickerDialog* birth = openDatePicker();
    ASSERT_NE(birth, nullptr);
    EXPECT_EQ(birth->windowTitle(), QStringLiteral("Doğum tarihi"));
    // With no birth date chosen yet, the calendar opens two years before today.
    EXPECT_EQ(birth->selectedDate(), QDate(2022, 7, 15));
    EXPECT_EQ(birth->calendar()->minimumDate(), QDate(1999, 1, 1));
    EXPECT_EQ(birth->calendar()->maximumDate(), QDate(2024, 7, 15));
    birth->calendar()->setSelectedDate(QDate(2023, 1, 20));
    QTest::mouseClick(birth->okButton(), Qt::LeftButton);
    // Waits for the age line because the chosen date may reach the screen only after the dialog
    // has closed. From 20 January 2023, one year and five months lead to 20 June 2024, and 25 days
    // to 15 July.
    EXPECT_TRUE(waitFor(
        [&] { return growthShown(&s, QStringLiteral("who-age-line")) == QStringLiteral("Yaş: 1 Yıl, 5 Ay, 25 Gün"); }));

    QTest::mouseClick(s.findChild<QPushButton*>(QStringLiteral("who-measure-pick")), Qt::LeftButton);
    DatePickerDialog* measurement = openDatePicker();
    ASSERT_NE(measurement, nullptr);
    EXPECT_EQ(measurement->windowTitle(), QStringLiteral("Ölçüm tarihi"));
    EXPECT_EQ(measurement->selectedDate(), QDate(2024, 7, 15));
    EXPECT_EQ(measurement->calendar()->maximumDate(), QDate(2024, 7, 15));
    QTest::mouseClick(measurement->cancelButton(), Qt::LeftButton);
    // Gives a late change time to arrive, so the unchanged text below means something.
    processEventsFor(20);
    EXPECT_EQ(s.findChild<QPushButton*>(QStringLiteral("who-measure-pick"))->text(),
              QStringLiteral("Ölçüm: 15.07.2024"));

    // A leap day two years back falls on 28 February.
    TrClock::setNow(QDateTime(QDate(2024, 2, 29), QTime(8, 0)));
    WhoGrowthScreen leap;
    leap.show();
    leap.chooseAgeMode(WhoGrowthScreen::AgeMode::birthDate);
    processEventsFor(20);
    QTest::mouseClick(leap.findChild<QPushButton*>(QStringLiteral("who-birth-pick")), Qt::LeftButton);
    DatePickerDialog* leapBirth = openDatePicker();
    ASSERT_NE(leapBirth, nullptr);
    EXPECT_EQ(leapBirth->selectedDate(), QDate(2022, 2, 28));
    QTest::mouseClick(leapBirth->cancelButton(), Qt::LeftButton);
    processEventsFor(20);
}

// The panel lays its cards side by side once it is 900 pixels wide and holds more than one card.
TEST_F(GrowthScreenTest, CardsStandInARowFrom900Pixels)
{
    WhoGrowthScreen s;
    s.resize(1000, 720);
    s.show();
    fill(s, QStringLiteral("36"), QStringLiteral("95"), QStringLiteral("14"));
    pressEnter(&s, QStringLiteral("who-weight"));
    ASSERT_TRUE(waitFor([&] { return s.resultPanel() != nullptr; }));
    WhoGrowthResultPanel* panel = s.resultPanel();
    ASSERT_NE(panel, nullptr);
    // Resizes the panel rather than the screen, because the limit is on the panel's own width; 899
    // and 900 are the two sides of it.
    panel->resize(899, panel->height());
    EXPECT_FALSE(panel->inRow());
    panel->resize(900, panel->height());
    EXPECT_TRUE(panel->inRow());
    ASSERT_EQ(panel->cards().size(), 3);
    // New positions take effect when the layout runs, hence the wait. The same comparisons follow
    // as separate expectations, which name the differing values if one fails.
    EXPECT_TRUE(waitFor([&] {
        const QList<QWidget*> c = panel->cards();
        return c[0]->y() == c[1]->y() && c[0]->width() == c[2]->width() && c[0]->x() < c[1]->x();
    }));
    const QList<QWidget*> cards = panel->cards();
    ASSERT_EQ(cards.size(), 3);
    EXPECT_EQ(cards[0]->y(), cards[1]->y());
    EXPECT_EQ(cards[0]->width(), cards[2]->width());
    EXPECT_LT(cards[0]->x(), cards[1]->x());

    WhoGrowthScreen single;
    single.resize(1000, 720);
    single.show();
    fill(single, QStringLiteral("36"), QStringLiteral("95"), QString());
    pressEnter(&single, QStringLiteral("who-weight"));
    ASSERT_TRUE(waitFor([&] { return single.resultPanel() != nullptr; }));
    // Well over 900 pixels, but a lone height card has nothing to share a row with.
    single.resultPanel()->resize(1200, 400);
    EXPECT_FALSE(single.resultPanel()->inRow());
}

// Calls the static formatting functions directly, so no screen is built.
TEST_F(GrowthScreenTest, NumberTextsAndBadges)
{
    // One decimal is shown, so values that would round to 0.0 or 100.0 become "< 0.1" and ">
    // 99.9". 0.1 itself is still printed as a number.
    EXPECT_EQ(WhoGrowthScreen::percentileText(0.04), QStringLiteral("< 0.1"));
    EXPECT_EQ(WhoGrowthScreen::percentileText(0.1), QStringLiteral("0.1"));
    EXPECT_EQ(WhoGrowthScreen::percentileText(99.95), QStringLiteral("> 99.9"));
    EXPECT_EQ(WhoGrowthScreen::percentileText(50), QStringLiteral("50.0"));
    EXPECT_EQ(WhoGrowthScreen::weightText(16.4), QStringLiteral("16.4 kg"));
    // Weights have at most two decimals and drop trailing zeros: 12 stays "12", while 9.255
    // becomes 9.26.
    EXPECT_EQ(WhoGrowthScreen::weightText(12), QStringLiteral("12 kg"));
    EXPECT_EQ(WhoGrowthScreen::weightText(9.255), QStringLiteral("9.26 kg"));
    EXPECT_EQ(WhoGrowthScreen::zText(1.25), QStringLiteral("+1.25 SD"));
    EXPECT_EQ(WhoGrowthScreen::zText(-0.5), QStringLiteral("-0.50 SD"));
    EXPECT_EQ(WhoGrowthScreen::zText(0), QStringLiteral("0.00 SD"));
    // Negative zero would otherwise be printed with a minus sign; zero carries no sign at all.
    EXPECT_EQ(WhoGrowthScreen::zText(-0.0), QStringLiteral("0.00 SD"));

    const WhoBadge above = WhoGrowthScreen::weightBadge(WfaCategory::aboveOne);
    EXPECT_EQ(above.colour, QColor(QRgb(0xFFFBC02D)));
    EXPECT_TRUE(above.darkText);
    EXPECT_EQ(above.icon, QStringLiteral("trending_up"));
    // The two upper weight categories share their note but not their text colour: the yellow of
    // aboveOne needs dark text.
    EXPECT_EQ(above.note, WhoGrowthScreen::weightBadge(WfaCategory::aboveTwo).note);
    EXPECT_FALSE(WhoGrowthScreen::weightBadge(WfaCategory::aboveTwo).darkText);
    EXPECT_EQ(WhoGrowthScreen::heightBadge(HeightCategory::veryTall).colour, QColor(QRgb(0xFF0D47A1)));
    EXPECT_FALSE(WhoGrowthScreen::heightBadge(HeightCategory::veryTall).note.isEmpty());
    EXPECT_TRUE(WhoGrowthScreen::heightBadge(HeightCategory::tall).note.isEmpty());
    // The BMI label depends on category and age group together, because the limits move:
    // overweight starts above +1 SD at 5-19 years, while obese under five starts above +3 SD.
    EXPECT_EQ(WhoGrowthScreen::bmiBadge(BmiCategory::thinness, BmiAgeGroup::under5).label,
              QStringLiteral("Zayıf — Wasted (< -2 SD)"));
    EXPECT_EQ(WhoGrowthScreen::bmiBadge(BmiCategory::overweight, BmiAgeGroup::from5to19).label,
              QStringLiteral("Fazla Kilolu (> +1 SD)"));
    EXPECT_EQ(WhoGrowthScreen::bmiBadge(BmiCategory::obese, BmiAgeGroup::under5).label,
              QStringLiteral("Obez (> +3 SD)"));
    EXPECT_TRUE(WhoGrowthScreen::bmiBadge(BmiCategory::possibleRisk, BmiAgeGroup::under5).darkText);
}

// Each block ends its screen before the appearance changes, so the next screen is built under the
// new theme and text scale.
TEST_F(GrowthScreenTest, LooksRightWideAndWithLargeText)
{
    {
        WhoGrowthScreen s;
        fill(s, QStringLiteral("24"), QStringLiteral("85"), QStringLiteral("12"));
        clickRadio(option(s, QStringLiteral("who-lying"))->radio());
        pressEnter(&s, QStringLiteral("who-weight"));
        lookAtFitting(&s, QSize(1000, 720), QStringLiteral("who_growth_wide"));
        EXPECT_TRUE(s.resultPanel()->inRow());
    }
    {
        applyAppearance(Brightness::dark, 1.0);
        WhoGrowthScreen s;
        // 70 months is past five years but below 120 months, so the older BMI criteria apply while
        // weight-for-age is still defined.
        fill(s, QStringLiteral("70"), QStringLiteral("130"), QStringLiteral("32"));
        pressEnter(&s, QStringLiteral("who-weight"));
        lookAtFitting(&s, QSize(1000, 720), QStringLiteral("who_growth_dark"));
    }
    applyAppearance(Brightness::light, 1.3);
    WhoGrowthScreen s;
    s.chooseAgeMode(WhoGrowthScreen::AgeMode::birthDate);
    s.setBirthDate(QDate(2014, 1, 10));
    // The age comes from the birth date in this mode, so the months text stays empty. 10 January
    // 2014 gives 10 years and 6 months, past the end of weight-for-age.
    fill(s, QString(), QStringLiteral("140"), QStringLiteral("33"));
    pressEnter(&s, QStringLiteral("who-weight"));
    lookAtFitting(&s, QSize(380, 720), QStringLiteral("who_growth_narrow_13"));
    EXPECT_FALSE(s.resultPanel()->inRow());
}
