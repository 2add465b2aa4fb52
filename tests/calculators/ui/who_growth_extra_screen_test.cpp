/*
 * Tests the additional WHO growth screen, which handles head circumference, arm circumference and
 * weight for length, and the gate that stands in for the form while the WHO tables are
 * unavailable. Most tests load the tables first, pick an indicator by clicking a segment, type the
 * measurements, click the calculate button and read the labels by name. The tables are shared by
 * all screens, so loading them for one makes them available to the others. The gate test makes one
 * table unreadable, checks that both growth screens report it, then lets the retry buttons bring
 * the forms back.
 */
#include "calculators/ui/who_growth_extra_screen.h"

#include "calculators/ui/who_growth_screen.h"
#include "calculators/ui/who_tables_gate.h"
#include "calculators/who_lms.h"
#include "core/asset_store.h"
#include "core/calc_number.h"
#include "ui/growth_test_support.h"
#include "widgets/segment_selector.h"

#include <QFileInfo>
#include <QPushButton>
#include <QToolButton>

using namespace rudo;
using namespace rudo::test;

namespace {

class ExtraScreenTest : public ScreenTest {
protected:
    // The base SetUp is called explicitly because this override replaces it. The load is run to
    // its end here, so a screen built in a test has its form at once and the fields can be looked
    // up without waiting.
    void SetUp() override
    {
        ScreenTest::SetUp();
        runTask(WhoLms::load());
    }
};

// Returns "(none)" for a label that is hidden as well as for one that does not exist. Visibility
// is asked relative to the screen, because most tests never show the window and a plain isVisible
// would then be false for everything.
QString extraShown(QWidget* s, const QString& name)
{
    settle();
    auto* label = s->findChild<QLabel*>(name);
    return label && label->isVisibleTo(s) ? label->text() : QStringLiteral("(none)");
}

// Clicks the segment as a user would. For gosterge-sec, 0 is head circumference, 1 arm
// circumference and 2 weight for length; for cinsiyet, 1 is boy and the starting choice is girl;
// for olcum-sekli, 1 is standing.
void choose(WhoGrowthExtraScreen& s, const QString& selector, int index)
{
    QTest::mouseClick(s.findChild<SegmentSelector*>(selector)->button(index), Qt::LeftButton);
}

// The button is the way to calculate on this screen, since Enter in a field does nothing.
void calculate(WhoGrowthExtraScreen& s)
{
    QTest::mouseClick(s.findChild<QPushButton*>(QStringLiteral("hesapla")), Qt::LeftButton);
}

// Common end of the weight messages; the rejected value goes in front with one decimal, as in
// 61.0.
const QString kKgCheck = QStringLiteral(" kg olası değil; birimi (kg) kontrol edin.");

} // namespace

TEST_F(ExtraScreenTest, WeightForLengthChecksAndClassifies)
{
    WhoGrowthExtraScreen s;
    ASSERT_TRUE(s.tablesLoaded());
    // The length and weight fields belong to this indicator, so it has to be chosen before they
    // are looked up. Lying is the starting way of measuring.
    choose(s, QStringLiteral("gosterge-sec"), 2);
    EXPECT_EQ(field(&s, QStringLiteral("boy"))->label(), QStringLiteral("Yatarak uzunluk (cm)"));
    // NaN counts as not entered, while 0 is a number and gets the unit message. The last two rows
    // lie just outside the 45-110 cm of the lying table.
    const struct {
        const char* length;
        const char* weight;
        QString error;
    } errors[] = {
        {"", "8", QStringLiteral("Boy ve ağırlık girin.")},
        {"80", "NaN", QStringLiteral("Boy ve ağırlık girin.")},
        {"80", "61", QStringLiteral("Girilen 61.0") + kKgCheck},
        {"80", "0", QStringLiteral("Girilen 0.0") + kKgCheck},
        {"44.9", "3", QStringLiteral("DSÖ boya göre ağırlık tablosu yatarak uzunluk için 45-110 cm arasını kapsar.")},
        {"110.1", "3", QStringLiteral("DSÖ boya göre ağırlık tablosu yatarak uzunluk için 45-110 cm arasını kapsar.")},
    };
    for (const auto& c : errors) {
        SCOPED_TRACE(testing::Message() << c.length << " cm, " << c.weight << " kg");
        // One screen serves all rows, so each row overwrites both fields and the error shown must
        // follow the new entries.
        type(&s, QStringLiteral("boy"), QString::fromUtf8(c.length));
        type(&s, QStringLiteral("kilo"), QString::fromUtf8(c.weight));
        calculate(s);
        EXPECT_EQ(shownError(&s), c.error);
        EXPECT_EQ(s.findChild<CalcErrorBox*>()->objectName(), QStringLiteral("hata"));
        EXPECT_EQ(shownResult(&s), nullptr);
    }
    // The upper limit itself is accepted, and a successful calculation clears the error left by
    // the last row.
    type(&s, QStringLiteral("boy"), QStringLiteral("110.0"));
    type(&s, QStringLiteral("kilo"), QStringLiteral("18"));
    calculate(s);
    EXPECT_EQ(shownError(&s), QString());
    ASSERT_NE(shownResult(&s), nullptr);

    // A boy lying at 80.0 cm with 8.0 kg.
    choose(s, QStringLiteral("cinsiyet"), 1);
    type(&s, QStringLiteral("boy"), QStringLiteral("80.0"));
    type(&s, QStringLiteral("kilo"), QStringLiteral("8.0"));
    calculate(s);
    EXPECT_EQ(shownResult(&s)->objectName(), QStringLiteral("sonuc"));
    // -3.34 lies below -3, hence the severe label. Its percentile is about 0.04, which shows as
    // 0.0 with one decimal. The number carries an ordinary hyphen while the label uses the
    // typographic minus sign, so the two texts must not be written alike.
    EXPECT_EQ(extraShown(&s, QStringLiteral("sonuc-z")), QStringLiteral("-3.34 SD"));
    EXPECT_EQ(extraShown(&s, QStringLiteral("sonuc-etiket")), QStringLiteral("Ağır zayıflık (< \u22123 SD)"));
    EXPECT_EQ(extraShown(&s, QStringLiteral("sonuc-yuzdelik")), QStringLiteral("Yüzdelik dilim: %0.0"));
    // The detail line carries the z-score for arm circumference, where the label does not follow
    // from it; here it must stay away.
    EXPECT_EQ(extraShown(&s, QStringLiteral("sonuc-ayrinti")), QStringLiteral("(none)"));
    EXPECT_TRUE(visibleTexts(&s).contains(QStringLiteral("Boya göre ağırlık")));

    // Standing: the other table and range; the result stays until the next calculation.
    choose(s, QStringLiteral("olcum-sekli"), 1);
    EXPECT_NE(shownResult(&s), nullptr);
    // The same field is relabelled and keeps its text when the way of measuring changes.
    EXPECT_EQ(field(&s, QStringLiteral("boy"))->label(), QStringLiteral("Ayakta boy (cm)"));
    EXPECT_EQ(field(&s, QStringLiteral("boy"))->text(), QStringLiteral("80.0"));
    // 64.9 cm would be valid lying but is just below the 65 cm where the standing table starts, so
    // the error proves that the other range is in use.
    type(&s, QStringLiteral("boy"), QStringLiteral("64.9"));
    calculate(s);
    EXPECT_EQ(shownError(&s),
              QStringLiteral("DSÖ boya göre ağırlık tablosu ayakta boy için 65-120 cm arasını kapsar."));
}

TEST_F(ExtraScreenTest, CircumferencesCheckAgeAndMeasurementThenLabel)
{
    WhoGrowthExtraScreen s;
    // Read without choosing anything first: head circumference is the indicator a new screen
    // starts with.
    EXPECT_EQ(field(&s, QStringLiteral("olcum"))->label(), QStringLiteral("Baş çevresi (cm)"));
    // Ages outside 0-60 months are refused on both sides. In the last two rows the age of 2.9
    // months, about 88 days, is below the 91 days the arm reference needs; with 31 cm the
    // circumference error comes first, and only a plausible 12 cm lets the age error through.
    const struct {
        int indicator;
        const char* months;
        const char* cm;
        QString error;
    } errors[] = {
        {0, "", "45", QStringLiteral("Yaş (ay) ve ölçümü girin.")},
        {0, "12", "", QStringLiteral("Yaş (ay) ve ölçümü girin.")},
        {0, "60.5", "45", QStringLiteral("Bu gösterge DSÖ tarafından 0-60 ay (5 yaş) için yayımlanır.")},
        {0, "-0.1", "45", QStringLiteral("Bu gösterge DSÖ tarafından 0-60 ay (5 yaş) için yayımlanır.")},
        {0, "12", "75", QStringLiteral("Girilen 75.0 cm olası değil; birimi (cm) kontrol edin.")},
        {1, "12", "4.5", QStringLiteral("Girilen 4.5 cm olası değil; birimi (cm) kontrol edin.")},
        // The circumference is checked before the age.
        {1, "2.9", "31", QStringLiteral("Girilen 31.0 cm olası değil; birimi (cm) kontrol edin.")},
        {1, "2.9", "12", QStringLiteral("DSÖ kol çevresi referansı 3 aydan (91 gün) küçük bebekler için yayımlanmaz.")},
    };
    for (const auto& c : errors) {
        SCOPED_TRACE(testing::Message() << c.indicator << ": " << c.months << " ay, " << c.cm << " cm");
        choose(s, QStringLiteral("gosterge-sec"), c.indicator);
        type(&s, QStringLiteral("ay"), QString::fromUtf8(c.months));
        type(&s, QStringLiteral("olcum"), QString::fromUtf8(c.cm));
        calculate(s);
        EXPECT_EQ(shownError(&s), c.error);
        EXPECT_EQ(shownResult(&s), nullptr);
    }

    // Arm circumference: the label follows the centimetres, the detail the z-score.
    choose(s, QStringLiteral("gosterge-sec"), 1);
    EXPECT_EQ(field(&s, QStringLiteral("olcum"))->label(), QStringLiteral("Kol çevresi (MUAC) (cm)"));
    // Each limit belongs to the milder class: 12.5 is normal and 11.5 is moderate, while 11.49 is
    // severe. The last value is typed with a decimal comma, which must be read like a point.
    const struct {
        const char* cm;
        QString label;
    } arms[] = {
        {"12.5", QStringLiteral("Normal (≥ 12,5 cm)")},
        {"11.5", QStringLiteral("Orta akut malnütrisyon (11,5-12,5 cm)")},
        {"11,49", QStringLiteral("Ağır akut malnütrisyon (< 11,5 cm) — acil sevk")},
    };
    // Two ages far apart must give the same three labels, because the classes are fixed centimetre
    // limits and only the z-score depends on age.
    for (const char* months : {"6,5", "48"}) {
        for (const auto& c : arms) {
            SCOPED_TRACE(testing::Message() << months << " ay, " << c.cm << " cm");
            type(&s, QStringLiteral("ay"), QString::fromUtf8(months));
            type(&s, QStringLiteral("olcum"), QString::fromUtf8(c.cm));
            calculate(s);
            ASSERT_NE(shownResult(&s), nullptr);
            EXPECT_EQ(extraShown(&s, QStringLiteral("sonuc-etiket")), c.label);
            // Parsed with the calculators' own number parser, as the texts may contain a comma.
            const double cm = parseCalcNumber(QString::fromUtf8(c.cm)).value();
            const double months_ = parseCalcNumber(QString::fromUtf8(months)).value();
            // The sex was not touched, so the expected value is that for girls. The reference is
            // looked up by age in days, hence the conversion from months.
            const double z = armCircumferenceZ(WhoSex::girl, months_ * kDaysPerMonth, cm);
            EXPECT_EQ(extraShown(&s, QStringLiteral("sonuc-ayrinti")),
                      QStringLiteral("Z-skoru: ") + fixedDecimals(z, 2) + QStringLiteral(" SD"));
            EXPECT_EQ(extraShown(&s, QStringLiteral("sonuc-z")), fixedDecimals(z, 2) + QStringLiteral(" SD"));
        }
    }
    EXPECT_TRUE(visibleTexts(&s).contains(QStringLiteral("Yaşa göre orta üst kol çevresi")));

    // Head circumference at the median of 6.5 months is within the reference.
    choose(s, QStringLiteral("gosterge-sec"), 0);
    // Changing the indicator removes the result, unlike changing the sex or the way of measuring.
    EXPECT_EQ(shownResult(&s), nullptr);
    type(&s, QStringLiteral("ay"), QStringLiteral("6,5"));
    // In the LMS method z = ((x / M)^L - 1) / (L * S), so a measurement equal to the median M
    // gives z = 0 and the 50th percentile whatever L and S are. The median is taken from the table
    // instead of being written out here.
    const double median = headCircumferenceLms(WhoSex::girl, 6.5 * kDaysPerMonth).m;
    type(&s, QStringLiteral("olcum"), shortestDecimal(median));
    calculate(s);
    EXPECT_EQ(extraShown(&s, QStringLiteral("sonuc-z")), QStringLiteral("0.00 SD"));
    EXPECT_EQ(extraShown(&s, QStringLiteral("sonuc-yuzdelik")), QStringLiteral("Yüzdelik dilim: %50.0"));
    EXPECT_EQ(extraShown(&s, QStringLiteral("sonuc-etiket")),
              QStringLiteral("Referans aralığında (\u22122 ile +2 SD)."));
    // Changing the sex keeps the result.
    choose(s, QStringLiteral("cinsiyet"), 1);
    // The card still shows the figures for a girl; they change only with the next calculation.
    EXPECT_NE(shownResult(&s), nullptr);
}

TEST_F(ExtraScreenTest, LabelsAtTheirLimits)
{
    // Both -2 and +2 are meant to frame the reference range; -2 itself is inside it, and a
    // thousandth beyond either limit changes the label.
    EXPECT_EQ(WhoGrowthExtraScreen::headCircumferenceLabel(-2),
              QStringLiteral("Referans aralığında (\u22122 ile +2 SD)."));
    EXPECT_EQ(WhoGrowthExtraScreen::headCircumferenceLabel(-2.001),
              QStringLiteral("Referansın altında (< \u22122 SD) — hekim değerlendirmesi gerekir."));
    EXPECT_EQ(WhoGrowthExtraScreen::headCircumferenceLabel(2.001),
              QStringLiteral("Referansın üstünde (> +2 SD) — hekim değerlendirmesi gerekir."));
    // A z-score exactly on a limit goes to the class nearer to normal: -3 is moderate and not
    // severe, -2 and 1 are normal, and 2 is still a risk of overweight. The values a thousandth
    // further out fall into the next class.
    const struct {
        double z;
        const char* label;
    } wfl[] = {
        {-3.001, "Ağır zayıflık (< −3 SD)"},
        {-3, "Orta derece zayıflık (−3 ile −2 SD)"},
        {-2, "Normal (−2 ile +1 SD)"},
        {1, "Normal (−2 ile +1 SD)"},
        {1.001, "Kilo fazlası riski (+1 ile +2 SD)"},
        {2, "Kilo fazlası riski (+1 ile +2 SD)"},
        {2.5, "Kilo fazlası (+2 ile +3 SD)"},
        {3.001, "Obezite (> +3 SD)"},
    };
    for (const auto& c : wfl)
        EXPECT_EQ(WhoGrowthExtraScreen::weightForLengthLabel(c.z), QString::fromUtf8(c.label)) << c.z;
    EXPECT_EQ(WhoGrowthExtraScreen::sources().size(), 2);
}

TEST_F(ExtraScreenTest, EnterInAFieldDoesNotCalculate)
{
    WhoGrowthExtraScreen s;
    // 12 months and 45 cm are a valid pair for head circumference, so a calculation would have
    // shown a result. Neither a result nor an error may appear, which means that Enter did not
    // start one.
    type(&s, QStringLiteral("ay"), QStringLiteral("12"));
    type(&s, QStringLiteral("olcum"), QStringLiteral("45"));
    pressEnter(&s, QStringLiteral("olcum"));
    EXPECT_EQ(shownResult(&s), nullptr);
    EXPECT_EQ(shownError(&s), QString());
    // The texts survive a change of indicator; age and circumference are shared.
    choose(s, QStringLiteral("gosterge-sec"), 2);
    // Goes by way of weight for length, which uses other fields, to arm circumference, which
    // shares age and circumference with the head indicator where the texts were typed.
    choose(s, QStringLiteral("gosterge-sec"), 1);
    EXPECT_EQ(field(&s, QStringLiteral("ay"))->text(), QStringLiteral("12"));
    EXPECT_EQ(field(&s, QStringLiteral("olcum"))->text(), QStringLiteral("45"));
}

// The tables are not loaded beforehand here.
class WhoTablesGateTest : public ScreenTest {};

TEST_F(WhoTablesGateTest, AMissingTableShowsTheErrorAndRetryBringsTheForm)
{
    // Only the one table is reported as unreadable and the rest are read as usual, so the test
    // also shows that a single missing table holds back the whole form.
    WhoLms::setReader([](const QString& path) -> std::optional<QByteArray> {
        if (QFileInfo(path).completeBaseName() == QStringLiteral("wfh_girls"))
            return std::nullopt;
        return AssetStore::read(path);
    });
    WhoGrowthScreen growth;
    WhoGrowthExtraScreen extra;
    const QString expected = QStringLiteral(
        "DSÖ büyüme tabloları yüklenemedi: Tablo dosyası okunamadı: assets/who/wfh_girls.bin");
    // The failure arrives after the constructors have returned, so both gates have to be waited
    // for before their messages are compared.
    EXPECT_TRUE(waitFor([&] { return !growth.gate()->failure().isEmpty() && !extra.gate()->failure().isEmpty(); }));
    EXPECT_EQ(growth.gate()->failure(), expected);
    EXPECT_EQ(extra.gate()->failure(), expected);
    EXPECT_EQ(growth.gate()->retryButton()->text(), QStringLiteral("Yeniden dene"));
    EXPECT_FALSE(growth.tablesLoaded());
    // No number field may exist while the tables are missing; the form is built only once they are
    // there.
    EXPECT_EQ(growth.findChild<CalcNumberField*>(), nullptr);
    EXPECT_EQ(extra.findChild<CalcNumberField*>(), nullptr);

    // Still missing: the retry fails again.
    QTest::mouseClick(extra.gate()->retryButton(), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return !extra.gate()->failure().isEmpty(); }));
    EXPECT_FALSE(extra.tablesLoaded());

    // Takes the failing reader away again. The reader is shared by the whole process, so the
    // checks above are non-fatal on purpose of reaching this line: a fatal one would leave the
    // failing reader in place for later tests.
    WhoLms::setReader({});
    QTest::mouseClick(growth.gate()->retryButton(), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return growth.tablesLoaded(); }));
    EXPECT_NE(growth.findChild<CalcNumberField*>(QStringLiteral("who-months")), nullptr);
    EXPECT_TRUE(growth.gate()->failure().isEmpty());
    QTest::mouseClick(extra.gate()->retryButton(), Qt::LeftButton);
    // Checked without waiting, because the retry on the other screen has already loaded the shared
    // tables.
    EXPECT_TRUE(extra.tablesLoaded());
    EXPECT_NE(extra.findChild<CalcNumberField*>(QStringLiteral("olcum")), nullptr);

    // A screen opened later shows its form at once.
    WhoGrowthExtraScreen later;
    EXPECT_TRUE(later.tablesLoaded());
}

TEST_F(ExtraScreenTest, LooksRightWideAndWithLargeText)
{
    {
        // This screen lives in its own block, so it is gone before the text scale changes below.
        // At 18 months 11.8 cm falls between 11.5 and 12.5, which brings up the moderate label and
        // the detail line.
        WhoGrowthExtraScreen s;
        choose(s, QStringLiteral("gosterge-sec"), 1);
        type(&s, QStringLiteral("ay"), QStringLiteral("18"));
        type(&s, QStringLiteral("olcum"), QStringLiteral("11.8"));
        calculate(s);
        lookAtFitting(&s, QSize(1000, 720), QStringLiteral("who_growth_extra_wide"));
    }
    // Set before the second screen is built, so that it is laid out with large text from the
    // start; the fixture's TearDown returns the scale to 1.0.
    applyAppearance(Brightness::light, 1.3);
    WhoGrowthExtraScreen s;
    choose(s, QStringLiteral("gosterge-sec"), 2);
    type(&s, QStringLiteral("boy"), QStringLiteral("80"));
    type(&s, QStringLiteral("kilo"), QStringLiteral("8"));
    calculate(s);
    lookAtFitting(&s, QSize(380, 720), QStringLiteral("who_growth_extra_narrow_13"));
}
