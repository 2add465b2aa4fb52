// The drug list: introduction, debounced search, filters, the 300-row cap,
// row labels, the empty list and drug-database link notes.
#include "common/test_support.h"
#include "common/themed_look.h"
#include "core/background_tasks.h"
#include "drugs/drug_db_link.h"
#include "drugs/drug_test_support.h"
#include "drugs/ui/paid_drug_detail_screen.h"
#include "drugs/ui/paid_drugs_screen.h"
#include "widgets/app_shell.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

using namespace rudo;

namespace {

using test::applyTheme;
using test::drugMap;
using test::json;

QStringList labelTexts(QWidget* w)
{
    // Skips labels that are themselves hidden, but does not look at their parents. The texts come
    // in tree order, which the tests use with contains() or filter() and not by position.
    QStringList out;
    for (QLabel* l : w->findChildren<QLabel*>())
        if (!l->isHidden())
            out << l->text();
    return out;
}

// Turns push into a task of its own, so a test can start it detached and carry on while the page
// is being opened.
QCoro::Task<> pushPage(AppShell* shell, QWidget* page) { co_await shell->push(page); }

QStringList tileNames(PaidDrugsScreen* s)
{
    QStringList out;
    // Sees just the tiles that exist so far. Rows out of view are built late, so a test with a
    // long list has to call buildAllRows() first.
    for (QFrame* tile : s->findChildren<QFrame*>(QStringLiteral("drugTile")))
        out << tile->findChildren<QLabel*>().value(0)->text();
    return out;
}

class PaidDrugsScreenTest : public test::DrugTest {
protected:
    void SetUp() override
    {
        test::DrugTest::SetUp();
        // Starts from the normal text scale, whatever scale an earlier test used.
        applyTheme(1.0);
    }
    void TearDown() override
    {
        // The page is destroyed before the base fixture takes down the data it shows.
        shell.reset();
        applyTheme(1.0);
        test::DrugTest::TearDown();
    }

    // A small list: two categories, one drug outside EK-4/A, one unpaid, one
    // with SGK codes, prescription types Normal, Mor and Kırmızı.
    static void putSample()
    {
        // The counts in the tests follow from this list: five drugs, four "Beşeri" and one "Mama",
        // one with an SGK code, one outside EK-4/A and two marked unpaid. The barcodes share their
        // first ten digits, so one query can find them all. ALFA is stored after ZETA, which lets
        // a test see that results are sorted by name.
        test::putDrugs({
            drugMap("8690000000011", "PAROL 500 MG TABLET",
                    json(R"({"category":"Beşeri","prescriptionType":"Normal","activeSubstance":"PARASETAMOL",
                             "company":"ATABAY","sgkCodes":[{"code":"SGKF01","name":"PARASETAMOL"}]})")),
            drugMap("8690000000028", "MORFIN 10 MG AMPUL", json(R"({"category":"Beşeri","prescriptionType":"Mor"})")),
            drugMap("8690000000035", "ZETA KIRMIZI AMPUL",
                    json(R"({"category":"Beşeri","prescriptionType":"Kırmızı","paymentActive":false})")),
            drugMap("8690000000042", "ALFA MAMA", json(R"({"category":"Mama","paymentActive":false})")),
            drugMap("8690000000059", "BETA KREM", json(R"({"category":"Beşeri","inEk4a":false})")),
        });
    }

    static void putMany(int n)
    {
        std::vector<Record> maps;
        for (int i = 0; i < n; ++i) {
            // The number is too large for 32 bits, hence the LL suffix. Both byte arrays are named
            // variables so that the pointers handed to drugMap stay valid during the call.
            const QByteArray barcode = QByteArray::number(8690000100000LL + i);
            // Starting at 1000 keeps the numbers four digits long for up to 9000 drugs, so name
            // order equals creation order.
            const QByteArray name = "ILAC " + QByteArray::number(1000 + i);
            maps.push_back(drugMap(barcode.constData(), name.constData(), json(R"({"category":"Beşeri"})")));
        }
        test::putDrugs(maps);
    }

    PaidDrugsScreen* open(PaidDrugsScreen* screen, QSize size = QSize(1000, 720))
    {
        // Replaces the previous window and destroys it. Pointers to an earlier screen or its
        // children must not be used afterwards.
        shell = std::make_unique<AppShell>();
        shell->resize(size);
        shell->setRoot(screen);
        shell->show();
        test::processEventsFor(10);
        return screen;
    }
    PaidDrugsScreen* open(PaidDrugFilter filter = {}, QString query = {}, QSize size = QSize(1000, 720))
    {
        // The two empty options are the title and the description that a link note would supply. A
        // call such as open({}, text) reaches this overload because a string cannot stand in for
        // the size that the other one expects second.
        return open(new PaidDrugsScreen(std::nullopt, std::nullopt, std::move(filter), std::move(query)), size);
    }

    // The page is told apart by whether the introduction widget exists, so it has to be removed,
    // not just hidden, when results are shown.
    static bool isIntro(PaidDrugsScreen* s) { return s->findChild<QWidget*>(QStringLiteral("drugListIntro")); }
    // Runs a chip's action (the filter changes once the menu has closed) and
    // waits until the page shows the new filter.
    static void changeFilter(PaidDrugsScreen* s, const std::function<void()>& act)
    {
        // Keeps a copy to compare with, because the filter changes later than the click. An action
        // that leaves the filter as it was runs into the timeout and fails.
        const PaidDrugFilter before = s->filter();
        act();
        ASSERT_TRUE(test::waitFor([&] { return !(s->filter() == before); }));
    }
    static QString chipText(PaidDrugsScreen* s, const char* name)
    {
        auto* chip = s->findChild<QToolButton*>(QLatin1String(name));
        // A missing chip gives a readable placeholder, so the comparison fails with a clear text
        // instead of crashing on null.
        return chip ? chip->text() : QStringLiteral("(yok)");
    }
    static QString countLine(PaidDrugsScreen* s)
    {
        auto* l = s->findChild<QLabel*>(QStringLiteral("drugListCount"));
        // Empty when there is no count line, as on the introduction.
        return l ? l->text() : QString();
    }

    std::unique_ptr<AppShell> shell;
};

TEST_F(PaidDrugsScreenTest, IntroductionShowsSizeCategoriesSgkAndSources)
{
    putSample();
    // The meta is stored before the page is built. One source has extra information and the other
    // does not, to cover both forms of the source line.
    BoxStore::openBox(kPaidDrugMetaBox)
        ->put(QStringLiteral("meta"),
              json(R"({"builtAt":"2026-03-05","sources":[{"name":"SGK EK-4/A","info":"03.2026"},{"name":"TİTCK"}]})"));
    PaidDrugsScreen* s = open();
    ASSERT_TRUE(isIntro(s));
    const QStringList texts = labelTexts(s);
    EXPECT_TRUE(texts.contains(QStringLiteral("5 ilaç")));
    // The one outside product is BETA KREM. It is counted in this clause and is also part of the
    // five in the total.
    EXPECT_TRUE(
        texts.contains(QStringLiteral("Ödenen ilaçlar: SGK EK-4/A Bedeli Ödenecek İlaçlar Listesi; ayrıca "
                                      "EK-4/A dışı 1 aktif e-reçete ürünü. Yukarıdan arayın ya da süzgeç seçin.")));
    // PAROL is the one drug of five with an SGK code.
    EXPECT_TRUE(texts.contains(QStringLiteral("SGK etken madde kodu bağlanan ilaç: 1 / 5")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Kaynaklar")));
    EXPECT_TRUE(texts.contains(QStringLiteral("• SGK EK-4/A — 03.2026")));
    // Without information the dash is left out as well.
    EXPECT_TRUE(texts.contains(QStringLiteral("• TİTCK")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Liste hazırlanma tarihi: 05.03.2026")));
    QStringList chips;
    for (QAbstractButton* b : s->findChildren<QAbstractButton*>(QStringLiteral("categoryChip")))
        chips << b->text();
    // The larger category comes first. BETA KREM counts towards "Beşeri" although it is outside
    // EK-4/A.
    EXPECT_EQ(chips, QStringList({QStringLiteral("Beşeri: 4"), QStringLiteral("Mama: 1")}));
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("drug_list_intro")));
}

// Typing goes into the search as soon as the list opens over another page.
TEST_F(PaidDrugsScreenTest, TheSearchHasTheKeyboardWhenTheListOpens)
{
    putSample();
    // Built by hand instead of through open(), since the list has to be pushed over a page that is
    // already showing.
    shell = std::make_unique<AppShell>();
    shell->resize(1000, 720);
    shell->setRoot(new QWidget);
    shell->show();
    shell->activateWindow();
    // Qt reports a focus widget only for the active window, so the test has to wait for activation
    // before it can say anything about focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(shell.get()));
    auto* s = new PaidDrugsScreen;
    startDetached(pushPage(shell.get(), s), QStringLiteral("test.push"));
    // Pushing takes time, so focus is polled for. On failure the message names the widget that has
    // the focus instead.
    ASSERT_TRUE(test::waitFor([&] { return QApplication::focusWidget() == s->searchField(); }))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    // The keys go to whatever has the focus, not directly to the search field. The text arriving
    // there proves that a user could just start typing.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("parol"));
    EXPECT_EQ(s->searchField()->text(), QStringLiteral("parol"));
}

TEST_F(PaidDrugsScreenTest, IntroductionWithoutMetaOrOutsideDrugs)
{
    // One drug on the list and no meta record: the clause about outside products, the sources and
    // the date line all have nothing to say and fall away.
    test::putDrugs({drugMap("8690000000011", "PAROL", json(R"({"category":"Beşeri"})"))});
    PaidDrugsScreen* s = open();
    const QStringList texts = labelTexts(s);
    EXPECT_TRUE(texts.contains(QStringLiteral(
        "Ödenen ilaçlar: SGK EK-4/A Bedeli Ödenecek İlaçlar Listesi; Yukarıdan arayın ya da süzgeç seçin.")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Kaynaklar")));
    EXPECT_FALSE(s->findChild<QLabel*>(QStringLiteral("drugListBuiltAt")));
}

// The e-prescription list alone (no EK-4/A data, no categories), as the
// built-in pack installs it: no drug counted or labelled as outside EK-4/A or
// unpaid, no list or payment filter, no ": N" chip; a category condition that
// was asked for is dropped too.
TEST_F(PaidDrugsScreenTest, ListWithoutReimbursementDataMakesNoEk4aClaim)
{
    // The second drug is marked unpaid, so the list does contain a value that could be shown by
    // mistake.
    test::putDrugs({
        drugMap("8690000000011", "PAROL 500 MG TABLET", json(R"({"inEk4a":false,"prescriptionType":"Normal"})")),
        drugMap("8690000000028", "GLIFOR 1000 MG", json(R"({"inEk4a":false,"paymentActive":false})")),
    });
    BoxStore::openBox(kPaidDrugMetaBox)
        ->put(QStringLiteral("meta"), json(R"({"builtAt":"2025-06-09","sources":[{"name":"TİTCK"}],
                                               "reimbursementData":false})"));
    // Asks for two conditions that this list cannot answer.
    PaidDrugFilter asked;
    asked.ek4a = Ek4aFilter::outside;
    asked.onlyInactive = true;
    PaidDrugsScreen* s = open(asked);
    // Comparing with a default filter proves that both conditions were dropped. Had they stayed,
    // the user would be filtering by something without a chip to switch it off.
    EXPECT_EQ(s->filter(), PaidDrugFilter{});
    // With the conditions gone and no query, there is nothing to list, so the introduction is
    // shown.
    ASSERT_TRUE(isIntro(s));
    const QString intro = s->findChild<QLabel*>(QStringLiteral("drugListIntroText"))->text();
    EXPECT_EQ(intro, QStringLiteral("Bu liste SGK geri ödeme (EK-4/A) bilgisi içermiyor: bir ilacın SGK'ca ödenip "
                                    "ödenmediği burada gösterilmez; güncel SUT EK-4/A listesinden ya da Medula'dan "
                                    "doğrulayın. Yukarıdan arayın ya da süzgeç seçin."));
    EXPECT_TRUE(s->findChildren<QAbstractButton*>(QStringLiteral("categoryChip")).isEmpty());
    for (const char* hidden : {"chipList", "chipInactive", "chipCategory"})
        EXPECT_FALSE(s->findChild<QToolButton*>(QLatin1String(hidden))) << hidden;
    // SGK codes do not depend on the payment data, so this chip remains.
    EXPECT_TRUE(s->findChild<QToolButton*>(QStringLiteral("chipSgk")));

    // Both barcodes start with these digits, so both drugs must come up, including the one marked
    // unpaid.
    QTest::keyClicks(s->searchField(), QStringLiteral("8690"));
    ASSERT_TRUE(test::waitFor([&] { return !isIntro(s); }));
    s->buildAllRows();
    EXPECT_EQ(tileNames(s).size(), 2);
    // Looks through each tile's own labels, since the introduction and the description may well
    // mention EK-4/A.
    for (QFrame* tile : s->findChildren<QFrame*>(QStringLiteral("drugTile")))
        for (const QString& text : labelTexts(tile))
            EXPECT_FALSE(text.contains(QStringLiteral("EK-4/A")) || text.contains(QStringLiteral("ÖDENMİYOR")))
                << text.toStdString();
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("drug_list_no_reimbursement")));
}

// Drugs without a category beside named ones get the readable "Kategorisiz".
TEST_F(PaidDrugsScreenTest, EmptyCategoryReadsKategorisiz)
{
    // Two drugs without a category against one with: the group without a name is the larger and
    // must come first, as in the chips of the introduction.
    test::putDrugs({drugMap("8690000000011", "PAROL", json(R"({"category":"Beşeri"})")),
                    drugMap("8690000000028", "KREM"), drugMap("8690000000035", "MERHEM")});
    PaidDrugsScreen* s = open();
    QStringList chips;
    for (QAbstractButton* b : s->findChildren<QAbstractButton*>(QStringLiteral("categoryChip")))
        chips << b->text();
    EXPECT_EQ(chips, QStringList({QStringLiteral("Kategorisiz: 2"), QStringLiteral("Beşeri: 1")}));
    QStringList choices;
    // The menu follows the same order but leaves out the counts.
    for (QAction* a : s->findChild<QMenu*>(QStringLiteral("chipCategoryMenu"))->actions())
        choices << a->text();
    EXPECT_EQ(choices, QStringList({QStringLiteral("Kategorisiz"), QStringLiteral("Beşeri")}));
    // Clicking the chip must set a real condition. It keeps the two drugs without a category and
    // drops PAROL, which would not happen if it were taken as no filter at all.
    changeFilter(s, [&] { s->findChildren<QAbstractButton*>(QStringLiteral("categoryChip")).first()->click(); });
    EXPECT_EQ(s->filter().category, QString());
    EXPECT_EQ(chipText(s, "chipCategory"), QStringLiteral("Kategorisiz"));
    EXPECT_EQ(tileNames(s), QStringList({QStringLiteral("KREM"), QStringLiteral("MERHEM")}));
}

TEST_F(PaidDrugsScreenTest, TypingShowsResultsAfterDebounceAndClearingReturnsToIntroduction)
{
    putSample();
    PaidDrugsScreen* s = open();
    EXPECT_TRUE(s->findChild<QToolButton*>(QStringLiteral("drugScanButton"))->isVisibleTo(s));
    // Started before the key is sent, so the measured time is at least as long as the pause has
    // been running.
    QElapsedTimer typed;
    typed.start();
    QTest::keyClicks(s->searchField(), QStringLiteral("p"));
    // No events have been processed since the key, so this check holds even on a slow machine.
    EXPECT_TRUE(isIntro(s)) << "results follow only after the pause";
    test::processEventsFor(50);
    if (typed.elapsed() < PaidDrugsScreen::kDebounceMs) { // a loaded machine may take longer than the pause
        EXPECT_TRUE(isIntro(s)) << "results follow only after the pause";
    }
    // From here on just the outcome counts, not how long it takes.
    ASSERT_TRUE(test::waitFor([&] { return !isIntro(s); }));
    EXPECT_EQ(s->committedQuery(), QStringLiteral("p"));
    EXPECT_FALSE(countLine(s).isEmpty());
    auto* clear = s->findChild<QToolButton*>(QStringLiteral("drugSearchClear"));
    // The clear button shows once there is text to clear.
    ASSERT_TRUE(clear->isVisibleTo(s));
    clear->click();
    EXPECT_TRUE(test::waitFor([&] { return isIntro(s); }));
    EXPECT_TRUE(s->searchField()->text().isEmpty());

    // The second way back: emptying the field itself, without the button, must also return to the
    // introduction.
    QTest::keyClicks(s->searchField(), QStringLiteral("mor"));
    ASSERT_TRUE(test::waitFor([&] { return !isIntro(s); }));
    s->searchField()->clear();
    ASSERT_TRUE(test::waitFor([&] { return isIntro(s); }));
}

TEST_F(PaidDrugsScreenTest, InitialQueryShowsResultsAtOnce)
{
    putSample();
    PaidDrugsScreen* s = new PaidDrugsScreen(std::nullopt, std::nullopt, {}, QStringLiteral("parol"));
    // Checked before the page is shown. The query given to the constructor is searched right away
    // and does not wait for the typing pause.
    EXPECT_EQ(s->searchField()->text(), QStringLiteral("parol"));
    EXPECT_EQ(s->results().size(), 1u);
    open(s);
    // The count and the tile confirm that showing the page keeps the results it was built with.
    EXPECT_EQ(countLine(s), QStringLiteral("1 sonuç"));
    EXPECT_EQ(tileNames(s), QStringList{QStringLiteral("PAROL 500 MG TABLET")});
}

TEST_F(PaidDrugsScreenTest, ResultsStopAtThreeHundredRowsBuiltAsTheyScroll)
{
    // The two sides of the limit: 300 results fit exactly and need no remark, while 301 must say
    // that the list is cut.
    for (int n : {300, 301}) {
        SCOPED_TRACE(n);
        BoxStore::closeAll();
        // Empties the list so that the second round holds its own 301 drugs and nothing from
        // before.
        BoxStore::openBox(kPaidDrugsBox)->clear();
        putMany(n);
        // The repository keeps its drugs in memory, so it has to load again after the box was
        // rewritten.
        PaidDrugRepository::instance().load();
        PaidDrugsScreen* s = open({}, QStringLiteral("ilac"));
        EXPECT_EQ(countLine(s), n == 300 ? QStringLiteral("300 sonuç")
                                         : QStringLiteral("301 sonuç — ilk 300 gösteriliyor, aramayı daraltın"));
        EXPECT_EQ(s->rowCount(), 300);
        // Tiles are built as they scroll into view. The row count is 300 from the start, but the
        // number of built rows is smaller.
        EXPECT_LT(s->builtRowCount(), 300) << "rows out of view are not built yet";
        s->buildAllRows();
        // Counts real widgets after building everything: 300 in both rounds, so the 301st drug
        // gets no tile.
        EXPECT_EQ(s->findChildren<QFrame*>(QStringLiteral("drugTile")).size(), 300);
    }
}

TEST_F(PaidDrugsScreenTest, UnpaidChipAloneListsUnpaidListDrugsInNameOrder)
{
    putSample();
    PaidDrugsScreen* s = open();
    changeFilter(s, [&] { s->findChild<QToolButton*>(QStringLiteral("chipInactive"))->click(); });
    EXPECT_TRUE(s->filter().onlyInactive);
    // BETA KREM is missing because it is outside EK-4/A: the chip means listed but not paid. ZETA
    // was stored before ALFA, so the order shown is by name.
    EXPECT_EQ(tileNames(s), QStringList({QStringLiteral("ALFA MAMA"), QStringLiteral("ZETA KIRMIZI AMPUL")}));
    EXPECT_TRUE(s->findChild<QToolButton*>(QStringLiteral("chipInactive"))->isChecked());
}

TEST_F(PaidDrugsScreenTest, RowLabelsByPrescriptionTypeAndPayment)
{
    putSample();
    // A part of the barcode that the five sample drugs share, so one search brings up a tile for
    // each.
    PaidDrugsScreen* s = open({}, QStringLiteral("8690000000"));
    s->buildAllRows();
    // Finds a tile by a label with exactly this text and gives null if there is none, which the
    // callers assert on before going further.
    auto tileFor = [&](const QString& name) -> QFrame* {
        for (QFrame* t : s->findChildren<QFrame*>(QStringLiteral("drugTile")))
            if (labelTexts(t).contains(name))
                return t;
        return nullptr;
    };
    QFrame* parol = tileFor(QStringLiteral("PAROL 500 MG TABLET"));
    ASSERT_TRUE(parol);
    // An ordinary prescription is the usual case and gets no label.
    EXPECT_FALSE(parol->findChild<QLabel*>(QStringLiteral("tilePrescription")));
    EXPECT_TRUE(labelTexts(parol).contains(QStringLiteral("PARASETAMOL · ATABAY")));
    QFrame* morfin = tileFor(QStringLiteral("MORFIN 10 MG AMPUL"));
    ASSERT_TRUE(morfin);
    auto* mor = morfin->findChild<QLabel*>(QStringLiteral("tilePrescription"));
    ASSERT_TRUE(mor);
    EXPECT_EQ(mor->text(), QStringLiteral("Mor reçete"));
    // The text colour is read from the palette, which is where the label takes it from. The
    // leading FF is the opaque alpha byte.
    EXPECT_EQ(mor->palette().color(QPalette::WindowText), QColor(0xFF6A1B9A));
    QFrame* zeta = tileFor(QStringLiteral("ZETA KIRMIZI AMPUL"));
    ASSERT_TRUE(zeta);
    EXPECT_TRUE(labelTexts(zeta).contains(QStringLiteral("ÖDENMİYOR")));
    EXPECT_EQ(zeta->findChild<QLabel*>(QStringLiteral("tilePrescription"))->palette().color(QPalette::WindowText),
              QColor(0xFFC62828));

    // A tap opens the drug card.
    QTest::mouseClick(morfin, Qt::LeftButton, {}, QPoint(5, 5));
    // Depth 2 means that the card lies on top of the list, so going back returns to it.
    ASSERT_TRUE(test::waitFor([&] { return shell->depth() == 2; }));
    EXPECT_TRUE(qobject_cast<PaidDrugDetailScreen*>(shell->currentPage()));
}

TEST_F(PaidDrugsScreenTest, MenuChipsSetAndResetOneConditionAndCategoryChipReplacesTheFilter)
{
    putSample();
    PaidDrugsScreen* s = open();
    // Picks a menu entry by its text and waits for the filter to follow. The menu is named after
    // its chip with "Menu" added. A failed assertion in here leaves the lambda, not the test.
    auto choose = [&](const char* chip, const QString& item) {
        auto* menu = s->findChild<QMenu*>(QLatin1String(chip) + QStringLiteral("Menu"));
        ASSERT_TRUE(menu);
        QAction* action = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == item)
                action = a;
        ASSERT_TRUE(action) << item.toStdString();
        changeFilter(s, [&] { action->trigger(); });
    };
    // Two choices one after the other: the second must add to the first and not replace it.
    choose("chipPrescription", QStringLiteral("Kırmızı"));
    choose("chipList", QStringLiteral("Yalnızca EK-4/A (ödenen)"));
    EXPECT_EQ(s->filter().prescriptionType, QStringLiteral("Kırmızı"));
    EXPECT_EQ(s->filter().ek4a, Ek4aFilter::only);
    EXPECT_EQ(chipText(s, "chipPrescription"), QStringLiteral("Kırmızı reçete"));
    EXPECT_EQ(chipText(s, "chipList"), QStringLiteral("Yalnızca EK-4/A"));
    // A chip without a condition shows its general name and an arrow; the two above show the
    // chosen value.
    EXPECT_EQ(chipText(s, "chipSgk"), QStringLiteral("SGK kodu  ▾"));
    // ZETA is marked unpaid and still appears, because this choice asks for membership of the list
    // and not for active payment.
    EXPECT_EQ(tileNames(s), QStringList{QStringLiteral("ZETA KIRMIZI AMPUL")});
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("drug_list_filtered")));

    // Resetting one chip leaves the other condition alone.
    changeFilter(s, [&] { s->findChild<QToolButton*>(QStringLiteral("chipListReset"))->click(); });
    EXPECT_EQ(s->filter().ek4a, Ek4aFilter::any);
    EXPECT_EQ(s->filter().prescriptionType, QStringLiteral("Kırmızı"));

    changeFilter(s, [&] { s->findChild<QToolButton*>(QStringLiteral("chipPrescriptionReset"))->click(); });
    // The last condition is gone and there is no query, so the introduction with its category
    // chips is back.
    ASSERT_TRUE(isIntro(s));
    QAbstractButton* mama = nullptr;
    for (QAbstractButton* b : s->findChildren<QAbstractButton*>(QStringLiteral("categoryChip")))
        if (b->text() == QStringLiteral("Mama: 1"))
            mama = b;
    ASSERT_TRUE(mama);
    changeFilter(s, [&] { mama->click(); });
    // The complete filter is compared, so a condition left over from the earlier choices would be
    // noticed.
    PaidDrugFilter expected;
    expected.category = QStringLiteral("Mama");
    EXPECT_EQ(s->filter(), expected);
    EXPECT_EQ(tileNames(s), QStringList{QStringLiteral("ALFA MAMA")});
}

TEST_F(PaidDrugsScreenTest, NoMatchAndEmptyList)
{
    putSample();
    PaidDrugsScreen* s = open({}, QStringLiteral("yokboyle"));
    EXPECT_TRUE(labelTexts(s).contains(QStringLiteral("Eşleşen ilaç bulunamadı.")));
    // The page is closed before the list underneath it is emptied.
    shell.reset();

    BoxStore::openBox(kPaidDrugsBox)->clear();
    // Clearing the box is not enough: the repository would go on serving the drugs it has in
    // memory.
    PaidDrugRepository::instance().load();
    s = open();
    // Filtering by the word leaves exactly this one label, so no count, introduction or other text
    // about drugs is shown beside it.
    EXPECT_EQ(labelTexts(s).filter(QStringLiteral("ilaç"), Qt::CaseInsensitive),
              QStringList{QStringLiteral("Ödenen ilaç listesi henüz yüklenmedi.\n\nİlaç listesi veri paketiyle "
                                         "gelir; veri paketi kurulduğunda ya da güncellendiğinde burada görünür.")});
    // With nothing to search, the field and the filter bar are not built at all.
    EXPECT_FALSE(s->searchField());
    EXPECT_FALSE(s->findChild<QWidget*>(QStringLiteral("drugFilterBar")));
}

TEST_F(PaidDrugsScreenTest, NoMatchIsOneWholeCentredLineAtEveryWidth)
{
    putSample();
    // A phone-like width, a middle one and a wide one, as a label can be squeezed or pushed aside
    // differently in each.
    for (const int width : {360, 700, 1280}) {
        SCOPED_TRACE(width);
        PaidDrugsScreen* s = open({}, QStringLiteral("yokboyle"), QSize(width, 800));
        auto* text = s->findChild<QLabel*>(QStringLiteral("drugListNoMatchText"));
        ASSERT_TRUE(text);
        // Sizes mean nothing until the layout has run, so the test waits for a visible label with
        // some height.
        ASSERT_TRUE(test::waitFor([&] { return text->isVisible() && text->height() > 0; }));
        const QFontMetrics fm(text->font());
        const QRect inner = text->contentsRect();
        // One line, and all of it: as wide as its text needs and as tall as a line.
        EXPECT_GE(inner.width(), fm.horizontalAdvance(text->text()));
        EXPECT_GE(inner.height(), fm.height());
        // Text wrapped onto a second line would need at least two line spacings.
        EXPECT_LT(text->heightForWidth(text->width()), 2 * fm.lineSpacing());
        // Centred in the screen.
        const int centre = text->mapTo(s, inner.center()).x();
        EXPECT_NEAR(centre, s->width() / 2, 16);
        if (width == 1280) {
            EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("drug_list_no_match")));
        }
        shell.reset();
    }
}

TEST_F(PaidDrugsScreenTest, LinkNoteOpensPrefilteredListWithResultsAtOnce)
{
    putSample();
    // Goes from note text to page: the parsed condition becomes the filter and an empty
    // description becomes no description. The link is used without a check, so the note passed in
    // must be one that parses.
    auto build = [](const QString& note) {
        const std::optional<DrugDbLink> link = parseDrugDbLink(note);
        PaidDrugFilter filter;
        filter.prescriptionType = link->prescriptionType;
        return new PaidDrugsScreen(QStringLiteral("Kırmızı reçeteliler"),
                                   link->description.isEmpty() ? std::nullopt : std::optional(link->description),
                                   filter);
    };
    // The first line marks the note as a link, the second holds the condition and the rest is the
    // description shown above the list.
    PaidDrugsScreen* s = open(build(QStringLiteral("§§ILACDB§§\nrecete=Kırmızı\nKırmızı reçeteli ilaçlar")));
    EXPECT_EQ(s->title(), QStringLiteral("Kırmızı reçeteliler"));
    EXPECT_TRUE(labelTexts(s).contains(QStringLiteral("Kırmızı reçeteli ilaçlar")));
    EXPECT_EQ(tileNames(s), QStringList{QStringLiteral("ZETA KIRMIZI AMPUL")});
    shell.reset();
    // A condition without a value counts as no condition. The page then has a title but nothing to
    // filter by, so it starts with the introduction.
    s = open(build(QStringLiteral("§§ILACDB§§\nrecete=")));
    EXPECT_FALSE(s->filter().prescriptionType);
    EXPECT_TRUE(isIntro(s));
}

TEST_F(PaidDrugsScreenTest, LooksRightNarrowWithLargeText)
{
    putSample();
    applyTheme(1.3);
    PaidDrugFilter filter;
    // Two conditions together leave just ZETA, and both chips show as set, which makes the filter
    // bar as wide as it gets in these tests.
    filter.category = QStringLiteral("Beşeri");
    filter.onlyInactive = true;
    open(filter, QString());
    // Narrowed after it was built at the normal width, so the picture shows how an existing page
    // adapts.
    shell->resize(480, 720);
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("drug_list_narrow")));
    // The second picture needs a fresh page, as the introduction appears only without a filter.
    shell.reset();
    open();
    shell->resize(480, 720);
    EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("drug_list_intro_narrow")));
}

} // namespace
