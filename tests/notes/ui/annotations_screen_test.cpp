// "Şerhlerim": the list of annotations, its filter and the opening of their items.
#include "notes/ui/annotations_screen.h"

#include "common/shell_window.h"
#include "common/themed_look.h"
#include "core/tr_date.h"
#include "notes/ui/note_view_screen.h"
#include "personal/annotation_repository.h"
#include "personal/personal_record_boxes.h"
#include "reference/tree_test_support.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/snack_bar.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QVBoxLayout>

using namespace rudo;
using rudo::test::processEventsFor;
using rudo::test::waitFor;

namespace {

using test::ThemedLook;

// Each test gets fresh boxes and a shell window, saves annotations through the repository and
// reads them back from the screen's model. The screen is made by start() and not by SetUp(), so
// the data is stored before the first read.
class AnnotationsScreenTest : public test::TreeTest {
protected:
    void SetUp() override
    {
        TreeTest::SetUp();
        openReferenceBoxes();
        annotations = open(kAnnotationsBox);
        shell = window.addShell();
    }
    void TearDown() override
    {
        // The reverse of SetUp(): the shell and its pages go before the base class ends the set-up
        // they were built on.
        window.closeShell();
        TreeTest::TearDown();
    }

    // Saves an annotation at a given day of March 2026 (a later day is newer).
    static void annotate(const char* id, const char* title, const char* text, int day)
    {
        // The clock is fixed for the save alone, so the date on the card is known: day 4 reads "4
        // Mart 2026". The null QDateTime afterwards takes the fixed day away again.
        TrClock::setNow(QDateTime(QDate(2026, 3, day), QTime(10, 0)));
        AnnotationRepository().save(QString::fromUtf8(id), QString::fromUtf8(title), QString::fromUtf8(text));
        TrClock::setNow({});
    }
    AnnotationsScreen* start()
    {
        // Replaces whatever the shell held, so a test can call start() twice and go on with the
        // new pointer. With the empty root below it the list is at depth 2, and a viewer opened
        // from it at depth 3.
        shell->setRoot(new QWidget);
        auto* screen = new AnnotationsScreen;
        shell->push(screen);
        window.show();
        processEventsFor(20);
        return screen;
    }
    static QStringList titles(AnnotationsScreen* screen)
    {
        QStringList out;
        for (int row = 0; row < screen->listModel()->rowCount(); ++row)
            out << screen->listModel()->index(row).data(AnnotationListModel::TitleRole).toString();
        return out;
    }
    static void tapRow(AnnotationsScreen* screen, int row)
    {
        QListView* list = screen->listView();
        // visualRect() is in viewport coordinates, so the click goes to the viewport and not to
        // the list itself. The row must be in sight, or its centre lies outside the viewport.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(screen->listModel()->index(row)).center());
    }
    QString notice() const
    {
        // An empty string stands for no message on show, which lets waitFor() poll until one
        // appears.
        return shell->snackBars()->isShowingMessage() ? shell->snackBars()->currentText() : QString();
    }

    std::shared_ptr<Box> annotations;
    test::ShellWindow window;
    AppShell* shell = nullptr;
};

const QString kNoAnnotations = QStringLiteral(
    "Henüz şerh yazmadınız.\n\nBir SUT maddesini ya da notu açıp sağ üstteki not simgesine dokunarak kendi "
    "şerhinizi ekleyebilirsiniz. Şerhleriniz yalnızca size aittir ve içerik güncellenince silinmez.");

} // namespace

TEST_F(AnnotationsScreenTest, TheFilterMatchesTextsAndTitlesInTurkishCase)
{
    // The filter word "sut" is only in the text of "a" and only in the title of "b"; "c" has no
    // title, and "d" matches neither "SUT" nor "İlaç".
    annotate("a", "Kardiyoloji", "Bu maddede sut raporu soruluyor.", 1);
    annotate("b", "Sut kuralları 4.2", "Süreye dikkat.", 2);
    annotate("c", "", "ilaç listesi değişti", 3);
    annotate("d", "Diğer", "Başka bir not", 4);
    AnnotationsScreen* screen = start();

    // Newest first, so days 4, 3, 2, 1. The empty title of "c" is replaced by a placeholder.
    EXPECT_EQ(titles(screen), (QStringList{"Diğer", "(başlıksız içerik)", "Sut kuralları 4.2", "Kardiyoloji"}));
    EXPECT_EQ(screen->listModel()->index(0).data(AnnotationListModel::DateRole).toString(),
              QStringLiteral("4 Mart 2026"));
    EXPECT_TRUE(screen->emptyText().isEmpty());

    // "  İlaç " must lose its outer spaces, and its capital İ must fold to the dotted i of "ilaç".
    // The empty filter comes after the others to show that the whole list returns.
    const std::pair<const char*, QStringList> cases[] = {
        {"SUT", {"Sut kuralları 4.2", "Kardiyoloji"}},
        {"  İlaç ", {"(başlıksız içerik)"}},
        {"DİĞER", {"Diğer"}},
        {"", {"Diğer", "(başlıksız içerik)", "Sut kuralları 4.2", "Kardiyoloji"}},
    };
    for (const auto& [filter, expected] : cases) {
        screen->searchField()->setText(QString::fromUtf8(filter));
        EXPECT_EQ(titles(screen), expected) << filter;
    }
    screen->searchField()->setText(QStringLiteral("yok böyle"));
    EXPECT_EQ(screen->listModel()->rowCount(), 0);
    EXPECT_EQ(screen->emptyText(), QStringLiteral("Aramanıza uyan şerh yok."));
    EXPECT_EQ(screen->searchField()->objectName(), QStringLiteral("serh-arama"));
    EXPECT_EQ(screen->searchField()->placeholderText(), QStringLiteral("Şerhlerde ara"));
}

TEST_F(AnnotationsScreenTest, WithoutAnnotationsOrWithoutTheBoxTheLongTextShows)
{
    AnnotationsScreen* screen = start();
    EXPECT_EQ(screen->emptyText(), kNoAnnotations);
    // With nothing stored, a filter must not change the text to the "no match" one, which would
    // hide the hint on how to write a first annotation.
    screen->searchField()->setText(QStringLiteral("x"));
    EXPECT_EQ(screen->emptyText(), kNoAnnotations);
    EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("annotations_empty")));

    annotate("a", "A", "Not", 1);
    // An annotation is stored by now, so the long text can only come from the closed box: the
    // screen has to treat it as an empty list.
    BoxStore::closeBox(kAnnotationsBox);
    screen = start();
    EXPECT_EQ(screen->emptyText(), kNoAnnotations);
}

TEST_F(AnnotationsScreenTest, ATapOpensTheItemAndTheListIsReadAgainOnReturn)
{
    putMenu(menu("k", "Kardiyoloji"));
    putItem(note("n1", "k", 1, "Birinci not"));
    releaseAll();
    // "n1" has a note behind it, "gone" has none. The later day puts "gone" in row 0 and "n1" in
    // row 1.
    annotate("n1", "n1", "Silinecek şerh", 1);
    annotate("gone", "Eski içerik", "Kalan şerh", 2);
    AnnotationsScreen* screen = start();
    ASSERT_EQ(titles(screen), (QStringList{"Eski içerik", "n1"}));

    // The item is gone: the annotation stays and says so.
    tapRow(screen, 0);
    ASSERT_TRUE(waitFor([&] { return !notice().isEmpty(); }));
    EXPECT_EQ(notice(), QStringLiteral("Bu şerhin bağlı olduğu içerik artık yok; şerh metni burada duruyor."));
    EXPECT_EQ(shell->currentPage(), screen);

    // The note viewer opens the item; an annotation deleted meanwhile is gone on return.
    tapRow(screen, 1);
    ASSERT_TRUE(waitFor([&] { return shell->depth() == 3; }));
    auto* viewer = qobject_cast<NoteViewScreen*>(shell->currentPage());
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->item().id, QStringLiteral("n1"));
    // Removed behind the screen's back. The list still shows two rows until pop() brings it to the
    // front and it reads the box again.
    AnnotationRepository().remove(QStringLiteral("n1"));
    EXPECT_EQ(titles(screen).size(), 2); // not read while the viewer is open
    shell->pop();
    ASSERT_TRUE(waitFor([&] { return titles(screen).size() == 1; }));
    EXPECT_EQ(titles(screen), QStringList{"Eski içerik"});

    // The screen goes away while the viewer is open: nothing is read into it.
    annotate("n1", "n1", "Yeni", 3);
    // The save went past the screen, so it has to be told to read. Day 3 is newer than the day 2
    // of "gone", which puts "n1" in row 0.
    screen->reload();
    ASSERT_EQ(titles(screen).front(), QStringLiteral("n1"));
    tapRow(screen, 0);
    ASSERT_TRUE(waitFor([&] { return shell->depth() == 3; }));
    // Drops the list and the viewer together. The events afterwards give whatever waits for the
    // viewer's return a chance to run, and it must not touch the list that is gone.
    shell->setRoot(new QWidget);
    processEventsFor(20);
    EXPECT_EQ(shell->depth(), 1);
}

TEST_F(AnnotationsScreenTest, CardsFitAt1000x720AndAtLargerTextInANarrowWindow)
{
    annotate("a", "SUT 4.2.28 Kardiyoloji ilaçlarının reçetelenmesi ve raporlu kullanım koşulları",
             "Rapor süresi 2026 Şubat'tan beri soruluyor, dikkat. Kontrol tarihi reçetede yazmalı.", 1);
    annotate("b", "", "Kısa şerh.", 2);
    annotate("c", "Antibiyotik",
             "Uzun bir şerh: bu maddede iki ayrı rapor türü var; uzman raporu ile heyet raporu "
             "arasındaki farka bakılmalı, süre sonunda yeni rapor istenir.",
             3);
    for (const double scale : {1.0, 1.3}) {
        ThemedLook look(scale);
        window.resize(scale > 1 ? 420 : 1000, 720);
        AnnotationsScreen* screen = start();
        QListView* list = screen->listView();
        // Every card's row is at least as high as its wrapped text needs.
        const QFont textFont = TextScale::font(13);
        const auto needed = [&](const QModelIndex& index) {
            // Must follow the card's own layout: 24 + 28 + 3 + 10 = 65 px are taken off the
            // viewport width, and 10 + 24 = 34 px are added to the text height below. A change of
            // the card's spacing has to be made here too.
            const int textWidth = list->viewport()->width() - 2 * 12 - 2 * 14 - 3 - 10;
            return QFontMetrics(textFont)
                       .boundingRect(QRect(0, 0, textWidth, 100000), Qt::TextWordWrap,
                                     index.data(AnnotationListModel::TextRole).toString())
                       .height()
                   + 2 * 5 + 2 * 12;
        };
        // The result is dropped on purpose: if the rows do not settle in time, the loop below
        // names each row that is too low.
        waitFor([&] {
            for (int row = 0; row < screen->listModel()->rowCount(); ++row) {
                const QModelIndex index = screen->listModel()->index(row);
                if (list->visualRect(index).height() < needed(index))
                    return false;
            }
            return true;
        });
        for (int row = 0; row < screen->listModel()->rowCount(); ++row) {
            const QModelIndex index = screen->listModel()->index(row);
            EXPECT_GE(list->visualRect(index).height(), needed(index)) << row;
        }
        EXPECT_TRUE(test::saveScreenshot(&window, scale > 1 ? QStringLiteral("annotations_screen_narrow_1_3")
                                                            : QStringLiteral("annotations_screen")));
    }
}

TEST_F(AnnotationsScreenTest, RowsFollowTheWidthAndTheFilter)
{
    // Twelve cards with the same title and text, so at one width they share one height. The days
    // run from 1 to 12 and "kisa" has day 20, so the short card is row 0 and row 1 is a long one.
    for (int i = 0; i < 12; ++i)
        annotate(QByteArray("n").append(QByteArray::number(i)).constData(), "Antibiyotik",
                 "Uzun bir şerh: bu maddede iki ayrı rapor türü var; uzman raporu ile heyet raporu arasındaki farka "
                 "bakılmalı, süre sonunda yeni rapor istenir.",
                 1 + i);
    annotate("kisa", "Kısa", "Kısa şerh.", 20);
    window.resize(1000, 720);
    AnnotationsScreen* screen = start();
    QListView* list = screen->listView();
    // Takes the row in the filtered model, so the same card changes its number when the filter
    // does.
    const auto height = [&](int row) { return list->visualRect(screen->listModel()->index(row)).height(); };
    const int wide = height(1);
    // Narrower, the long texts wrap into more lines; wider again, they come back.
    window.resize(420, 720);
    ASSERT_TRUE(waitFor([&] { return height(1) > wide; }));
    const int narrow = height(1);
    // "RAPOR" is in the twelve long texts but not in the short one, so the long cards move up and
    // row 0 is now comparable with row 1 from before.
    QTest::keyClicks(screen->searchField(), QStringLiteral("RAPOR"));
    EXPECT_EQ(screen->listModel()->rowCount(), 12);
    EXPECT_EQ(height(0), narrow);
    // The width changes while the filter is on. After clear() the long card is row 1 again and
    // must have the height for the new width, not one kept from the narrow window.
    window.resize(1000, 720);
    ASSERT_TRUE(waitFor([&] { return height(0) == wide; }));
    screen->searchField()->clear();
    EXPECT_EQ(screen->listModel()->rowCount(), 13);
    EXPECT_EQ(titles(screen).first(), QStringLiteral("Kısa")); // the newest first
    EXPECT_EQ(height(1), wide);
}
