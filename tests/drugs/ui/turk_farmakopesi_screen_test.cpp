// The pharmacopoeia index screen, its detail dialog and the drug card's section.
#include "common/test_support.h"
#include "common/themed_look.h"
#include "drugs/ui/turk_farmakopesi_screen.h"
#include "drugs/ui/turk_farmakopesi_section.h"
#include "tf_fixture.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/snack_bar.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace rudo;

namespace {

using test::applyTheme;

// Titles come in the order the screen lists its entries, so comparing them with a QStringList
// checks the order as well as the selection.
QStringList shownTitles(const TurkFarmakopesiScreen& s)
{
    QStringList out;
    for (const TfKayit& k : s.shownEntries())
        out << k.ad();
    return out;
}

class TurkFarmakopesiScreenTest : public ::testing::Test {
protected:
    void SetUp() override { test::useTfFixture(); }
    void TearDown() override
    {
        // The shell goes first, while the theme it was built with is still set. Left to the
        // member's own destructor, it would live on past this body and be restyled by the next
        // line.
        shell.reset();
        // The last round of Screenshots leaves the scale at 1.3. Setting it back here also covers
        // a test that an ASSERT ended early, so the next one starts at 1.0.
        applyTheme(1.0);
    }

    // Builds a new shell around a new index screen. A second call replaces the shell, so pointers
    // got from an earlier one must not be used afterwards.
    TurkFarmakopesiScreen* open(const QString& query = {}, QSize size = QSize(1000, 720))
    {
        shell = std::make_unique<AppShell>();
        shell->resize(size);
        auto* screen = new TurkFarmakopesiScreen(query);
        shell->setRoot(screen);
        shell->show();
        // Lets the show and layout events run, because openRow() needs the rows in their final
        // places.
        test::processEventsFor(10);
        return screen;
    }

    // The detail dialog opened by clicking the row.
    TfKayitDialog* openRow(TurkFarmakopesiScreen* screen, int row)
    {
        QListView* list = screen->listView();
        // visualRect() answers in viewport coordinates, so the click goes to the viewport and not
        // to the list itself. An index outside the model gives an empty rectangle: no row is hit
        // and the result is null.
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        // The shown one: a dialog closed before may still wait for its deletion.
        TfKayitDialog* shown = nullptr;
        // The result of waitFor() is dropped on purpose: if no dialog appears in time, shown stays
        // null, and the callers stop at their ASSERT_NE.
        test::waitFor([&] {
            for (TfKayitDialog* d : shell->window()->findChildren<TfKayitDialog*>())
                if (d->isVisible())
                    shown = d;
            return shown != nullptr;
        });
        return shown;
    }

    // openRow() looks for dialogs below this shell's window, so open() must have run before it.
    std::unique_ptr<AppShell> shell;
};

} // namespace

// One screen goes through kind chips, typed search, empty result and clearing. Each step starts
// from the state the one before it left, so the order matters.
TEST_F(TurkFarmakopesiScreenTest, ListsEveryEntryOfTheKindAndSearchesEveryWord)
{
    TurkFarmakopesiScreen* screen = open();
    EXPECT_EQ(screen->findChild<AppBar*>()->title(), QStringLiteral("Türk Farmakopesi Dizini"));
    EXPECT_EQ(screen->searchField()->placeholderText(),
              QStringLiteral("Türkçe, İngilizce ya da Latince ad; TF numarası"));
    // With neither a query nor a kind chosen, all 24 fixture entries are listed; the info line
    // below must give the same number.
    EXPECT_EQ(screen->shownEntries().size(), 24u);
    EXPECT_TRUE(screen->infoLabel()->text().startsWith(QStringLiteral(
        "24 kayıt · TİTCK Türk Farmakopesi 2017 ve Ek 7.1–7.3 dizinleri (www.titck.gov.tr) · "
        "Alındığı tarih: 06.10.2026. Monograf metni telif kapsamındadır, uygulamada yoktur. TİTCK sitesindeki")));
    EXPECT_FALSE(screen->clearAction()->isVisible());
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("tf-partial")), nullptr); // the fixture is complete

    // static_cast does not check the type: this holds only as long as the chips really are push
    // buttons.
    QTest::mouseClick(static_cast<QPushButton*>(screen->chip(TfTur::majistral)), Qt::LeftButton);
    EXPECT_EQ(screen->filter(), TfTur::majistral);
    EXPECT_EQ(screen->shownEntries().size(), 1u);
    EXPECT_TRUE(screen->infoLabel()->text().startsWith(QStringLiteral("1 kayıt · ")));
    // The chip for std::nullopt stands for all kinds. The filter is taken off here so that the
    // search below starts from the full list.
    QTest::mouseClick(static_cast<QPushButton*>(screen->chip(std::nullopt)), Qt::LeftButton);
    EXPECT_EQ(screen->filter(), std::nullopt);

    // The words are typed in the reverse order of the title, in another case and without the ü,
    // and the entry must still be found. Real key events are used here, while later steps set the
    // text directly.
    QTest::keyClicks(screen->searchField(), QStringLiteral("SULFAT abakavir"));
    EXPECT_EQ(shownTitles(*screen), QStringList{"Abakavir sülfat"});
    EXPECT_TRUE(screen->clearAction()->isVisible());
    EXPECT_EQ(screen->clearAction()->toolTip(), QStringLiteral("Temizle"));

    screen->searchField()->setText(QStringLiteral("yokböyle"));
    // The stack shows either the list or the empty label. The count alone would not tell whether
    // the page was switched, so the current widget is compared too.
    auto* body = screen->findChild<QStackedWidget*>();
    EXPECT_EQ(body->currentWidget(), screen->emptyLabel());
    EXPECT_EQ(screen->emptyLabel()->text(), QStringLiteral("Eşleşen kayıt yok."));
    EXPECT_TRUE(screen->infoLabel()->text().startsWith(QStringLiteral("0 kayıt · ")));

    // Clearing has to undo three things together: the text, the page shown in the stack and the
    // narrowed list.
    screen->clearAction()->trigger();
    EXPECT_TRUE(screen->searchField()->text().isEmpty());
    EXPECT_EQ(body->currentWidget(), screen->listView());
    EXPECT_EQ(screen->shownEntries().size(), 24u);
}

TEST_F(TurkFarmakopesiScreenTest, DetailShowsTheFilledRowsAndCopiesTheTfNumber)
{
    // The query given to the constructor must already narrow the list to one entry, which makes
    // row 0 the right one to open.
    TurkFarmakopesiScreen* screen = open(QStringLiteral("abakavir"));
    ASSERT_EQ(screen->shownEntries().size(), 1u);
    TfKayitDialog* dialog = openRow(screen, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isModal() || dialog->windowModality() != Qt::NonModal);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("tf-detail-title"))->text(), QStringLiteral("Abakavir sülfat"));
    // Compared as a whole list, so a missing row, an extra one or a changed order fails.
    EXPECT_EQ(dialog->rowLabels(),
              (QStringList{"Tür", "İngilizce", "Latince", "TF numarası", "Kaynak", "Yayımlandığı yer"}));
    EXPECT_EQ(dialog->rowValue(QStringLiteral("Tür")), QStringLiteral("Monograf"));
    EXPECT_EQ(dialog->rowValue(QStringLiteral("Kaynak")), QStringLiteral("Avrupa Farmakopesi · EP-01/2017:2589"));
    // One line for each place of publication. The two carry different numbers, 2099 and 2098, so
    // the clipboard check below can tell which of them was copied.
    EXPECT_EQ(dialog->rowValue(QStringLiteral("Yayımlandığı yer")),
              QStringLiteral("Ek 7.1 s. 1 (TFB-01/2099:00001)\nTF 2017 Cilt III s. 2 (TFB-01/2098:00001)"));

    // Emptied first, so that text left by an earlier copy cannot satisfy the check.
    QApplication::clipboard()->clear();
    QTest::mouseClick(dialog->findChild<QToolButton*>(QStringLiteral("tf-copy")), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("TFB-01/2099:00001"));
    // Looked up below the dialog and not the shell: the notice has to appear in the dialog the
    // user is working in.
    auto* notices = dialog->findChild<SnackBarHost*>();
    ASSERT_NE(notices, nullptr);
    EXPECT_EQ(notices->currentText(), QStringLiteral("TF numarası kopyalandı"));
    // The dialog is closed before the next one is opened, and its pointer is not used again until
    // openRow() has given a new one.
    dialog->accept();
    test::processEventsFor(10);

    // A general chapter without Latin title has no such row.
    screen->searchField()->setText(QStringLiteral("çözünürlük"));
    dialog = openRow(screen, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->rowLabels(), (QStringList{"Tür", "İngilizce", "TF numarası", "Kaynak", "Yayımlandığı yer"}));
    EXPECT_EQ(dialog->rowValue(QStringLiteral("Kaynak")), QStringLiteral("EANM"));
    dialog->reject();
    test::processEventsFor(10);
}

// Covers a substance without a match, then a combination whose section is followed through its
// notes and rows into the index screen.
TEST_F(TurkFarmakopesiScreenTest, SectionShowsMatchesNotesAndOpensTheIndex)
{
    auto section = std::make_unique<TurkFarmakopesiSection>(QStringLiteral("KALSİYUM"));
    EXPECT_TRUE(section->matches().empty());
    EXPECT_TRUE(section->isHidden());
    // Without matches no search button is made, so code using searchButton() has to allow for
    // null.
    EXPECT_EQ(section->searchButton(), nullptr);

    // The section needs a shell around it here, because its button opens the index as a further
    // page of that shell.
    shell = std::make_unique<AppShell>();
    shell->resize(1000, 720);
    auto* card = new QWidget;
    auto* column = new QVBoxLayout(card);
    auto* tf = new TurkFarmakopesiSection(QStringLiteral("AMPİSİLİN + ÇİNKO + METFORMİN HCL + KLOPİDOGREL"));
    column->addWidget(tf);
    // The stretch takes the spare height, so the section is not pulled to the full height of the
    // page.
    column->addStretch(1);
    shell->setRoot(card);
    shell->show();
    // The matches are waited for and not read at once. There is one for each of the four names
    // between the plus signs; everything below depends on them, hence the ASSERT.
    ASSERT_TRUE(test::waitFor([&] { return tf->matches().size() == 4u; }));
    QStringList notes;
    // Three notes for four names: METFORMİN HCL gets none. The water content wording is the milder
    // one, while a differing salt or hydrate also asks the reader to check the product's
    // substance.
    for (QLabel* l : tf->findChildren<QLabel*>(QStringLiteral("tf-section-note")))
        notes << l->text();
    EXPECT_EQ(
        notes,
        (QStringList{
            "«AMPİSİLİN» su içeriği farklı yazılmış monografla eşleşti.",
            "«ÇİNKO» tuz ya da hidrat yazımı farklı monograflarla eşleşti — ürünün etkin maddesini kontrol edin.",
            "«KLOPİDOGREL» tuz ya da hidrat yazımı farklı monograflarla eşleşti — ürünün etkin maddesini kontrol edin.",
        }));
    // 2 + 4 of the 5 zinc entries + 1 + 3.
    const auto entries = tf->findChildren<QWidget*>(QStringLiteral("tf-section-entry"));
    EXPECT_EQ(entries.size(), 10);
    QStringList first;
    // The labels of one entry, in the order they were created: title and Latin name as rich text,
    // then TF number, place of publication and source.
    for (QLabel* l : entries[0]->findChildren<QLabel*>())
        first << l->text();
    EXPECT_EQ(first, (QStringList{"<b>Ampisilin trihidrat</b>&nbsp;&nbsp;<i>Ampicillinum trihydricum</i>",
                                  "TFB-01/2099:00002", "Ek 7.2 s. 3", "Kaynak: Avrupa Farmakopesi"}));
    EXPECT_TRUE(tf->findChild<QLabel*>(QStringLiteral("tf-section-footer"))
                    ->text()
                    .startsWith(QStringLiteral("TİTCK Türk Farmakopesi 2017 ve Ek 7.1–7.3 dizinleri (www.titck.gov.tr) "
                                               "· Alındığı tarih: 06.10.2026.")));

    ASSERT_NE(tf->searchButton(), nullptr);
    EXPECT_EQ(tf->searchButton()->text(), QStringLiteral("Farmakope dizininde ara"));
    QTest::mouseClick(tf->searchButton(), Qt::LeftButton);
    // The card is the first page and the index the second, so the depth is 2. The check comes
    // before currentPage(), which would otherwise still be the card.
    ASSERT_EQ(shell->depth(), 2);
    auto* screen = qobject_cast<TurkFarmakopesiScreen*>(shell->currentPage());
    ASSERT_NE(screen, nullptr);
    // Only the first of the four names is handed to the search. It finds both forms of ampicillin,
    // the trihydrate and the anhydrous one.
    EXPECT_EQ(screen->searchField()->text(), QStringLiteral("AMPİSİLİN"));
    EXPECT_EQ(shownTitles(*screen), (QStringList{"Ampisilin trihidrat", "Ampisilin, susuz"}));
}

// Runs the same series of pictures twice, at normal scale in a wide window and at 1.3 in a narrow
// one. The tag in the file names keeps the second round from overwriting the first.
TEST_F(TurkFarmakopesiScreenTest, Screenshots)
{
    for (const double scale : {1.0, 1.3}) {
        // The theme is set before any widget of the round exists, so everything is built at that
        // scale.
        applyTheme(scale);
        // Comparing doubles exactly is fine here: scale holds one of the two literals unchanged.
        const QSize size = scale == 1.0 ? QSize(1000, 720) : QSize(400, 720);
        const QString tag = scale == 1.0 ? QStringLiteral("1000x720") : QStringLiteral("narrow_1_3x");
        TurkFarmakopesiScreen* screen = open({}, size);
        EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("tf_screen_") + tag));
        // Nothing sticks out sideways.
        EXPECT_LE(screen->listView()->contentsRect().width(), screen->width());
        screen->setFilter(TfTur::genel);
        EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("tf_screen_genel_") + tag));
        // The filter is taken off before the next query, so the picture shows an empty search over
        // all kinds.
        screen->setFilter(std::nullopt);
        screen->searchField()->setText(QStringLiteral("yokböyle"));
        EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("tf_screen_empty_") + tag));
        screen->searchField()->setText(QStringLiteral("abakavir"));
        TfKayitDialog* dialog = openRow(screen, 0);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(test::saveScreenshot(dialog, QStringLiteral("tf_detail_") + tag));
        // Copying brings up the notice, which the second picture of the dialog is meant to show.
        QTest::mouseClick(dialog->findChild<QToolButton*>(QStringLiteral("tf-copy")), Qt::LeftButton);
        EXPECT_TRUE(test::saveScreenshot(dialog, QStringLiteral("tf_detail_copied_") + tag));
        dialog->reject();
        test::processEventsFor(10);

        // The new shell is complete before the assignment destroys the old one, so both exist for
        // a moment. From here on screen and dialog must not be used.
        shell = std::make_unique<AppShell>();
        shell->resize(size);
        auto* page = new QWidget;
        auto* outer = new QVBoxLayout(page);
        outer->setContentsMargins(0, 0, 0, 0);
        auto* area = new QScrollArea(page);
        // The content follows the width of the viewport but never gets narrower than its own
        // minimum, which is what the width check at the end relies on.
        area->setWidgetResizable(true);
        // With the bar off, content that is too wide would just be cut off at the edge and easy to
        // miss in a picture.
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(16, 16, 16, 16);
        column->addWidget(new TurkFarmakopesiSection(QStringLiteral("AMPİSİLİN + ÇİNKO")));
        column->addWidget(new TurkFarmakopesiSection(QStringLiteral("ASETİLSALİSİLİK ASİT (ASPİRİN)")));
        column->addStretch(1);
        area->setWidget(content);
        outer->addWidget(area);
        shell->setRoot(page);
        shell->show();
        EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("tf_section_") + tag));
        // The end of the range is read after the first picture, when the page has been shown.
        // Scrolling there brings the lower part into the second one.
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        EXPECT_TRUE(test::saveScreenshot(shell.get(), QStringLiteral("tf_section_end_") + tag));
        // If a section's minimum width were larger than the viewport, the resizable content would
        // stay wider than it and fail here.
        EXPECT_LE(content->width(), area->viewport()->width());
        // Gone before the next round changes the scale, so no old page is restyled.
        shell.reset();
    }
}

// A plain TEST without the fixture class, so useTfFixture() is not called and the screen shows the
// built-in index with its 3 entries instead of 24.
TEST(TurkFarmakopesiBuiltInScreenTest, PartialIndexSaysSo)
{
    AppShell shell;
    shell.resize(1000, 720);
    auto* screen = new TurkFarmakopesiScreen;
    shell.setRoot(screen);
    shell.show();
    // This label exists only while the index is incomplete; with the complete fixture the first
    // test expects null for the same name.
    auto* partial = screen->findChild<QLabel*>(QStringLiteral("tf-partial"));
    ASSERT_NE(partial, nullptr);
    EXPECT_TRUE(partial->text().startsWith(QStringLiteral("Yerleşik dizin eksik")));
    EXPECT_EQ(screen->shownEntries().size(), 3u);
    EXPECT_TRUE(test::saveScreenshot(&shell, QStringLiteral("tf_screen_builtin")));
}
