/*
 * Fills in the placement score screen through its object names, presses its switches and ticks,
 * and checks the error text, score lines and cut-off summary that come out. The expected numbers
 * follow one sum: years times coefficient for each row, plus the total years, so 7 years at
 * coefficient 4 give 28 + 7 = 35. Tests that depend on the district and cut-off tables replace
 * them first and build the screen afterwards. Typed values reach the score only when a calculation
 * runs, so the steps inside a test build on each other and their order matters.
 */
#include "calculators/ui/eys_district_picker.h"
#include "calculators/ui/eys_puan_screen.h"
#include "calculators/ui/practice_parts.h"
#include "compounding/eys_reference.h"
#include "notes/ui/related_notes_button.h"
#include "ui/fits_width.h"
#include "ui/screen_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListView>
#include <QPushButton>

using namespace rudo;
using namespace rudo::test;

namespace {

class EysScreenTest : public ScreenTest {};

const QString kNoRows = QStringLiteral("En az bir hizmet satırı girin: ilçe, süre (yıl) ve ilçe katsayısı.");

// The telling entries of the real tables: a fixture only.
void useFixture()
{
    // The first text maps a province to its districts and their tiers, as in
    // province>district:tier, with "|" between districts and ";" between provinces. The second
    // argument lists place:cut-off pairs under a period's label; taking the labels from
    // cutoffPeriods() ties the two lists to entries 0 and 1 of the period box. The summaries below
    // depend on these counts: four places in the first period, two in the second.
    setEysReferenceTextsForTests(
        QStringLiteral("ADANA>Seyhan:1|Sarıçam:2|İmamoğlu:4|Tufanbeyli:5|Feke:6; ADIYAMAN>Merkez:2|Gölbaşı:3|Kahta:5"),
        {{cutoffPeriods()[0].label,
          QStringLiteral("Adana Saimbeyli:6.9205|Adana Sarıçam:19.4219|Bitlis Mutki:2|Hatay Belen:87.3452")},
         {cutoffPeriods()[1].label, QStringLiteral("Adana Sarıçam:24.326|Elazığ Baskil:1.3315")}});
}

// Leaves the district field as it is when no district is given, so a caller that wants it emptied
// has to type the empty text itself.
void fillRow(EysPuanScreen& s, int i, const QString& years, const QString& coefficient, const QString& district = {})
{
    const QString n = QString::number(i);
    if (!district.isEmpty())
        type(&s, QStringLiteral("eys-district-") + n, district);
    type(&s, QStringLiteral("eys-years-") + n, years);
    type(&s, QStringLiteral("eys-coef-") + n, coefficient);
}

// Gives an empty string both for a label that does not exist and for one that is hidden, so a
// comparison with QString() means "not shown". Visibility is taken relative to root, which lets it
// work even if root itself is not on screen.
QString text(QWidget* root, const QString& name)
{
    settle();
    auto* l = root->findChild<QLabel*>(name);
    return l && l->isVisibleTo(root) ? l->text() : QString();
}

// The key must name an existing SwitchRow, as the result of the lookup is used directly.
void flip(QWidget* root, const QString& key) { root->findChild<SwitchRow*>(key)->toggle()->click(); }

// Clicks the row's pick button and polls until a picker is visible. The active modal widget is
// tried first, then the top-level widgets are searched, so a picker is found even when it is not
// the active modal one. Returns null if none turns up in time, which callers have to check before
// using it.
EysDistrictPicker* openPicker(EysPuanScreen& s, int row)
{
    s.findChild<QAbstractButton*>(QStringLiteral("eys-pick-") + QString::number(row))->click();
    EysDistrictPicker* picker = nullptr;
    waitFor([&] {
        picker = QApplication::activeModalWidget() ? qobject_cast<EysDistrictPicker*>(QApplication::activeModalWidget())
                                                   : nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<EysDistrictPicker*>(w); p && p->isVisible())
                picker = p;
        return picker != nullptr;
    });
    return picker;
}

} // namespace

TEST_F(EysScreenTest, FmtAndTheFirstProblemInRowOrder)
{
    // Two decimals with a comma, dropped when the value rounded to two decimals is whole: 0.004
    // becomes 0.00 and is shown as "0".
    EXPECT_EQ(EysPuanScreen::fmt(12.5), QStringLiteral("12,50"));
    EXPECT_EQ(EysPuanScreen::fmt(12), QStringLiteral("12"));
    EXPECT_EQ(EysPuanScreen::fmt(0.004), QStringLiteral("0"));

    EysPuanScreen s;
    s.show();
    // A single row cannot be removed, so its button stays hidden until there are more rows, as the
    // end of this test checks.
    EXPECT_FALSE(s.findChild<QAbstractButton*>(QStringLiteral("eys-remove-0"))->isVisibleTo(&s));
    s.calculate();
    EXPECT_EQ(s.error(), kNoRows);

    // Each case fills three rows and names the one error expected. A district alone already makes
    // a row count as filled, so its absent years are reported. A wholly blank row is skipped but
    // keeps its place in the numbering: in the fourth case the error names row 3, not row 2. The
    // limits themselves are accepted, 10 and 0 for the coefficient, while 10.01 is refused, and
    // years may use a comma or a point.
    const struct {
        QStringList row0, row1, row2; // years, coefficient, district
        QString error;                // empty: accepted
    } cases[] = {
        {{"", "", "Sorgun"},
         {},
         {},
         QStringLiteral("1. satır: hizmet süresi 0'dan büyük bir sayı olmalıdır (yıl, örn. 7 veya 7.5).")},
        {{"75", "4"},
         {},
         {},
         QStringLiteral("1. satır: hizmet süresi 60 yıldan uzun olamaz. Girilen 75.0 yıl olası değil.")},
        {{"61,5", "4"},
         {},
         {},
         QStringLiteral("1. satır: hizmet süresi 60 yıldan uzun olamaz. Girilen 61.5 yıl olası değil.")},
        {{"7", "4"},
         {"", ""},
         {"3", "-1"},
         QStringLiteral("3. satır: ilçe katsayısı 0 veya daha büyük bir sayı olmalıdır (örn. 4). En gelişmiş ilçelerde "
                        "katsayı 0 olabilir.")},
        {{"7", "10.01"},
         {},
         {},
         QStringLiteral(
             "1. satır: ilçe katsayısı 10'dan büyük olamaz. Katsayıyı TİTCK'nın ilan ettiği listeden kontrol edin.")},
        {{"7,5", "10"}, {}, {}, {}},
        {{"7.5", "0"}, {}, {}, {}},
    };
    // The same screen serves all cases, so each one must overwrite what the case before it left in
    // the three rows.
    for (const auto& c : cases) {
        while (s.rowCount() < 3)
            s.addRow();
        const QList<QStringList> rows{c.row0, c.row1, c.row2};
        for (int i = 0; i < 3; ++i) {
            // value() gives an empty string past the end of a short list, so rows the case leaves
            // out are emptied. The district is typed separately because fillRow would skip an
            // empty one and leave "Sorgun" from the first case standing.
            const QStringList r = rows[i];
            fillRow(s, i, r.value(0), r.value(1));
            type(&s, QStringLiteral("eys-district-") + QString::number(i), r.value(2));
        }
        s.calculate();
        EXPECT_EQ(s.error(), c.error) << c.row0.join(QLatin1Char('/')).toStdString();
        // A score is shown exactly when there is no error, so a refused calculation also takes
        // away the score of an earlier accepted one.
        EXPECT_EQ(s.shownScore().has_value(), c.error.isEmpty());
    }
    EXPECT_EQ(s.shownScore(), 7.5 + 0); // 7.5 years at coefficient 0
    EXPECT_TRUE(s.findChild<QAbstractButton*>(QStringLiteral("eys-remove-0"))->isVisibleTo(&s));
}

TEST_F(EysScreenTest, ResultTotalYearsTransferAndClearing)
{
    useFixture();
    EysPuanScreen s;
    s.show();
    fillRow(s, 0, QStringLiteral("7"), QStringLiteral("4"));
    s.addRow();
    fillRow(s, 1, QStringLiteral("5"), QStringLiteral("2"));
    s.findChild<TickRow*>(QStringLiteral("eys-doctorate-1"))->box()->click();
    EXPECT_TRUE(text(&s, QStringLiteral("eys-formula"))
                    .endsWith(QStringLiteral("\n\nDoktora bitiş tarihini ortasında bırakan bir dönemi, öncesi ve "
                                             "sonrası olmak üzere iki satıra bölün.")));
    // The doctorate tick adds 0.5 to the coefficient of its row: 7 × 4 = 28 and 5 × 2.5 = 12.5
    // make 40.5 for service, and the 12 years on top make 52.5.
    s.calculate();
    EXPECT_EQ(text(&s, QStringLiteral("eys-score")), QStringLiteral("52,50"));
    EXPECT_EQ(text(&s, QStringLiteral("eys-line-service")), QStringLiteral("40,50"));
    EXPECT_EQ(text(&s, QStringLiteral("eys-line-years")), QStringLiteral("12"));
    EXPECT_EQ(s.findChild<QLabel*>(QStringLiteral("eys-line-reduction")), nullptr);
    ASSERT_NE(s.findChild<RelatedNotesButton*>(), nullptr);
    EXPECT_EQ(s.findChild<RelatedNotesButton*>()->text(), QStringLiteral("İlgili notlar: \"eczane açılış\""));
    // Typing keeps the result; a switch clears it.
    type(&s, QStringLiteral("eys-years-0"), QStringLiteral("8"));
    EXPECT_TRUE(s.shownScore().has_value());
    // Puts the years back to 7, as the later expectations are worked out from it.
    type(&s, QStringLiteral("eys-years-0"), QStringLiteral("7"));
    flip(&s, QStringLiteral("eys-transfer"));
    EXPECT_FALSE(s.shownScore().has_value());
    // Transferred, no row marked: no reduction lines.
    s.calculate();
    EXPECT_EQ(s.shownScore(), 52.5);
    EXPECT_EQ(s.findChild<QLabel*>(QStringLiteral("eys-line-reduction")), nullptr);
    // Like the switch, a tick clears the shown result. Only the marked row is reduced: it is worth
    // 28 + 7 = 35, half of that is 17.5, and 52.5 − 17.5 leaves 35.
    s.findChild<TickRow*>(QStringLiteral("eys-before-transfer-0"))->box()->click();
    EXPECT_FALSE(s.shownScore().has_value());
    s.calculate();
    EXPECT_EQ(text(&s, QStringLiteral("eys-line-pre-transfer")), QStringLiteral("35"));
    EXPECT_EQ(text(&s, QStringLiteral("eys-line-reduction")), QStringLiteral("− 17,50"));
    EXPECT_EQ(text(&s, QStringLiteral("eys-score")), QStringLiteral("35"));
    EXPECT_EQ(text(&s, QStringLiteral("eys-cutoff-summary")),
              QStringLiteral("35 puan, bu dönemde ilan edilen 4 yerin 3 tanesine yeterdi."));
    auto* toggle = s.findChild<QPushButton*>(QStringLiteral("eys-cutoff-toggle"));
    toggle->click();
    EXPECT_EQ(toggle->text(), QStringLiteral("Listeyi gizle"));
    // Of the four cut-offs, 35 reaches 19.4219, 6.9205 and 2. Sarıçam leads the list although the
    // fixture names Saimbeyli first, since it has the highest cut-off that was reached.
    const QStringList shown = visibleTexts(s.findChild<QWidget*>(QStringLiteral("eys-cutoff-places")));
    EXPECT_EQ(shown.mid(0, 2), (QStringList{QStringLiteral("Adana Sarıçam"), QStringLiteral("19,42")}));
    auto* period = s.findChild<QComboBox*>(QStringLiteral("eys-cutoff-period"));
    // Changing the period rewrites the summary for the score already shown, with no new
    // calculation, and folds the open list again. Both cut-offs of this period, 24.326 and 1.3315,
    // are below 35.
    period->setCurrentIndex(1);
    EXPECT_EQ(text(&s, QStringLiteral("eys-cutoff-summary")),
              QStringLiteral("35 puan, bu dönemde ilan edilen 2 yerin 2 tanesine yeterdi."));
    EXPECT_FALSE(s.findChild<QWidget*>(QStringLiteral("eys-cutoff-places"))->isVisibleTo(&s));

    // The hand total: equal to the rows' sum passes, 0.5 below is refused with both numbers.
    flip(&s, QStringLiteral("eys-row-years"));
    type(&s, QStringLiteral("eys-total-years"), QStringLiteral("12"));
    s.calculate();
    EXPECT_EQ(s.error(), QString());
    type(&s, QStringLiteral("eys-total-years"), QStringLiteral("11,5"));
    // Enter in the field has to start the calculation just as calculate() does.
    pressEnter(&s, QStringLiteral("eys-total-years"));
    EXPECT_EQ(
        s.error(),
        QStringLiteral(
            "Meslekte geçirilen toplam yıl (11,50), ilçe satırlarındaki sürelerin toplamından (12) küçük olamaz."));
    EXPECT_FALSE(s.shownScore().has_value());
    // 61 is above the rows' sum of 12, so only the upper limit of 60 can refuse it.
    type(&s, QStringLiteral("eys-total-years"), QStringLiteral("61"));
    s.calculate();
    EXPECT_EQ(s.error(), QStringLiteral("Meslekte geçirilen toplam yıl 60'tan büyük olamaz."));

    // Removing rows: never below one.
    s.removeRow(0);
    // The second call meets a single remaining row, and the count must stay at 1.
    s.removeRow(0);
    EXPECT_EQ(s.rowCount(), 1);
    EXPECT_FALSE(text(&s, QStringLiteral("eys-formula")).contains(QStringLiteral("Doktora bitiş tarihini")));
}

TEST_F(EysScreenTest, ZeroScoreNamesTheLowestCutoff)
{
    useFixture();
    EysPuanScreen s;
    s.show();
    // Years must be above 0 for the row to be accepted, while coefficient 0 makes its service
    // points 0.001 × 0 = 0. The score is then the hand total alone, which lets the test choose it
    // exactly: 1 here, and 2 further down.
    fillRow(s, 0, QStringLiteral("0,001"), QStringLiteral("0"));
    flip(&s, QStringLiteral("eys-row-years"));
    type(&s, QStringLiteral("eys-total-years"), QStringLiteral("1"));
    s.calculate();
    EXPECT_EQ(text(&s, QStringLiteral("eys-cutoff-summary")),
              QStringLiteral(
                  "1 puan, bu dönemde ilan edilen 4 yerin hiçbirine yetmezdi (en düşük taban: 2 – Bitlis Mutki)."));
    // With no place reached there is nothing to unfold, so the button is hidden.
    EXPECT_FALSE(s.findChild<QPushButton*>(QStringLiteral("eys-cutoff-toggle"))->isVisibleTo(&s));
    // A score exactly on a cut-off reaches it.
    type(&s, QStringLiteral("eys-total-years"), QStringLiteral("2"));
    s.calculate();
    EXPECT_EQ(text(&s, QStringLiteral("eys-cutoff-summary")),
              QStringLiteral("2 puan, bu dönemde ilan edilen 4 yerin 1 tanesine yeterdi."));
}

TEST_F(EysScreenTest, PickerFillsTheRowWithTheTier)
{
    useFixture();
    EysPuanScreen s;
    s.show();
    // A result has to be on screen before the pick, or the later check that picking clears it
    // would prove nothing.
    fillRow(s, 0, QStringLiteral("3"), QStringLiteral("1"));
    s.calculate();
    ASSERT_TRUE(s.shownScore().has_value());
    EysDistrictPicker* picker = openPicker(s, 0);
    ASSERT_NE(picker, nullptr);
    ASSERT_NE(picker->searchField(), nullptr);
    EXPECT_TRUE(waitFor([&] { return picker->searchField()->hasFocus(); }));
    EXPECT_EQ(text(picker, QStringLiteral("eys-district-empty")), QStringLiteral("Aramak için yazmaya başlayın."));
    QTest::keyClicks(picker->searchField(), QStringLiteral("zzz"));
    EXPECT_EQ(text(picker, QStringLiteral("eys-district-empty")), QStringLiteral("Eşleşen ilçe bulunamadı."));
    picker->searchField()->clear();
    // Part of the name in capitals is enough to find Tufanbeyli, and nothing else in the fixture
    // matches.
    QTest::keyClicks(picker->searchField(), QStringLiteral("TUFAN"));
    ASSERT_EQ(picker->results().size(), 1);
    saveScreenshot(picker, QStringLiteral("eys_picker"));
    QListView* list = picker->list();
    // The entries are drawn by the list view and are not widgets of their own, so the click goes
    // to the viewport at the middle of the first entry's rectangle.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    EXPECT_TRUE(waitFor([&] { return text(&s, QStringLiteral("eys-tier-0")) != QString(); }));
    EXPECT_EQ(field(&s, QStringLiteral("eys-district-0"))->text(), QStringLiteral("Tufanbeyli"));
    EXPECT_EQ(field(&s, QStringLiteral("eys-coef-0"))->text(), QStringLiteral("5"));
    EXPECT_EQ(text(&s, QStringLiteral("eys-tier-0")),
              QStringLiteral("SEGE-2022 gelişmişlik kademesi: 5 → katsayı olarak yazıldı (TAHMİNİ; kesin katsayı EYS "
                             "panelinizde görünür)."));
    EXPECT_FALSE(s.shownScore().has_value());
    // The tier note stays after the coefficient is changed by hand. The 4 also differs from the
    // tier's 5, so the check after the rejected picker would notice if the tier were written
    // again.
    type(&s, QStringLiteral("eys-coef-0"), QStringLiteral("4"));
    EXPECT_NE(text(&s, QStringLiteral("eys-tier-0")), QString());

    // Closed without a pick: nothing changes.
    picker = openPicker(s, 0);
    ASSERT_NE(picker, nullptr);
    picker->reject();
    processEventsFor(20);
    EXPECT_EQ(field(&s, QStringLiteral("eys-coef-0"))->text(), QStringLiteral("4"));
}

TEST_F(EysScreenTest, ShippedWithoutTablesSaysSoAndStillScores)
{
    // No tier table and no cut-off lists: the picker still opens but offers a message in place of
    // the search field.
    setEysReferenceTextsForTests(std::nullopt, {});
    EysPuanScreen s;
    s.resize(1000, 720);
    s.show();
    EysDistrictPicker* picker = openPicker(s, 0);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->searchField(), nullptr);
    EXPECT_EQ(
        text(picker, QStringLiteral("eys-district-missing")),
        QStringLiteral("İlçe kademe tablosu (SEGE-2022) bu sürümde yok; katsayıyı EYS panelinizden bakarak girin."));
    saveScreenshot(picker, QStringLiteral("eys_picker_missing"));
    picker->reject();
    processEventsFor(20);
    fillRow(s, 0, QStringLiteral("7"), QStringLiteral("4"));
    s.calculate();
    EXPECT_EQ(s.shownScore(), 35);
    EXPECT_EQ(text(&s, QStringLiteral("eys-cutoff-summary")),
              QStringLiteral("Bu dönemin taban puan listesi bu sürümde yok."));
    EXPECT_FALSE(s.findChild<QPushButton*>(QStringLiteral("eys-cutoff-toggle"))->isVisibleTo(&s));
    // The period box and the note stay although the list is absent, and the score of 7 × 4 + 7 =
    // 35 does not depend on either table.
    EXPECT_TRUE(s.findChild<QComboBox*>(QStringLiteral("eys-cutoff-period"))->isVisibleTo(&s));
    EXPECT_NE(text(&s, QStringLiteral("eys-cutoff-note")), QString());
}

TEST_F(EysScreenTest, LooksRightWideAndNarrowWithLargeText)
{
    for (const bool withData : {false, true}) {
        if (withData)
            useFixture();
        else
            setEysReferenceTextsForTests(std::nullopt, {});
        for (const auto& [size, scale, name] : {std::tuple{QSize(1000, 720), 1.0, QStringLiteral("wide")},
                                                std::tuple{QSize(380, 720), 1.3, QStringLiteral("narrow")}}) {
            // The brightness and text scale are set before the screen is built, so that it is laid
            // out with them from the start.
            applyAppearance(Brightness::light, scale);
            EysPuanScreen s;
            fillRow(s, 0, QStringLiteral("7"), QStringLiteral("4"), QStringLiteral("Sorgun"));
            s.addRow();
            fillRow(s, 1, QStringLiteral("5"), QStringLiteral("2"));
            flip(&s, QStringLiteral("eys-transfer"));
            // Marking the first row brings in the reduction lines, which makes the result longer:
            // 50 points less half of the row's 35 give 32.5. With the fixture that still reaches
            // three places, so there is a list to unfold.
            s.findChild<TickRow*>(QStringLiteral("eys-before-transfer-0"))->box()->click();
            s.calculate();
            if (withData)
                s.findChild<QPushButton*>(QStringLiteral("eys-cutoff-toggle"))->click();
            const QString shot = QStringLiteral("eys_")
                                 + (withData ? QStringLiteral("fixture_") : QStringLiteral("missing_")) + name;
            lookAt(&s, size, shot);
            // Only visible scroll areas are measured, so this has to come after lookAt has put the
            // screen up.
            expectFitsWidth(&s, shot);
        }
    }
}
