/*
 * Drives the enteral feeding calculator screen as a user would: helpers find fields and buttons by
 * their object keys, type, click and pick dates. The asynchronous calculation is then run to its
 * end and the screen is read back. Results are checked both as data (childResult, adultResult,
 * plan, error) and as the texts, colours and number of the cards drawn. A fixed clock makes ages
 * in days repeatable, and the WHO tables are a shared resource that some tests load or replace
 * before a screen uses them. Expected texts are spelled out in full, so a change of wording,
 * rounding or unit on the screen shows up here.
 */
#include "calculators/ui/enteral_beslenme_screen.h"

#include "calculators/ui/calc_screen_parts.h"
#include "calculators/who_growth.h"
#include "calculators/who_lms.h"
#include "core/asset_store.h"
#include "core/calc_number.h"
#include "core/tr_date.h"
#include "notes/ui/related_notes_button.h"
#include "ui/screen_test_support.h"
#include "widgets/date_picker_dialog.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>

using namespace rudo;
using namespace rudo::test;

namespace {

using Screen = EnteralBeslenmeScreen;

// Birth dates are counted back from this day, so the day counts in the age cases hold only while
// the clock is fixed to it.
const QDate kToday(2026, 10, 6);
// Pass and fail colours are compared exactly, as a badge's background and as the accent of the
// criterion cards.
const QColor kPass(0x38, 0x8E, 0x3C);
const QColor kFail(0xE6, 0x4A, 0x19);

// Fixes the clock for tests that build a screen. The tests of static functions need no clock and
// use plain TEST.
class EnteralScreenTest : public ScreenTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first and the clock is set last, so nothing the base arranges can
        // replace the fixed time. Screens must be created after this point because they take their
        // measurement date from the clock.
        ScreenTest::SetUp();
        TrClock::setNow(QDateTime(kToday, QTime(10, 30)));
    }
};

// Looks a button up by object name. A missing key is reported with its name, which tells a renamed
// key apart from wrong behaviour.
QAbstractButton* button(QWidget* s, const QString& key)
{
    auto* b = s->findChild<QAbstractButton*>(key);
    EXPECT_NE(b, nullptr) << key.toStdString();
    return b;
}

void click(QWidget* s, const QString& key) { button(s, key)->click(); }

// calculate() returns a task rather than a finished result. Results, errors and cards may be read
// only after runTask has driven it to the end.
void calc(Screen& s) { runTask(s.calculate()); }

// Fills fields by key (an empty text clears the field).
using Values = std::vector<std::pair<const char*, QString>>;

// Sets the text directly, without key presses. Keys are plain ASCII names, so fromLatin1 is enough
// for them, while the values are QString and may hold any text.
void fill(Screen& s, const Values& values)
{
    for (const auto& [key, text] : values)
        field(&s, QString::fromLatin1(key))->setText(text);
}

// Switches to adult mode and fills a patient who triggers nothing special: 70 kg at 1.75 m gives
// 70 / 3.0625 = 22.9 kg/m², neither low nor obese. A test can then change one field and see the
// effect of that field alone. The sex stays at the screen's default, female.
void adultPatient(Screen& s, const QString& age = QStringLiteral("40"), const QString& height = QStringLiteral("175"),
                  const QString& weight = QStringLiteral("70"))
{
    click(&s, QStringLiteral("mod-yetiskin"));
    fill(s, {{"yas", age}, {"boy", height}, {"kilo", weight}});
}

// Content and count default to empty, which clears those two fields. The coverage field is left
// alone, so it keeps its starting 100 unless a test changes it.
void setProduct(Screen& s, const QString& need, const QString& energy, const QString& content = {},
                const QString& count = {})
{
    fill(s, {{"enerji-ihtiyaci", need}, {"urun-enerji", energy}, {"ambalaj", content}, {"ambalaj-adedi", count}});
}

// Opens a date picker and waits until it is really on screen. Returns null when none appears in
// time, which callers check before using it.
DatePickerDialog* openPicker(Screen& s, const QString& key)
{
    click(&s, key);
    DatePickerDialog* dialog = nullptr;
    waitFor([&] {
        // Only a visible dialog counts, so one that was closed earlier but is still a child of the
        // screen is not mistaken for the new one.
        for (DatePickerDialog* d : s.findChildren<DatePickerDialog*>())
            if (d->isVisible())
                dialog = d;
        return dialog != nullptr;
    });
    return dialog;
}

// Picks a date through the real dialog and returns once the button shows it. A failed ASSERT here
// leaves only this helper; the calling test goes on and reports its own failures as well.
void pick(Screen& s, const QString& key, const QDate& date)
{
    DatePickerDialog* dialog = openPicker(s, key);
    ASSERT_NE(dialog, nullptr);
    dialog->calendar()->setSelectedDate(date);
    // The guard is taken before OK is pressed, because the dialog may be deleted while it closes.
    // The wait below then sees either null or a hidden dialog and never touches a dangling
    // pointer.
    QPointer<DatePickerDialog> shown(dialog);
    dialog->okButton()->click();
    // The screen takes the date once the dialog's result has come back.
    const QString label = date.toString(QStringLiteral("dd.MM.yyyy"));
    // Both conditions are needed: the dialog must be gone, so that the next openPicker finds only
    // its own, and the button must carry the new date. Only the end of the text is compared
    // because the prefix differs between birth and measurement.
    ASSERT_TRUE(waitFor([&] { return (!shown || !shown->isVisible()) && button(&s, key)->text().endsWith(label); }))
        << button(&s, key)->text().toStdString();
}

// A child born `days` calendar days before today, measured now.
void childOfDays(Screen& s, int days, const QString& height, const QString& weight)
{
    // The age comes from the measurement date, which starts as today, so a test that moves the
    // measurement gets a different age than `days`.
    pick(s, QStringLiteral("dogum-tarihi"), kToday.addDays(-days));
    fill(s, {{"boy", height}, {"kilo", weight}});
}

CalcResultCard* card(QWidget* s, const char* key) { return s->findChild<CalcResultCard*>(QString::fromLatin1(key)); }

// Collects the visible texts of a card in order. A missing card gives a marker text instead of a
// null access, so the comparison fails with a readable message.
QStringList cardTexts(QWidget* s, const char* key)
{
    CalcResultCard* c = card(s, key);
    return c ? visibleTexts(c) : QStringList{QStringLiteral("(no card)")};
}

CalcColorBox* badgeOf(QWidget* s, const char* key) { return s->findChild<CalcColorBox*>(QString::fromLatin1(key)); }

QString badgeText(QWidget* s, const char* key)
{
    CalcColorBox* b = badgeOf(s, key);
    return b ? b->text() : QStringLiteral("(no badge)");
}

// Reads a chip or note whatever widget it is built from: a button or label gives its text,
// anything else its visible texts joined by a bar. A missing widget and a hidden one both give
// "(none)", so tests do not depend on how the screen removes it.
QString chipText(QWidget* s, const char* key)
{
    // Pending layout and redraw work must finish first, otherwise a chip that is about to change
    // would be read in its old state.
    settle();
    auto* w = s->findChild<QWidget*>(QString::fromLatin1(key));
    // isVisibleTo asks whether the widget would show if the screen were shown. That also works in
    // tests that never call show(), where isVisible() would be false for everything.
    if (!w || !w->isVisibleTo(s))
        return QStringLiteral("(none)");
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    const QStringList texts = visibleTexts(w);
    return texts.join(QLatin1Char('|'));
}

// Shows the screen like lookAt and checks that the column fits the window:
// nothing runs out to the right of the scroll area.
void lookAtWhole(Screen& s, QSize size, const QString& name)
{
    lookAt(&s, size, name);
    auto* area = s.findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    // The content may be as wide as the viewport but not wider; a wider one would be cut off or
    // need sideways scrolling.
    EXPECT_LE(area->widget()->width(), area->viewport()->width()) << name.toStdString();
}

// Counts cards visible within the screen, after pending redraws. One card stands for the criterion
// and a second for the product plan, so 0, 1 and 2 mean error or nothing calculated, criterion
// alone, and both.
int cardCount(QWidget* s)
{
    settle();
    int n = 0;
    for (CalcResultCard* c : s->findChildren<CalcResultCard*>())
        n += c->isVisibleTo(s) ? 1 : 0;
    return n;
}

// The warning expected in place of the adjusted-weight note when the height cannot be used: the
// target then rests on the actual weight and comes out high for an obese patient.
const QString kScreenNoHeight = QStringLiteral(
    "Boy girilmedi: hedef gerçek ağırlıkla hesaplandı. Obez hastada bu değer YÜKSEK çıkar.");

} // namespace

// Pins the two number formats used in the card texts. Halves round away from zero, so 2.5 gives
// "3" and 2.25 gives "2.3". A zero decimal is dropped, so 30.0 gives "30" and 0.04 gives "0". A
// negative value that rounds to zero loses its sign: -0.4 gives "0" as a whole number but "-0.4"
// with one decimal.
TEST(EnteralNumbers, WholeAndOneDecimalTexts)
{
    const struct {
        double x;
        const char* whole;
        const char* oneDecimal;
    } cases[] = {{1598.75, "1599", "1598.8"}, {30.0, "30", "30"},       {31.6667, "32", "31.7"}, {0.5, "1", "0.5"},
                 {100, "100", "100"},         {2.5, "3", "2.5"},        {0.04, "0", "0"},        {-0.4, "0", "-0.4"},
                 {2.25, "2", "2.3"},          {45000, "45000", "45000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(Screen::n(c.x), QString::fromLatin1(c.whole));
        EXPECT_EQ(Screen::n1(c.x), QString::fromLatin1(c.oneDecimal));
    }
}

// The order of the list matters: the regulation and the growth standards come first, then six
// works at indexes 2 to 7. The adult source label is expected to show those same six.
TEST(EnteralSources, RegulationStandardsAndSixEspenWorks)
{
    const QStringList sources = Screen::sources();
    // An ASSERT, because the fixed indexes below would run past the end of a shorter list.
    ASSERT_EQ(sources.size(), 8);
    EXPECT_EQ(sources[0], QStringLiteral("SUT 4.2.8.A (enteral beslenme ürünleri)"));
    EXPECT_EQ(sources[1], QStringLiteral("DSÖ büyüme standartları"));
    EXPECT_TRUE(sources[2].contains(QStringLiteral("ESPEN guideline on hospital nutrition. Clin Nutr "
                                                   "2021;40:5684-5709 — Öneri 15 (standart diyet 25 kcal/kg")));
    EXPECT_TRUE(sources[7].startsWith(QStringLiteral("YOĞUN BAKIM (bu hesapta UYGULANMAZ): Singer P")));
    for (int i = 2; i < 8; ++i)
        EXPECT_TRUE(sources[i].endsWith(QStringLiteral("Erişim: 2026-10-04."))) << i;
    EXPECT_EQ(Screen::title(), QStringLiteral("Enteral Beslenme - Tıbbi Mama Kalori Hesaplama"));
}

// Checks the state before any input, then the fields swapped by the change to adult mode. Age,
// exemption box and ESPEN sources are hidden for a child, and the birth date button is hidden for
// an adult.
TEST_F(EnteralScreenTest, OpensInChildModeWithItsDefaults)
{
    Screen s;
    s.show();
    EXPECT_EQ(s.mode(), Screen::Mode::child);
    EXPECT_FALSE(s.male());
    EXPECT_EQ(s.productForm(), ProductForm::liquid);
    EXPECT_EQ(s.measurementDate(), QDateTime(kToday, QTime(10, 30)));
    EXPECT_TRUE(button(&s, QStringLiteral("mod-cocuk"))->isChecked());
    EXPECT_TRUE(button(&s, QStringLiteral("cinsiyet-kadin"))->isChecked());
    EXPECT_TRUE(button(&s, QStringLiteral("form-sivi"))->isChecked());
    EXPECT_EQ(button(&s, QStringLiteral("dogum-tarihi"))->text(), QStringLiteral("Doğum tarihi seç"));
    EXPECT_EQ(button(&s, QStringLiteral("olcum-tarihi"))->text(), QStringLiteral("Ölçüm: 06.10.2026"));
    EXPECT_EQ(field(&s, QStringLiteral("karsilama"))->text(), QStringLiteral("100"));
    EXPECT_FALSE(field(&s, QStringLiteral("yas"))->isVisibleTo(&s));
    EXPECT_FALSE(s.findChild<QCheckBox*>(QStringLiteral("muaf-hasta"))->isVisibleTo(&s));
    EXPECT_FALSE(s.findChild<QLabel*>(QStringLiteral("espen-kaynaklar"))->isVisibleTo(&s));
    EXPECT_EQ(s.findChild<QLabel*>(QStringLiteral("enerji-aciklama"))->text(),
              QStringLiteral("Çocuklarda enerji ihtiyacını hekim belirler; raporda yazan değeri girin."));
    // The related notes button does not exist until a calculation succeeds; it is absent again
    // after an error.
    EXPECT_EQ(s.findChild<RelatedNotesButton*>(), nullptr);

    click(&s, QStringLiteral("mod-yetiskin"));
    EXPECT_EQ(s.mode(), Screen::Mode::adult);
    EXPECT_TRUE(field(&s, QStringLiteral("yas"))->isVisibleTo(&s));
    EXPECT_FALSE(button(&s, QStringLiteral("dogum-tarihi"))->isVisibleTo(&s));
    EXPECT_EQ(s.findChild<QLabel*>(QStringLiteral("enerji-aciklama"))->text(),
              QStringLiteral("Raporda yazan değeri girin."));
    auto* espen = s.findChild<QLabel*>(QStringLiteral("espen-kaynaklar"));
    ASSERT_TRUE(espen->isVisibleTo(&s));
    const QStringList lines = espen->text().split(QLatin1Char('\n'));
    // One heading line and the six works, each as a bullet.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], QStringLiteral("Yetişkin enerji/protein hedefi kaynakları (ESPEN):"));
    EXPECT_EQ(lines[1],
              QStringLiteral("• ESPEN guideline on hospital nutrition. Clin Nutr 2021;40:5684-5709 — Öneri "
                             "15 (standart diyet 25 kcal/kg, hastane diyeti 30 kcal/kg gerçek ağırlık/gün; "
                             "protein en az 1,2 g/kg) ve böl. 3.12 (obezde düzeltilmiş ağırlık = ideal + 0,33 "
                             "× fazla; ideal = VKİ 25 ağırlığı). Erişim: 2026-10-04."));
    EXPECT_TRUE(lines[6].startsWith(QStringLiteral("• YOĞUN BAKIM (bu hesapta UYGULANMAZ): ESPEN practical and "
                                                   "partially revised guideline")));
    EXPECT_EQ(s.findChild<QLabel*>(QStringLiteral("enteral-kaynak"))->text(),
              QStringLiteral("Kaynak: SUT 4.2.8.A (enteral beslenme ürünleri) ve DSÖ büyüme standartları. Hesap "
                             "sonuçları ön değerlendirmedir; rapor, ürün ve ödeme koşulları için güncel SUT metni ve "
                             "hekim raporu esastır."));
}

// Walks the age limits by day count. At 1826 days, five calendar years here, weight-for-age still
// applies and from 1827 days BMI-for-age takes over. A child of 6574 days is still accepted and
// 6575 is refused as adult, in line with 18 × 365.25 = 6574.5. A newborn of 0 days is valid.
TEST_F(EnteralScreenTest, ChildBasisByAgeInDaysAndTheAdultLimit)
{
    // The first calculation of a child of five or more loads the WHO tables itself.
    const struct {
        int days;
        const char* height;
        const char* weight;
        bool male;
        ChildBasis basis;
    } cases[] = {{1827, "110", "14.5", false, ChildBasis::bmiForAge},
                 {1826, "110", "14.5", true, ChildBasis::weightForAge},
                 {6574, "165", "50", true, ChildBasis::bmiForAge},
                 {0, "50", "3.3", false, ChildBasis::weightForAge}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days);
        Screen s;
        s.show();
        if (c.male)
            click(&s, QStringLiteral("cinsiyet-erkek"));
        childOfDays(s, c.days, QString::fromLatin1(c.height), QString::fromLatin1(c.weight));
        calc(s);
        ASSERT_FALSE(s.error()) << s.error()->toStdString();
        ASSERT_TRUE(s.childResult());
        EXPECT_FALSE(s.adultResult());
        EXPECT_FALSE(s.plan());
        // The expected criterion is worked out from the same texts through the same number parser,
        // so the z-scores can be compared for exact equality. It runs after calc, when the
        // calculation has already loaded the tables it needs.
        const ChildCriterion want = childSutCriterion(c.male ? WhoSex::boy : WhoSex::girl, c.days,
                                                      parseCalcNumber(QString::fromLatin1(c.height)).value(),
                                                      parseCalcNumber(QString::fromLatin1(c.weight)).value());
        EXPECT_EQ(s.childResult()->basis, c.basis);
        EXPECT_EQ(s.childResult()->zScore, want.zScore);
        const bool wfa = c.basis == ChildBasis::weightForAge;
        QString percentile = QStringLiteral("Yüzdelik dilim: %") + fixedDecimals(want.percentile, 1);
        // The BMI is added, and the optional read, only for the BMI basis. Under five the card
        // shows the percentile alone.
        if (!wfa)
            percentile += QStringLiteral("  ·  VKİ: ") + fixedDecimals(*want.bmi, 1) + QStringLiteral(" kg/m²");
        const QStringList expected{
            QStringLiteral("SUT malnütrisyon ölçütü (çocuk)"),
            wfa ? QStringLiteral("Yaşa göre ağırlık (5 yaş altı)") : QStringLiteral("Yaşa göre VKİ (5 yaş ve üstü)"),
            fixedDecimals(want.zScore, 2) + QStringLiteral(" SD"),
            percentile,
            want.meets ? QStringLiteral("Ölçüt sağlanıyor (< -2 SD)") : QStringLiteral("Ölçüt sağlanmıyor (≥ -2 SD)"),
            wfa ? QStringLiteral("Bu yaş/cinsiyette DSÖ medyan ağırlığı ") + fixedDecimals(want.median, 1)
                      + QStringLiteral(" kg, -2 SD ağırlığı ") + fixedDecimals(want.cutoff, 1) + QStringLiteral(" kg.")
                : QStringLiteral("Bu yaş/cinsiyette DSÖ medyan VKİ ") + fixedDecimals(want.median, 1)
                      + QStringLiteral(", -2 SD VKİ ") + fixedDecimals(want.cutoff, 1) + QStringLiteral(" kg/m²."),
            QStringLiteral(
                "Raporda beslenme ürününün adı, günlük kalori ihtiyacı, ağırlık, boy ve SD/VKİ değerleri ile "
                "günlük kullanım miktarı belirtilmeli; en fazla 30 günlük doz reçete edilmelidir (SUT "
                "4.2.8.A).")};
        EXPECT_EQ(cardTexts(&s, "cocuk-karti"), expected);
        // Without product data there is no plan, so the criterion card stands alone.
        EXPECT_EQ(cardCount(&s), 1);
        ASSERT_NE(s.findChild<RelatedNotesButton*>(), nullptr);
        EXPECT_EQ(s.findChild<RelatedNotesButton*>()->query(), QStringLiteral("enteral beslenme"));
    }

    Screen adult;
    adult.show();
    childOfDays(adult, 6575, QStringLiteral("170"), QStringLiteral("60"));
    // Valid product data is filled in on purpose: the age error must hold back the plan too, not
    // just the child criterion.
    setProduct(adult, QStringLiteral("1500"), QStringLiteral("100"));
    calc(adult);
    EXPECT_EQ(shownError(&adult), QStringLiteral("18 yaş ve üstü için yetişkin ölçütü kullanılır."));
    EXPECT_EQ(cardCount(&adult), 0);
    EXPECT_EQ(adult.findChild<RelatedNotesButton*>(), nullptr);
}

TEST_F(EnteralScreenTest, ChildCriterionMetStrictlyBelowMinusTwo)
{
    // The LMS values are read here directly, before any screen has calculated, so the tables must
    // be loaded by hand first.
    runTask(WhoLms::load());
    const int days = 365;
    // The weight table is asked by age in months, hence the division, while the BMI table on the
    // next line takes the age in days.
    const Lms wfa = whoWfaLms(WhoSex::girl, days / kDaysPerMonth);
    const Lms bmi = whoBmiLms(WhoSex::girl, 3000);
    // The BMI rows turn a BMI into a weight for the 130 cm typed below: weight = BMI × 1.3 × 1.3.
    // Mixing up this factor and the typed height would move the z-score off the limit.
    const struct {
        int days;
        double weight;
        const char* z;
        bool meets;
    } cases[] = {{days, lmsValueAtZ(wfa, -2.0), "-2.00 SD", false},
                 {days, lmsValueAtZ(wfa, -2.01), "-2.01 SD", true},
                 {3000, lmsValueAtZ(bmi, -2.0) * 1.3 * 1.3, "-2.00 SD", false},
                 {3000, lmsValueAtZ(bmi, -2.01) * 1.3 * 1.3, "-2.01 SD", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.z);
        Screen s;
        s.show();
        // The text must carry the weight finely enough. Rounded down even slightly, the value
        // meant for -2.00 would fall below the limit and wrongly meet the criterion.
        childOfDays(s, c.days, QStringLiteral("130"), shortestDecimal(c.weight));
        calc(s);
        ASSERT_TRUE(s.childResult());
        EXPECT_TRUE(cardTexts(&s, "cocuk-karti").contains(QString::fromLatin1(c.z)));
        EXPECT_EQ(badgeText(&s, "cocuk-rozet"), c.meets ? QStringLiteral("Ölçüt sağlanıyor (< -2 SD)")
                                                        : QStringLiteral("Ölçüt sağlanmıyor (≥ -2 SD)"));
        EXPECT_EQ(badgeOf(&s, "cocuk-rozet")->look().background, c.meets ? kPass : kFail);
        EXPECT_EQ(card(&s, "cocuk-karti")->accent(), c.meets ? kPass : kFail);
        // The criterion card is drawn with a thicker border than the plan card, whose border is
        // checked to be 1.
        EXPECT_GT(card(&s, "cocuk-karti")->borderWidth(), 1.5);
    }
}

// Follows the two dates through one long session: missing, in the wrong order, equal, cancelled
// and changed. Each step builds on the dates left by the one before, so the order of the blocks
// matters.
TEST_F(EnteralScreenTest, ChildDatesAreCheckedAndPickedByTheRule)
{
    Screen s;
    s.show();
    fill(s, {{"boy", QStringLiteral("80")}, {"kilo", QStringLiteral("10")}});
    calc(s);
    EXPECT_EQ(shownError(&s), QStringLiteral("Doğum tarihini seçin."));

    DatePickerDialog* birth = openPicker(s, QStringLiteral("dogum-tarihi"));
    ASSERT_NE(birth, nullptr);
    EXPECT_EQ(birth->windowTitle(), QStringLiteral("Doğum tarihi"));
    // With no birth date chosen the picker opens two years before today; its range ends today, so
    // a future birth cannot be picked.
    EXPECT_EQ(birth->calendar()->selectedDate(), QDate(2024, 10, 6));
    EXPECT_EQ(birth->calendar()->minimumDate(), QDate(2007, 1, 1));
    EXPECT_EQ(birth->calendar()->maximumDate(), kToday);
    birth->calendar()->setSelectedDate(QDate(2025, 3, 5));
    birth->okButton()->click();
    EXPECT_TRUE(waitFor(
        [&] { return button(&s, QStringLiteral("dogum-tarihi"))->text() == QStringLiteral("Doğum: 05.03.2025"); }));

    // The measurement moved before the birth.
    pick(s, QStringLiteral("olcum-tarihi"), QDate(2025, 1, 10));
    EXPECT_EQ(button(&s, QStringLiteral("olcum-tarihi"))->text(), QStringLiteral("Ölçüm: 10.01.2025"));
    calc(s);
    EXPECT_EQ(shownError(&s), QStringLiteral("Doğum tarihi ölçüm tarihinden sonra olamaz."));

    // Born on the measurement day: 0 days, weight-for-age.
    pick(s, QStringLiteral("dogum-tarihi"), QDate(2025, 1, 10));
    fill(s, {{"boy", QStringLiteral("50")}, {"kilo", QStringLiteral("3.2")}});
    calc(s);
    ASSERT_TRUE(s.childResult());
    EXPECT_EQ(s.childResult()->basis, ChildBasis::weightForAge);
    EXPECT_EQ(s.childResult()->zScore, computeWeightForAge(WhoSex::girl, 0, 3.2).zScore);

    // The pickers open on the chosen dates; a cancel keeps dates and results.
    DatePickerDialog* again = openPicker(s, QStringLiteral("dogum-tarihi"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->calendar()->selectedDate(), QDate(2025, 1, 10));
    again->cancelButton()->click();
    // Gives the cancelled dialog time to close and hand back its result before the next picker is
    // opened.
    processEventsFor(5);
    DatePickerDialog* measured = openPicker(s, QStringLiteral("olcum-tarihi"));
    ASSERT_NE(measured, nullptr);
    EXPECT_EQ(measured->windowTitle(), QStringLiteral("Ölçüm tarihi"));
    EXPECT_EQ(measured->calendar()->selectedDate(), QDate(2025, 1, 10));
    measured->cancelButton()->click();
    processEventsFor(5);
    EXPECT_TRUE(s.childResult());
    // The birth date is kept as midnight of the chosen day, without a time of day.
    EXPECT_EQ(s.birthDate(), QDateTime(QDate(2025, 1, 10), QTime(0, 0)));

    // A chosen date, a change of sex or of mode clears the results.
    pick(s, QStringLiteral("olcum-tarihi"), QDate(2025, 2, 10));
    EXPECT_FALSE(s.childResult());
    calc(s);
    ASSERT_TRUE(s.childResult());
    click(&s, QStringLiteral("cinsiyet-kadin")); // already chosen: nothing changes
    EXPECT_TRUE(s.childResult());
    click(&s, QStringLiteral("cinsiyet-erkek"));
    EXPECT_TRUE(s.male());
    EXPECT_FALSE(s.childResult());
    EXPECT_EQ(cardCount(&s), 0);
}

// A single unreadable table fails the whole calculation, including the plan, and the message names
// the file. The second press shows that the failure is not remembered: the tables are loaded again
// and the old error disappears.
TEST_F(EnteralScreenTest, AMissingWhoTableIsShownAndTheNextPressRetries)
{
    // Only one path fails and the others are read normally, so the message must come from this
    // table. The reader belongs to WhoLms, not to the screen, so it has to be set before the
    // calculation that loads the tables.
    WhoLms::setReader([](const QString& path) -> std::optional<QByteArray> {
        if (path == QStringLiteral("assets/who/wfh_girls.bin"))
            return std::nullopt;
        return AssetStore::read(path);
    });
    Screen s;
    s.show();
    childOfDays(s, 400, QStringLiteral("75"), QStringLiteral("9"));
    setProduct(s, QStringLiteral("800"), QStringLiteral("100"));
    calc(s);
    EXPECT_EQ(shownError(&s),
              QStringLiteral("DSÖ büyüme tabloları yüklenemedi: Tablo dosyası okunamadı: assets/who/wfh_girls.bin"));
    EXPECT_EQ(cardCount(&s), 0);
    EXPECT_FALSE(s.childResult());
    EXPECT_FALSE(s.plan());

    // An empty reader puts the normal way of reading back; the same screen and inputs are then
    // used again.
    WhoLms::setReader({});
    calc(s);
    EXPECT_EQ(shownError(&s), QString());
    EXPECT_TRUE(s.childResult());
    EXPECT_TRUE(s.plan());
    EXPECT_EQ(cardCount(&s), 2);
}

// Runs limits and their neighbours through a fresh adult each time. Height 30 to 250 and loss 0 to
// 100 include both ends; weight and coverage exclude 0 but include 400 and 100. Age must be a
// whole number from 18 to 120. When height 20 and age 17 are both wrong, the height is reported,
// since it is checked first.
TEST_F(EnteralScreenTest, InputsAreCheckedInScreenOrder)
{
    const QString height = QStringLiteral("Boy 30-250 cm arasında olmalıdır.");
    const QString weight = QStringLiteral("Ağırlık 0-400 kg arasında olmalıdır.");
    const QString age = QStringLiteral("Yetişkin yaşı 18-120 arasında olmalıdır.");
    const QString loss = QStringLiteral("Kilo kaybı yüzdesi 0-100 arasında olmalıdır.");
    const QString need = QStringLiteral(
        "Günlük enerji ihtiyacı 0-10000 kcal arasında olmalıdır (raporda yazan değer).");
    const QString liquid = QStringLiteral("Ürünün enerji değeri (kcal/100 mL) girilmelidir.");
    const QString coverage = QStringLiteral("Karşılama yüzdesi 0-100 arasında olmalıdır.");
    const QString content = QStringLiteral("Ambalaj içeriği 0'dan büyük olmalıdır.");
    const QString count = QStringLiteral("Reçetedeki ambalaj adedi pozitif bir tam sayı olmalıdır.");
    const QString countWithout = QStringLiteral("Reçete kontrolü için ambalaj içeriğini de girin.");
    // Each row changes only the named fields of the standard adult. A plan is expected only when
    // both energy fields are filled; one without the other is an error about the missing one. A
    // coverage of "0,5" is accepted, so a comma works as decimal sign, and blanks around " 18 "
    // are ignored.
    const struct {
        Values values;
        QString error; // empty: accepted
        bool plan;
    } cases[] = {
        {{{"boy", QStringLiteral("29.9")}}, height, false},
        {{{"boy", QStringLiteral("250,1")}}, height, false},
        {{{"boy", QString()}}, height, false},
        {{{"boy", QStringLiteral("30")}}, {}, false},
        {{{"boy", QStringLiteral("250")}}, {}, false},
        {{{"kilo", QStringLiteral("0")}}, weight, false},
        {{{"kilo", QStringLiteral("400.1")}}, weight, false},
        {{{"kilo", QStringLiteral("400")}}, {}, false},
        {{{"boy", QStringLiteral("20")}, {"yas", QStringLiteral("17")}}, height, false},
        {{{"yas", QStringLiteral("17")}}, age, false},
        {{{"yas", QStringLiteral("18.5")}}, age, false},
        {{{"yas", QStringLiteral("121")}}, age, false},
        {{{"yas", QString()}}, age, false},
        {{{"yas", QStringLiteral("120")}}, {}, false},
        {{{"yas", QStringLiteral(" 18 ")}}, {}, false},
        {{{"kilo-kaybi", QStringLiteral("-1")}}, loss, false},
        {{{"kilo-kaybi", QStringLiteral("100.5")}}, loss, false},
        {{{"kilo-kaybi", QStringLiteral("yok")}}, loss, false},
        {{{"kilo-kaybi", QStringLiteral("0")}}, {}, false},
        {{{"kilo-kaybi", QStringLiteral("100")}}, {}, false},
        // Both energy fields empty: the criterion alone, even without a coverage.
        {{{"karsilama", QString()}}, {}, false},
        {{{"enerji-ihtiyaci", QStringLiteral("1500")}}, liquid, false},
        {{{"urun-enerji", QStringLiteral("100")}}, need, false},
        {{{"enerji-ihtiyaci", QStringLiteral("10000.5")}, {"urun-enerji", QStringLiteral("100")}}, need, false},
        {{{"enerji-ihtiyaci", QStringLiteral("1500")}, {"urun-enerji", QStringLiteral("1000.1")}}, liquid, false},
        {{{"enerji-ihtiyaci", QStringLiteral("10000")}, {"urun-enerji", QStringLiteral("1000")}}, {}, true},
        {{{"enerji-ihtiyaci", QStringLiteral("1500")},
          {"urun-enerji", QStringLiteral("100")},
          {"karsilama", QStringLiteral("0")}},
         coverage,
         false},
        {{{"enerji-ihtiyaci", QStringLiteral("1500")},
          {"urun-enerji", QStringLiteral("100")},
          {"karsilama", QStringLiteral("100.01")}},
         coverage,
         false},
        {{{"enerji-ihtiyaci", QStringLiteral("1500")},
          {"urun-enerji", QStringLiteral("100")},
          {"karsilama", QString()}},
         coverage,
         false},
        {{{"enerji-ihtiyaci", QStringLiteral("1500")},
          {"urun-enerji", QStringLiteral("100")},
          {"karsilama", QStringLiteral("0,5")}},
         {},
         true},
        {{{"enerji-ihtiyaci", QStringLiteral("1500")},
          {"urun-enerji", QStringLiteral("100")},
          {"ambalaj", QStringLiteral("0")}},
         content,
         false},
        {{{"enerji-ihtiyaci", QStringLiteral("1500")},
          {"urun-enerji", QStringLiteral("100")},
          {"ambalaj", QStringLiteral("500")},
          {"ambalaj-adedi", QStringLiteral("0")}},
         count,
         false},
        {{{"enerji-ihtiyaci", QStringLiteral("1500")},
          {"urun-enerji", QStringLiteral("100")},
          {"ambalaj", QStringLiteral("500")},
          {"ambalaj-adedi", QStringLiteral("2.5")}},
         count,
         false},
        {{{"enerji-ihtiyaci", QStringLiteral("1500")},
          {"urun-enerji", QStringLiteral("100")},
          {"ambalaj-adedi", QStringLiteral("90")}},
         countWithout,
         false},
    };
    for (const auto& c : cases) {
        QStringList trace;
        for (const auto& [key, text] : c.values)
            trace << QString::fromLatin1(key) + QLatin1Char('=') + text;
        SCOPED_TRACE(trace.join(QLatin1Char(' ')).toStdString());
        Screen s;
        adultPatient(s);
        fill(s, c.values);
        // A shown result is replaced by the error, never shown with it.
        calc(s);
        EXPECT_EQ(shownError(&s), c.error);
        EXPECT_EQ(s.error().value_or(QString()), c.error);
        EXPECT_EQ(bool(s.adultResult()), c.error.isEmpty());
        EXPECT_EQ(bool(s.plan()), c.plan);
        // An error leaves no card at all; otherwise there is the criterion card, plus the plan
        // card when a plan was made.
        EXPECT_EQ(cardCount(&s), c.error.isEmpty() ? (c.plan ? 2 : 1) : 0);
        // Checking must not rewrite what was typed: even the blanks in " 18 " stay in the field.
        for (const auto& [key, text] : c.values)
            EXPECT_EQ(field(&s, QString::fromLatin1(key))->text(), text);
    }

    // A failed check clears an earlier result.
    Screen s;
    adultPatient(s);
    setProduct(s, QStringLiteral("1500"), QStringLiteral("100"));
    calc(s);
    // Both cards must exist before the bad weight is entered, otherwise finding none afterwards
    // would prove nothing.
    ASSERT_EQ(cardCount(&s), 2);
    fill(s, {{"kilo", QStringLiteral("401")}});
    calc(s);
    EXPECT_EQ(shownError(&s), weight);
    EXPECT_EQ(cardCount(&s), 0);
    EXPECT_EQ(s.findChild<RelatedNotesButton*>(), nullptr);

    // A powder names its own unit.
    click(&s, QStringLiteral("form-toz"));
    // The weight is put right first, because its error would come before the product's. The energy
    // need of 1500 is still filled in, so the emptied product energy is now the thing missing.
    fill(s, {{"kilo", QStringLiteral("70")}, {"urun-enerji", QString()}});
    calc(s);
    EXPECT_EQ(shownError(&s), QStringLiteral("Ürünün enerji değeri (kcal/100 g) girilmelidir."));
}

// Enter must neither calculate nor report an error, although the criterion inputs are complete and
// a calculation would succeed.
TEST_F(EnteralScreenTest, EnterInAFieldCalculatesNothing)
{
    Screen s;
    s.show();
    adultPatient(s);
    for (const char* key : {"yas", "boy", "kilo", "enerji-ihtiyaci", "karsilama", "ambalaj-adedi"})
        pressEnter(&s, QString::fromLatin1(key));
    EXPECT_FALSE(s.adultResult());
    EXPECT_FALSE(s.error());
    EXPECT_EQ(cardCount(&s), 0);
}

// Follows the plan from need to packages: 1500 kcal at 100 kcal/100 mL is 1500 mL a day, 45000 mL
// in 30 days, so 90 packages of 500 mL. With 499 mL it is 90.2, rounded up to 91. A prescription
// of 95 × 500 mL lasts 47500 / 1500 = 31.7 days and fails, while 90 last exactly 30 and pass.
TEST_F(EnteralScreenTest, PlanCardPackagesAndThirtyDayCheck)
{
    const struct {
        const char* content;
        const char* count;
        const char* monthly;
        const char* badge;
        bool pass;
    } cases[] = {
        {"500", "90", "30 günlük miktar: 45000 mL  →  en az 90 ambalaj (500 mL)", "Reçete 30 günlük: 30 günü aşmıyor",
         true},
        {"500", "95", "30 günlük miktar: 45000 mL  →  en az 90 ambalaj (500 mL)",
         "Reçete 31.7 günlük: 30 günden fazla (SUT: en fazla 30 günlük doz)", false},
        {"499", "", "30 günlük miktar: 45000 mL  →  en az 91 ambalaj (499 mL)", nullptr, false},
        {"", "", "30 günlük miktar: 45000 mL", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.monthly);
        Screen s;
        adultPatient(s);
        setProduct(s, QStringLiteral("1500"), QStringLiteral("100"), QString::fromLatin1(c.content),
                   QString::fromLatin1(c.count));
        calc(s);
        ASSERT_TRUE(s.plan());
        const QStringList texts = cardTexts(&s, "plan-karti");
        ASSERT_GE(texts.size(), 5);
        // Only the first five texts are compared; the prescription badge, if there is one, is
        // checked separately below.
        EXPECT_EQ(texts.mid(0, 5), (QStringList{QStringLiteral("Ürün planı"), QStringLiteral("Günlük ürün miktarı"),
                                                QStringLiteral("1500 mL / gün"),
                                                QStringLiteral("Üründen karşılanan enerji: 1500 kcal/gün (ihtiyacın "
                                                               "%100'ü; toplam ihtiyaç 1500 kcal)."),
                                                QString::fromUtf8(c.monthly)}));
        // A null badge means that no package count was entered, so no badge may exist, not even an
        // empty one. The pass value of such a row is not used.
        if (c.badge) {
            EXPECT_EQ(badgeText(&s, "recete-rozet"), QString::fromUtf8(c.badge));
            EXPECT_EQ(badgeOf(&s, "recete-rozet")->look().background, c.pass ? kPass : kFail);
            EXPECT_EQ(badgeOf(&s, "recete-rozet")->look().foreground, QColor(Qt::white));
        } else {
            EXPECT_EQ(badgeOf(&s, "recete-rozet"), nullptr);
        }
        EXPECT_EQ(card(&s, "plan-karti")->borderWidth(), 1);
    }

    // Part coverage of a powder.
    Screen s;
    adultPatient(s);
    click(&s, QStringLiteral("form-toz"));
    setProduct(s, QStringLiteral("1250"), QStringLiteral("450"), QStringLiteral("400"));
    // 33.3% of 1250 kcal is 416.25 kcal, shown as 416. At 450 kcal/100 g that is 92.5 g a day and
    // 2775 g in 30 days; 2775 / 400 = 6.9, so 7 packages. The grams come from the unrounded
    // energy: 416 would give 92.4.
    fill(s, {{"karsilama", QStringLiteral("33.3")}});
    calc(s);
    EXPECT_EQ(cardTexts(&s, "plan-karti").mid(2, 3),
              (QStringList{QStringLiteral("92.5 g / gün"),
                           QStringLiteral("Üründen karşılanan enerji: 416 kcal/gün (ihtiyacın %33.3'ü; toplam ihtiyaç "
                                          "1250 kcal)."),
                           QStringLiteral("30 günlük miktar: 2775 g  →  en az 7 ambalaj (400 g)")}));
}

// Shows which inputs act at once and which wait for a calculation. Boxes and the loss period
// redraw the existing card, while changes to age, weight and loss are followed by calc before the
// card is checked.
TEST_F(EnteralScreenTest, AdultCardFollowsTheBoxesAtOnce)
{
    Screen s;
    s.show();
    adultPatient(s);
    calc(s);
    ASSERT_TRUE(s.adultResult());
    EXPECT_EQ(
        cardTexts(&s, "yetiskin-karti"),
        (QStringList{QStringLiteral("SUT malnütrisyon ölçütü (yetişkin)"),
                     QStringLiteral("VKİ: 22.9 kg/m²  (eşik: < 20)"), QStringLiteral("• Düşük VKİ: yok"),
                     QStringLiteral("• İstemsiz kilo kaybı ölçütü (> %5, ≤ 6 ay): yok / girilmedi"),
                     QStringLiteral("• Eşlik eden hastalık/travma: işaretlenmedi"),
                     QStringLiteral("• Besin alımında azalma: işaretlenmedi"),
                     QStringLiteral("Eksik: kilo/VKİ ölçütü, eşlik eden hastalık/travma, besin alımında azalma"),
                     QStringLiteral("SUT: kilo kaybı veya düşük VKİ, eşlik eden hastalık/travma ve azalmış alımın "
                                    "üçü birlikte aranır. Yatan hasta, kanser ve tüple beslenenlerde bu koşullar "
                                    "aranmaz (yatan hasta dışında 6 ay süreli sağlık kurulu raporu).")}));
    EXPECT_EQ(card(&s, "yetiskin-karti")->accent(), kFail);

    // Ticking redraws at once; the BMI result stays that of the calculation.
    s.findChild<QCheckBox*>(QStringLiteral("eslik-eden-hastalik"))->click();
    EXPECT_EQ(badgeText(&s, "yetiskin-rozet"), QStringLiteral("Eksik: kilo/VKİ ölçütü, besin alımında azalma"));
    s.findChild<QCheckBox*>(QStringLiteral("alim-azalmasi"))->click();
    EXPECT_EQ(badgeText(&s, "yetiskin-rozet"), QStringLiteral("Eksik: kilo/VKİ ölçütü"));
    EXPECT_TRUE(cardTexts(&s, "yetiskin-karti").contains(QStringLiteral("• Besin alımında azalma: var")));
    // A click on the text of a check box ticks it too.
    auto* exemptBox = s.findChild<QCheckBox*>(QStringLiteral("muaf-hasta"));
    QWidget* exemptRow = exemptBox->parentWidget();
    // The click lands near the right edge of the row, at half its height, away from the small
    // square, so it tests the row and not the check box itself.
    QTest::mouseClick(exemptRow, Qt::LeftButton, {}, QPoint(exemptRow->width() - 10, exemptRow->height() / 2));
    EXPECT_TRUE(exemptBox->isChecked());
    EXPECT_EQ(badgeText(&s, "yetiskin-rozet"),
              QStringLiteral("Malnütrisyon koşulu aranmaz (yatan/kanser/tüple beslenen)"));
    EXPECT_EQ(badgeOf(&s, "yetiskin-rozet")->look().background, kPass);
    EXPECT_EQ(card(&s, "yetiskin-karti")->accent(), kPass);
    // Taking the exemption away brings the unmet criterion back: both boxes are still ticked, but
    // the weight part is missing.
    exemptBox->click();
    EXPECT_EQ(card(&s, "yetiskin-karti")->accent(), kFail);

    // Low BMI with both boxes meets it; the period relabels the loss line.
    fill(s, {{"kilo", QStringLiteral("55")}, {"kilo-kaybi", QStringLiteral("12")}});
    calc(s);
    EXPECT_EQ(badgeText(&s, "yetiskin-rozet"), QStringLiteral("Ölçütlerin tamamı sağlanıyor"));
    EXPECT_TRUE(cardTexts(&s, "yetiskin-karti").contains(QStringLiteral("• Düşük VKİ: var")));
    EXPECT_TRUE(
        cardTexts(&s, "yetiskin-karti").contains(QStringLiteral("• İstemsiz kilo kaybı ölçütü (> %5, ≤ 6 ay): var")));
    click(&s, QStringLiteral("sure-uzun"));
    EXPECT_TRUE(cardTexts(&s, "yetiskin-karti")
                    .contains(QStringLiteral("• İstemsiz kilo kaybı ölçütü (> %10, 6 aydan uzun): var")));
    EXPECT_TRUE(s.adultResult());

    // Seventy and over: threshold 22.
    fill(s, {{"yas", QStringLiteral("70")}, {"kilo", QStringLiteral("67")}, {"kilo-kaybi", QString()}});
    calc(s);
    EXPECT_TRUE(cardTexts(&s, "yetiskin-karti").contains(QStringLiteral("VKİ: 21.9 kg/m²  (eşik: < 22)")));
    EXPECT_TRUE(cardTexts(&s, "yetiskin-karti").contains(QStringLiteral("• Düşük VKİ: var")));
}

// The limit applies to the energy taken from the product, not to the total need, and only above
// 1200 kcal. The badge appears as soon as the box is ticked; a changed coverage counts after the
// next calculation.
TEST_F(EnteralScreenTest, DietLimitBadgeAboveTwelveHundredKcal)
{
    Screen s;
    adultPatient(s);
    setProduct(s, QStringLiteral("1500"), QStringLiteral("100"));
    calc(s);
    EXPECT_EQ(badgeOf(&s, "diyet-rozet"), nullptr);
    s.findChild<QCheckBox*>(QStringLiteral("diyet-siniri"))->click();
    EXPECT_EQ(badgeText(&s, "diyet-rozet"),
              QStringLiteral("Diyetetik tedavi/obezite cerrahisi: günlük en fazla 1200 kcal (1500 kcal)"));
    EXPECT_EQ(badgeOf(&s, "diyet-rozet")->look().background, kFail);
    // 80% of 1500 is exactly at the limit, so the badge must go although the box is still ticked.
    fill(s, {{"karsilama", QStringLiteral("80")}}); // 1,200 kcal exactly
    calc(s);
    EXPECT_EQ(badgeOf(&s, "diyet-rozet"), nullptr);
}

// The estimates follow the fields without a calculation. For the man, Mifflin-St Jeor gives 10 ×
// 70 + 6.25 × 175 - 5 × 40 + 5 = 1598.75, shown as 1599. The energy range is 25 to 30 times 70 kg,
// 1750 to 2100 kcal.
TEST_F(EnteralScreenTest, AdultEstimatesAndTheChipThatFillsTheEnergy)
{
    Screen s;
    s.show();
    adultPatient(s);
    click(&s, QStringLiteral("cinsiyet-erkek"));
    EXPECT_EQ(chipText(&s, "ree-chip"), QStringLiteral("Mifflin-St Jeor (DİNLENME/REE): 1599 kcal"));
    EXPECT_EQ(chipText(&s, "espen-chip"), QStringLiteral("ESPEN 25-30 kcal/kg: 1750-2100 kcal"));
    EXPECT_EQ(chipText(&s, "espen-protein-chip"), QStringLiteral("ESPEN protein 1-1,5 g/kg: 70-105 g/gün"));
    EXPECT_EQ(chipText(&s, "espen-agirlik-notu"), QStringLiteral("(none)"));
    const QStringList explanation = chipText(&s, "espen-aciklama").split(QLatin1Char('\n'));
    ASSERT_EQ(explanation.size(), 4);
    EXPECT_EQ(explanation[0], QStringLiteral("Bilgilendirme amaçlı tahminlerdir; rapor yerine geçmez."));
    EXPECT_TRUE(explanation[3].startsWith(QStringLiteral("SUT enerji veya protein katsayısı vermez;")));

    // A tap writes the middle of the range and calculates nothing.
    QTest::mouseClick(button(&s, QStringLiteral("espen-chip")), Qt::LeftButton);
    // The middle of 1750 and 2100. The tap only fills the field, so the user still has to start
    // the calculation.
    EXPECT_EQ(field(&s, QStringLiteral("enerji-ihtiyaci"))->text(), QStringLiteral("1925"));
    EXPECT_FALSE(s.adultResult());
    EXPECT_EQ(cardCount(&s), 0);

    // Typing follows at once: a woman, then an obese patient.
    click(&s, QStringLiteral("cinsiyet-kadin"));
    EXPECT_EQ(chipText(&s, "ree-chip"), QStringLiteral("Mifflin-St Jeor (DİNLENME/REE): 1433 kcal"));
    // 100 kg at 1.70 m is a BMI of 34.6. The weight at BMI 25 is 72.25 kg, and 33% of the 27.75 kg
    // above it brings the adjusted weight to 81.4 kg. The range of 20 to 30 kcal/kg then runs from
    // 1628 to 2442, and its middle is 2035. The resting estimate keeps the actual weight.
    type(&s, QStringLiteral("kilo"), QStringLiteral("100"));
    type(&s, QStringLiteral("boy"), QStringLiteral("170"));
    EXPECT_EQ(chipText(&s, "ree-chip"), QStringLiteral("Mifflin-St Jeor (DİNLENME/REE): 1702 kcal"));
    EXPECT_EQ(chipText(&s, "espen-chip"),
              QStringLiteral("Obez: 20-30 kcal/kg (ESPEN düzeltilmiş ağırlık): 1628-2442 kcal"));
    EXPECT_EQ(chipText(&s, "espen-protein-chip"),
              QStringLiteral("ESPEN protein 1-1,5 g/kg (düzeltilmiş ağırlık): 81-122 g/gün"));
    EXPECT_EQ(chipText(&s, "espen-agirlik-notu"),
              QStringLiteral("VKİ 34.6 (≥30): hedefler ESPEN düzeltilmiş ağırlığıyla (81.4 kg = VKİ 25 ağırlığı + "
                             "fazlanın %33'ü) hesaplandı; gerçek ağırlık aşırı beslemeye götürürdü."));
    button(&s, QStringLiteral("espen-chip"))->click();
    EXPECT_EQ(field(&s, QStringLiteral("enerji-ihtiyaci"))->text(), QStringLiteral("2035"));

    // A height of 30 to 100 cm counts as not entered; no upper bounds apply.
    type(&s, QStringLiteral("boy"), QStringLiteral("80"));
    type(&s, QStringLiteral("yas"), QStringLiteral("150"));
    EXPECT_EQ(chipText(&s, "espen-agirlik-notu"), kScreenNoHeight);
    EXPECT_EQ(chipText(&s, "espen-chip"), QStringLiteral("ESPEN 25-30 kcal/kg: 2500-3000 kcal"));

    // Missing or too small inputs: no block at all.
    const struct {
        const char* key;
        const char* text;
    } hidden[] = {{"boy", "29.9"}, {"kilo", "0"}, {"yas", "17"}, {"yas", "40.5"}, {"kilo", ""}};
    for (const auto& h : hidden) {
        SCOPED_TRACE(h.key);
        Screen t;
        t.show();
        adultPatient(t);
        fill(t, {{h.key, QString::fromLatin1(h.text)}});
        EXPECT_EQ(chipText(&t, "ree-chip"), QStringLiteral("(none)"));
        EXPECT_EQ(chipText(&t, "espen-aciklama"), QStringLiteral("(none)"));
    }
    click(&s, QStringLiteral("mod-cocuk"));
    EXPECT_EQ(chipText(&s, "espen-chip"), QStringLiteral("(none)"));
}

// Changing the product form drops both cards and the plan, because the old amounts were given in
// the other unit. The typed numbers are kept and only the labels change.
TEST_F(EnteralScreenTest, PowderRelabelsAndClearsTheCards)
{
    Screen s;
    adultPatient(s);
    setProduct(s, QStringLiteral("1500"), QStringLiteral("100"), QStringLiteral("500"));
    calc(s);
    ASSERT_EQ(cardCount(&s), 2);
    click(&s, QStringLiteral("form-toz"));
    EXPECT_EQ(s.productForm(), ProductForm::powder);
    EXPECT_EQ(cardCount(&s), 0);
    EXPECT_FALSE(s.plan());
    EXPECT_EQ(field(&s, QStringLiteral("urun-enerji"))->label(), QStringLiteral("Enerji (kcal/100 g)"));
    EXPECT_EQ(field(&s, QStringLiteral("ambalaj"))->label(), QStringLiteral("Ambalaj (g)"));
    EXPECT_EQ(field(&s, QStringLiteral("urun-enerji"))->text(), QStringLiteral("100"));
    // The same 100 is now read per 100 g, so the arithmetic is unchanged and only the unit of the
    // daily amount differs.
    calc(s);
    EXPECT_EQ(cardTexts(&s, "plan-karti").value(2), QStringLiteral("1500 g / gün"));
    click(&s, QStringLiteral("form-sivi"));
    EXPECT_EQ(field(&s, QStringLiteral("urun-enerji"))->label(), QStringLiteral("Enerji (kcal/100 mL)"));
    EXPECT_EQ(field(&s, QStringLiteral("ambalaj"))->label(), QStringLiteral("Ambalaj (mL)"));
    // Changing the mode clears too.
    calc(s);
    // The cards are brought back first so that the change of mode has something to clear.
    ASSERT_EQ(cardCount(&s), 2);
    click(&s, QStringLiteral("mod-cocuk"));
    EXPECT_EQ(cardCount(&s), 0);
}

// Renders child, adult and error states in light, dark, and narrow with enlarged text. The inputs
// are chosen to fill the cards with as many lines and badges as possible, since long texts in a
// 360 px window are the likeliest to run out at the side.
TEST_F(EnteralScreenTest, LooksRightInBothModesWideNarrowAndDark)
{
    const struct {
        Brightness brightness;
        double scale;
        QSize size;
        const char* name;
    } looks[] = {
        {Brightness::light, 1.0, {1000, 720}, "enteral_light"},
        {Brightness::light, 1.3, {360, 720}, "enteral_narrow_large"},
        {Brightness::dark, 1.0, {1000, 720}, "enteral_dark"},
    };
    runTask(WhoLms::load());
    for (const auto& look : looks) {
        SCOPED_TRACE(look.name);
        // Brightness and scale are set before the screens are built, so each one is created with
        // the look under test.
        applyAppearance(look.brightness, look.scale);
        {
            Screen s;
            s.show();
            childOfDays(s, 3000, QStringLiteral("120"), QStringLiteral("18"));
            // 95 packages of 400 mL at 1200 mL a day last 31.7 days, so the long warning badge is
            // part of the picture.
            setProduct(s, QStringLiteral("1200"), QStringLiteral("100"), QStringLiteral("400"), QStringLiteral("95"));
            calc(s);
            ASSERT_EQ(cardCount(&s), 2);
            lookAtWhole(s, look.size, QString::fromLatin1(look.name) + QStringLiteral("_child"));
        }
        {
            Screen s;
            s.show();
            // 95 kg at 1.68 m is a BMI of 33.7, so the obese texts and the adjusted-weight note
            // are shown as well.
            adultPatient(s, QStringLiteral("72"), QStringLiteral("168"), QStringLiteral("95"));
            fill(s, {{"kilo-kaybi", QStringLiteral("6")}});
            for (const char* key : {"eslik-eden-hastalik", "diyet-siniri"})
                s.findChild<QCheckBox*>(QString::fromLatin1(key))->click();
            // The form is switched before the calculation because switching clears the cards.
            click(&s, QStringLiteral("form-toz"));
            // 1800 kcal at 450 kcal/100 g is 400 g a day, so 12 packages of 400 g last 12 days and
            // pass. With the diet box ticked, 1800 is above 1200 and adds a failing badge to the
            // same card.
            setProduct(s, QStringLiteral("1800"), QStringLiteral("450"), QStringLiteral("400"), QStringLiteral("12"));
            calc(s);
            ASSERT_EQ(cardCount(&s), 2);
            lookAtWhole(s, look.size, QString::fromLatin1(look.name) + QStringLiteral("_adult"));
            // A height below 30 replaces both cards with the error, so the same filled screen is
            // also seen in its error state.
            fill(s, {{"boy", QStringLiteral("20")}});
            calc(s);
            lookAtWhole(s, look.size, QString::fromLatin1(look.name) + QStringLiteral("_error"));
        }
    }
}
