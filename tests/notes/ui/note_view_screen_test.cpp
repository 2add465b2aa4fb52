// The note viewer: lines, heads, links, in-note search, contents, annotation,
// the "Diğer" menu and its PDFs.
#include "notes/ui/note_pdf_print.h"
#include "notes/ui/note_view_screen.h"

#include "common/shell_window.h"
#include "datapacks/ui/provenance_banner.h"
#include "notes/ui/note_line_view.h"
#include "notes/ui/note_link_opener.h"
#include "notes/ui/note_outline_sheet.h"
#include "notes/ui/note_versions_screen.h"
#include "pdf/pdf_export.h"
#include "pdf/pdf_text.h"
#include "personal/annotation_repository.h"
#include "personal/personal_record_boxes.h"
#include "personal/ui/annotation_card.h"
#include "reference/note_versions.h"
#include "reference/reference_boxes.h"
#include "reference/tree_test_support.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/file_dialogs.h"
#include "widgets/material_icons.h"
#include "widgets/snack_bar.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

using namespace rudo;
using rudo::test::processEventsFor;
using rudo::test::waitFor;

namespace {

// Runs the whole viewer inside a real shell window, with the stores of TreeTest beneath it. Tests
// build a note with noteOf, show it with start, and then act either through the widgets or through
// the screen's own methods.
class NoteViewScreenTest : public test::TreeTest {
protected:
    void SetUp() override
    {
        TreeTest::SetUp();
        openReferenceBoxes();
        // The annotation box must be open before a screen is built, since a screen built while it
        // is closed has no annotation button.
        open(kAnnotationsBox);
        shell = window.addShell();
    }
    void TearDown() override
    {
        // A test that stops at a failed ASSERT may leave a dialog open, so dialogs are closed
        // first, then the shell, and the base class finishes last.
        for (QDialog* d : window.findChildren<QDialog*>())
            d->close();
        window.closeShell();
        TreeTest::TearDown();
    }

    // The id is fixed to "n1", which is the key that annotations and stored versions are saved
    // under in the tests below. Passing another menuId moves the note to a different place in the
    // tree.
    static ContentItem noteOf(const QString& text, const char* title = "Not", const char* menuId = "k")
    {
        ContentItem c;
        c.id = QStringLiteral("n1");
        c.menuNodeId = QString::fromUtf8(menuId);
        c.title = QString::fromUtf8(title);
        c.noteText = text;
        return c;
    }
    // The optional search is handed to the constructor, which trims it and runs it after a pause,
    // unlike the search helper below. The short event loop run lets the window lay itself out, so
    // that positions can be measured when this returns.
    NoteViewScreen* start(const ContentItem& item, std::optional<QString> search = std::nullopt)
    {
        shell->setRoot(new QWidget);
        auto* screen = new NoteViewScreen(item, false, std::move(search));
        shell->push(screen);
        window.show();
        processEventsFor(20);
        return screen;
    }
    QString notice() const
    {
        return shell->snackBars()->isShowingMessage() ? shell->snackBars()->currentText() : QString();
    }
    // Runs a query at once instead of waiting for the field's timer. The bar is toggled only while
    // hidden, because a second toggle would close it and clear the field. The query is passed on
    // untrimmed, which the tests with blanks depend on.
    static void search(NoteViewScreen* screen, const QString& query)
    {
        if (!screen->searchBar()->isVisibleTo(screen))
            screen->toggleSearch();
        screen->searchField()->setText(query);
        screen->runSearch();
    }
    // The texts of the line's spans and whether each is bold.
    static std::vector<std::pair<QString, bool>> pieces(NoteViewScreen* screen, int line)
    {
        std::vector<std::pair<QString, bool>> out;
        // 700 is the value of QFont::Bold in Qt 6, so bold and anything heavier counts as bold.
        for (const NoteSpan& s : screen->spansForLine(line))
            out.emplace_back(s.text, s.format.fontWeight() >= 700);
        return out;
    }
    static QString manyLines(int n, const QString& pattern)
    {
        QStringList lines;
        for (int i = 0; i < n; ++i)
            lines << pattern.arg(i);
        return lines.join(QLatin1Char('\n'));
    }
    // Hidden dialogs are skipped, so a dialog that was closed but not yet deleted counts as gone,
    // and a reopened one is found in its place.
    QDialog* dialogNamed(const char* name) const
    {
        for (QDialog* d : window.findChildren<QDialog*>(QString::fromLatin1(name)))
            if (d->isVisible())
                return d;
        return nullptr;
    }

    test::ShellWindow window;
    AppShell* shell = nullptr;
};

} // namespace

TEST_F(NoteViewScreenTest, AnEmptyNoteHasOneEmptyLineNoContentsAndZeroHits)
{
    ContentItem item = noteOf(QString());
    // The note now has no text at all, which is a different state from an empty string. It must
    // still give one empty line, so that line numbers and document blocks agree.
    item.noteText.reset();
    NoteViewScreen* screen = start(item);
    EXPECT_EQ(screen->lines(), QStringList{QString()});
    EXPECT_EQ(screen->lineView()->document()->blockCount(), 1);
    EXPECT_EQ(screen->outlineButton(), nullptr);
    EXPECT_EQ(screen->findChild<QToolButton*>(QStringLiteral("not-icindekiler")), nullptr);
    EXPECT_EQ(screen->deepLinkRef(), QStringLiteral("i:n1"));
    EXPECT_EQ(screen->appBar()->title(), QStringLiteral("Not"));
    EXPECT_NE(screen->banner(), nullptr);
    EXPECT_FALSE(screen->searchBar()->isVisible());
    // An unused search leaves the counter empty, while a search without hits shows "0/0". The two
    // blanks in the loop are a real query and not an empty one.
    EXPECT_TRUE(screen->counter()->text().isEmpty());
    for (const char* q : {"a", "  ", "ilaç"}) {
        search(screen, QString::fromUtf8(q));
        EXPECT_EQ(screen->counter()->text(), QStringLiteral("0/0")) << q;
        EXPECT_FALSE(screen->nextButton()->isEnabled());
    }
}

TEST_F(NoteViewScreenTest, TheInitialSearchIsTrimmedRunsAfterAPauseAndShowsTheFirstHit)
{
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << (i == 120 || i == 150 || i == 180 ? QStringLiteral("Satır %1: böbrek yetmezliği").arg(i)
                                                   : QStringLiteral("Satır %1").arg(i));
    NoteViewScreen* screen = start(noteOf(lines.join(QLatin1Char('\n'))), QStringLiteral("  böbrek  "));
    EXPECT_TRUE(screen->searchBar()->isVisible());
    EXPECT_EQ(screen->searchField()->text(), QStringLiteral("böbrek"));
    EXPECT_EQ(screen->searchButton()->toolTip(), QStringLiteral("Aramayı kapat"));
    // The search waits on a timer, so its result is polled for rather than read straight after
    // start.
    ASSERT_TRUE(waitFor([&] { return !screen->matches().empty(); }, 1000));
    EXPECT_EQ(screen->matches().size(), 3u);
    EXPECT_EQ(screen->currentMatch(), 0);
    EXPECT_EQ(screen->counter()->text(), QStringLiteral("1/3"));
    EXPECT_EQ(screen->lineOfMatch(0), 120);

    // The first hit is orange, the others yellow, on black text.
    const auto marked = [&](int line) {
        for (const NoteSpan& s : screen->spansForLine(line))
            if (s.format.hasProperty(QTextFormat::BackgroundBrush))
                return std::make_pair(s.text, s.format.background().color());
        return std::make_pair(QString(), QColor());
    };
    EXPECT_EQ(marked(120).first, QStringLiteral("böbrek"));
    EXPECT_EQ(marked(120).second, QColor(0xFF, 0xAB, 0x40));
    EXPECT_EQ(marked(150).second, QColor(0xFF, 0xEB, 0x3B));
    // Span 0 is "Satır 120: " and span 1 is the hit.
    EXPECT_EQ(screen->spansForLine(120)[1].format.foreground().color(), QColor(Qt::black));

    // The line of the hit sits about 30 % down the view.
    NoteLineView* view = screen->lineView();
    const double lineHeight = view->fontMetrics().lineSpacing();
    // lineTop is measured from the top of the viewport: in a view 600 pixels high the line should
    // start near 180. One line height and 2 pixels are allowed, as the scroll position need not
    // hit the target exactly.
    EXPECT_NEAR(view->lineTop(120), 0.3 * view->viewport()->height(), lineHeight + 2);
    EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("note_view_search")));

    // Next wraps from the last to the first, previous from the first to the last.
    screen->nextMatch();
    screen->nextMatch();
    EXPECT_EQ(screen->counter()->text(), QStringLiteral("3/3"));
    // The jump is animated, so the position means nothing until the animation has stopped.
    ASSERT_TRUE(waitFor([&] { return view->scrollAnimation()->state() == QAbstractAnimation::Stopped; }, 1000));
    EXPECT_NEAR(view->lineTop(180), 0.3 * view->viewport()->height(), lineHeight + 2);
    // Return in the field acts as "next". It steps from index 2 round to 0, and the previous
    // button then goes back from 0 to 2.
    QTest::keyClick(screen->searchField(), Qt::Key_Return);
    EXPECT_EQ(screen->currentMatch(), 0);
    QTest::mouseClick(screen->previousButton(), Qt::LeftButton);
    EXPECT_EQ(screen->currentMatch(), 2);

    // Closing the bar clears the field, and the marks go with the next search.
    QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
    EXPECT_FALSE(screen->searchBar()->isVisible());
    EXPECT_TRUE(screen->searchField()->text().isEmpty());
    // The field is empty at once, but the old matches stay until the delayed search has run with
    // the empty query.
    ASSERT_TRUE(waitFor([&] { return screen->matches().empty(); }, 1000));
    EXPECT_TRUE(marked(120).first.isEmpty());
    EXPECT_TRUE(screen->counter()->text().isEmpty());
}

TEST_F(NoteViewScreenTest, SearchLowersTurkishLettersFindsNoOverlapsAndKeepsBlanks)
{
    NoteViewScreen* screen = start(noteOf(QStringLiteral("İLAÇ Ilaç ılaç\naaaa\nilac  x")));
    // Hits are offsets into the whole text with one newline between lines, not into a line: "aaaa"
    // starts at 15 and "ilac" at 20. Dotted and dotless i count as the same letter, but ç and c do
    // not, so "ilaç" and "ilac" have no hit in common. After a hit the search goes on behind it,
    // so "aa" is found at 15 and 17 but not at 16.
    const std::pair<const char*, std::vector<int>> cases[] = {
        {"ilaç", {0, 5, 10}}, {"ilac", {20}}, {"aa", {15, 17}}, {"  ", {24}}, {"c  ", {23}}, {"yok", {}},
    };
    for (const auto& [q, hits] : cases) {
        search(screen, QString::fromUtf8(q));
        EXPECT_EQ(screen->matches(), hits) << q;
    }
}

TEST_F(NoteViewScreenTest, ClauseSubheadingsAndArticleHeadsAreBold)
{
    // The parts add up to 4 + 86 + 1 = 91 characters. It has the number and the colon of a
    // subheading and is refused for its length alone.
    const QString longClause = QStringLiteral("(3) ") + QString(86, QLatin1Char('x')) + QStringLiteral(":");
    ASSERT_EQ(longClause.size(), 91);
    NoteViewScreen* screen = start(noteOf(QStringList{
        QStringLiteral("(3) Aşağıdaki belgeler istenir:"), longClause, QStringLiteral("(3) Aşağıdaki belgeler istenir"),
        QStringLiteral("Geçici Madde 2 – Bu madde yürürlüktedir."), QStringLiteral("MADDE 7"),
        QStringLiteral("b) Reçete;"), QStringLiteral("Ek Madde 3/A- Ek"), QStringLiteral("<b>x</b>")}
                                              .join(QLatin1Char('\n'))));
    // A subheading is one bold span over the full line and also takes the theme's primary colour.
    const auto sub = screen->spansForLine(0);
    ASSERT_EQ(sub.size(), 1u);
    EXPECT_EQ(sub[0].format.fontWeight(), 700);
    EXPECT_EQ(sub[0].format.foreground().color(), AppTheme::current().scheme.primary);
    using P = std::vector<std::pair<QString, bool>>;
    EXPECT_EQ(pieces(screen, 1), (P{{longClause, false}}));
    EXPECT_EQ(pieces(screen, 2), (P{{QStringLiteral("(3) Aşağıdaki belgeler istenir"), false}}));
    // The head ends before the blank and the dash, so these stay in normal weight. The same holds
    // for "Ek Madde 3/A", where the letter after the slash still belongs to the head.
    EXPECT_EQ(pieces(screen, 3),
              (P{{QStringLiteral("Geçici Madde 2"), true}, {QStringLiteral(" – Bu madde yürürlüktedir."), false}}));
    EXPECT_EQ(pieces(screen, 4), (P{{QStringLiteral("MADDE 7"), true}}));
    EXPECT_EQ(pieces(screen, 5), (P{{QStringLiteral("b) Reçete;"), true}}));
    EXPECT_EQ(pieces(screen, 6), (P{{QStringLiteral("Ek Madde 3/A"), true}, {QStringLiteral("- Ek"), false}}));
    // Note text is shown as written, never as mark-up.
    EXPECT_EQ(screen->lineView()->document()->findBlockByNumber(7).text(), QStringLiteral("<b>x</b>"));
    // Blanks around the line and a closing semicolon are accepted. A number needs both brackets,
    // although a letter such as "b)" does with one.
    EXPECT_TRUE(noteSubheading(QStringLiteral("  (12) Başvuru;  ")));
    EXPECT_FALSE(noteSubheading(QStringLiteral("12) Başvuru;")));
}

TEST_F(NoteViewScreenTest, LinksOpenMissingOnesSaySoAndAHitSplitsALink)
{
    QStringList opened;
    // The first hook decides how a link is coloured when drawn, the second whether opening it
    // succeeded. A false result from the second brings up the notice.
    setNoteLinkHandlers([](const QString& ref) { return ref == QStringLiteral("i:var"); },
                        [&opened](QWidget*, QString ref) -> QCoro::Task<bool> {
                            opened << ref;
                            co_return ref == QStringLiteral("i:var");
                        });
    NoteViewScreen* screen = start(
        noteOf(QStringLiteral("Giriş\nBkz. [[bkz:Böbrek dozu::i:var]] ve [[bkz:Eski not::i:yok]].")));
    ASSERT_EQ(screen->lines().at(1), QStringLiteral("Bkz. Böbrek dozu ve Eski not."));
    const NoteLinkColours colours = noteLinkColoursOfTheme();
    const auto spans = screen->spansForLine(1);
    // The line splits into "Bkz. ", the first link, " ve ", the second link and ".", so the links
    // are spans 1 and 3.
    ASSERT_EQ(spans.size(), 5u);
    EXPECT_EQ(spans[1].text, QStringLiteral("Böbrek dozu"));
    EXPECT_EQ(spans[1].format.foreground().color(), colours.link);
    EXPECT_EQ(spans[3].text, QStringLiteral("Eski not"));
    EXPECT_EQ(spans[3].format.foreground().color(), colours.missing);

    // Clicking a piece of a link runs its tap.
    NoteLineView* view = screen->lineView();
    // A cursor rectangle lies on the border between two characters, so the click goes 3 pixels to
    // the right to land on the character after the offset. It is sent to the viewport, since that
    // is the widget that receives mouse events and whose coordinates cursorRect uses.
    const auto clickAt = [&](int line, int offset) {
        QTextCursor c(view->document()->findBlockByNumber(line));
        c.setPosition(c.position() + offset);
        const QRect r = view->cursorRect(c);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 3, r.center().y()));
        processEventsFor(10);
    };
    clickAt(1, 6);
    EXPECT_TRUE(waitFor([&] { return opened == QStringList{QStringLiteral("i:var")}; }))
        << opened.join(u',').toStdString();
    // The second link covers 20 to 28, so 21 is inside it.
    clickAt(1, 21);
    EXPECT_TRUE(waitFor([&] { return opened.size() == 2 && notice() == QStringLiteral("Bu içerik bulunamadı."); }));
    EXPECT_EQ(opened, (QStringList{QStringLiteral("i:var"), QStringLiteral("i:yok")}));
    EXPECT_EQ(notice(), QStringLiteral("Bu içerik bulunamadı."));
    // Offset 1 of the first line is plain text, so this click must not add a ref.
    clickAt(0, 1);
    EXPECT_EQ(opened.size(), 2);

    // A hit across the link's end cuts it into pieces that all open it.
    search(screen, QStringLiteral("dozu ve"));
    const auto split = screen->spansForLine(1);
    QStringList texts;
    QSet<QString> anchors;
    for (const NoteSpan& s : split) {
        texts << s.text;
        if (s.text == QStringLiteral("Böbrek ") || s.text == QStringLiteral("dozu"))
            anchors << s.format.anchorHref();
    }
    EXPECT_EQ(texts, (QStringList{"Bkz. ", "Böbrek ", "dozu", " ve", " ", "Eski not", "."}));
    EXPECT_EQ(anchors.size(), 1);
    // Two pieces without any anchor would also leave a single entry in the set, the empty string,
    // so this check is needed beside the size.
    EXPECT_FALSE(anchors.values().first().isEmpty());
    clickAt(1, 12);
    EXPECT_EQ(opened.last(), QStringLiteral("i:var"));
    EXPECT_EQ(opened.size(), 3);
}

TEST_F(NoteViewScreenTest, CopyingTheTextAndTheLinkAndTheVersionsEntry)
{
    NoteViewScreen* screen = start(noteOf(QStringLiteral("Bkz. [[bkz:Doz::i:x1]] tablosu.")));
    // The menu is built without a parent, so the test owns it and has to delete it.
    std::unique_ptr<QMenu> menu(screen->buildMoreMenu(nullptr));
    QStringList values;
    for (QAction* a : menu->actions())
        values << a->data().toString();
    // The order matters as well as the content, because the entries are triggered by position
    // further down.
    EXPECT_EQ(values, (QStringList{"baglanti", "kopyala", "yazdir", "paylas", "geribildirim"}));
    EXPECT_NE(menu->findChild<QAction*>(QStringLiteral("baglanti-kopyala")), nullptr);
    // The feedback page sends the user to this entry of the "⋮" (Diğer) button.
    EXPECT_EQ(menu->actions().last()->text(), QStringLiteral("Geri bildirim gönder"));
    auto* more = screen->findChild<QToolButton*>(QStringLiteral("not-diger"));
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->toolTip(), QStringLiteral("Diğer"));

    menu->actions().at(1)->trigger();
    // The copy holds the title, a blank line and the text as shown, with the link reduced to its
    // label.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Not\n\nBkz. Doz tablosu."));
    EXPECT_EQ(notice(), QStringLiteral("Not metni kopyalandı"));
    menu->actions().at(0)->trigger();
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("n1")));
    EXPECT_EQ(notice(), QStringLiteral("Bağlantı kopyalandı"));
    screen->runMenuValue(QStringLiteral("geribildirim")); // a stand-in that does nothing yet
    processEventsFor(5);

    // Stored versions add "Değişiklikler", which opens them.
    open(kContentVersionsBox);
    // The menu is built again after each change, because the versions entry is decided while
    // building. An open box without a record for this note does not add it.
    menu.reset(screen->buildMoreMenu(nullptr));
    EXPECT_EQ(menu->findChild<QAction*>(QStringLiteral("note-versions")), nullptr);
    Record list = Record::array();
    const QString old(300, QLatin1Char('e'));
    // "gz" holds the old text in packed form and "n" equals its length of 300 characters.
    list.push_back({{"at", "2026-03-01T10:00:00.000"}, {"gz", NoteVersions::pack(old).toStdString()}, {"n", 300}});
    BoxStore::box(kContentVersionsBox)->put(QStringLiteral("n1"), list);
    menu.reset(screen->buildMoreMenu(nullptr));
    QAction* versions = menu->findChild<QAction*>(QStringLiteral("note-versions"));
    ASSERT_NE(versions, nullptr);
    EXPECT_EQ(versions->text(), QStringLiteral("Değişiklikler"));
    versions->trigger();
    ASSERT_TRUE(waitFor([&] { return qobject_cast<NoteVersionsScreen*>(shell->currentPage()) != nullptr; }));
}

TEST_F(NoteViewScreenTest, TheAnnotationCardFollowsTheEditor)
{
    NoteViewScreen* screen = start(noteOf(QStringLiteral("Metin")));
    ASSERT_NE(screen->annotationButton(), nullptr);
    EXPECT_EQ(screen->annotationButton()->objectName(), QStringLiteral("serh-dugmesi"));
    EXPECT_EQ(screen->annotationButton()->toolTip(), QStringLiteral("Şerh ekle"));
    // The glyph names can be checked only where the icon font is present; elsewhere this part is
    // skipped.
    if (MaterialIcons::isAvailable()) {
        for (const char* glyph : {"edit_note", "sticky_note_2", "search_off", "list", "more_vert"})
            EXPECT_TRUE(MaterialIcons::hasGlyph(QString::fromLatin1(glyph))) << glyph;
    }
    EXPECT_EQ(screen->annotationCard(), nullptr);

    // The editor appears some time after the click, so this waits up to two seconds. It returns
    // null if none came, which the caller must check before using the panel.
    const auto editor = [&]() -> QDialog* {
        QDialog* found = nullptr;
        waitFor([&] { return (found = dialogNamed("serh-editoru")) != nullptr; }, 2000);
        return found;
    };
    const auto press = [&](QDialog* panel, const char* name) {
        QTest::mouseClick(panel->findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
        processEventsFor(20);
    };
    QTest::mouseClick(screen->annotationButton(), Qt::LeftButton);
    QDialog* panel = editor();
    ASSERT_NE(panel, nullptr);
    panel->findChild<QPlainTextEdit*>(QStringLiteral("serh-alani"))->setPlainText(QStringLiteral("Kendi notum"));
    press(panel, "serh-kaydet");
    ASSERT_TRUE(waitFor([&] { return screen->annotationCard() != nullptr; }));
    EXPECT_EQ(screen->annotation()->text, QStringLiteral("Kendi notum"));
    EXPECT_EQ(screen->annotationButton()->toolTip(), QStringLiteral("Şerhimi düzenle"));
    EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("note_view_annotation")));

    // "Vazgeç" and Escape leave the card.
    QTest::mouseClick(screen->annotationCard(), Qt::LeftButton);
    panel = editor();
    ASSERT_NE(panel, nullptr);
    press(panel, "serh-vazgec");
    EXPECT_NE(screen->annotationCard(), nullptr);
    QTest::mouseClick(screen->annotationButton(), Qt::LeftButton);
    panel = editor();
    ASSERT_NE(panel, nullptr);
    QTest::keyClick(panel, Qt::Key_Escape);
    processEventsFor(20);
    EXPECT_NE(screen->annotationCard(), nullptr);

    // Saving blanks removes it.
    QTest::mouseClick(screen->annotationButton(), Qt::LeftButton);
    panel = editor();
    ASSERT_NE(panel, nullptr);
    // The text is three blanks rather than empty, so the save has to ignore white space when it
    // decides to remove the annotation. The stored record must go too, not just the card.
    panel->findChild<QPlainTextEdit*>(QStringLiteral("serh-alani"))->setPlainText(QStringLiteral("   "));
    press(panel, "serh-kaydet");
    ASSERT_TRUE(waitFor([&] { return screen->annotationCard() == nullptr; }));
    EXPECT_FALSE(AnnotationRepository().forContent(QStringLiteral("n1")).has_value());

    // A closed box shows neither button nor card.
    AnnotationRepository().save(QStringLiteral("n1"), QStringLiteral("Not"), QStringLiteral("Var"));
    BoxStore::closeBox(kAnnotationsBox);
    screen = start(noteOf(QStringLiteral("Metin")));
    EXPECT_EQ(screen->annotationButton(), nullptr);
    EXPECT_EQ(screen->annotationCard(), nullptr);
}

TEST_F(NoteViewScreenTest, APetitionPrintsAsAFormItsIntroductionAsANote)
{
    // The note lies in "d1", so it counts as a petition because of the menu above its own. The
    // blanks around that menu's title must not prevent the match.
    putMenu(menu("d", "  DİLEKÇE VE FORM ŞABLONLARI "));
    putMenu(menu("d1", "Eczacı dilekçeleri", QStringLiteral("d")));
    processEventsFor(5);
    const QString petition = QStringLiteral("İL SAĞLIK MÜDÜRLÜĞÜNE\nAdı Soyadı: [Ad Soyad]\n[ ] Onaylıyorum");
    QList<QPair<QString, QStringList>> printed;
    // Takes the place of the printer. The text is read back out of the finished PDF, so the checks
    // cover what would be on paper.
    setNotePrintOverride([&printed](const QByteArray& pdf, const QString& job) {
        printed.append({job, extractPdfPages(pdf)});
    });

    NoteViewScreen* screen = start(noteOf(petition, "Ruhsat dilekçesi", "d1"));
    EXPECT_TRUE(screen->isDilekceSablonu());
    screen->runMenuValue(QStringLiteral("yazdir"));
    ASSERT_TRUE(waitFor([&] { return printed.size() == 1; }));
    EXPECT_EQ(printed[0].first, QStringLiteral("Ruhsat dilekçesi.pdf"));
    const QString form = printed[0].second.join(QLatin1Char('\n'));
    // Printed as a form, the page must not show the bracketed placeholder as literal text.
    EXPECT_FALSE(form.contains(QStringLiteral("[Ad Soyad]"))) << form.toStdString();

    // Text and menu are the same as before; the title alone, even with blanks in front, makes it
    // an introduction. It is then printed as written, with the brackets.
    screen = start(noteOf(petition, "  Bu bölüm hakkında bilgi", "d1"));
    EXPECT_FALSE(screen->isDilekceSablonu());
    screen->runMenuValue(QStringLiteral("yazdir"));
    ASSERT_TRUE(waitFor([&] { return printed.size() == 2; }));
    EXPECT_TRUE(printed[1].second.join(QLatin1Char('\n')).contains(QStringLiteral("[Ad Soyad]")));
    // The progress dialog must be gone once the job has been handed over.
    EXPECT_EQ(dialogNamed("pdf-hazirlaniyor"), nullptr);

    // An unknown menu is no petition.
    EXPECT_FALSE(start(noteOf(petition, "X", "yok"))->isDilekceSablonu());
}

TEST_F(NoteViewScreenTest, AFailedPrintShowsTheMaskedErrorAndSharingSaves)
{
    const QString home = QDir::homePath();
    // The override fails the way an export does, with a path below the home directory in its
    // message. The dialog must keep the message and hide that directory.
    setNotePrintOverride([home](const QByteArray&, const QString&) {
        throw PdfExportError(QStringLiteral("Yazılamadı: ") + home + QStringLiteral("/belge.pdf"));
    });
    NoteViewScreen* screen = start(noteOf(QStringLiteral("Metin")));
    screen->runMenuValue(QStringLiteral("yazdir"));
    QDialog* error = nullptr;
    ASSERT_TRUE(waitFor([&] { return (error = dialogNamed("pdf-hata")) != nullptr; }));
    EXPECT_EQ(error->windowTitle(), QStringLiteral("PDF oluşturulamadı"));
    const QString text = error->findChild<QLabel*>(QStringLiteral("pdf-hata-metni"))->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Yazılamadı: "))) << text.toStdString();
    // A home directory of "/" would be found in almost any path, so the check is made for longer
    // ones only.
    if (home.size() > 1) {
        EXPECT_FALSE(text.contains(home)) << text.toStdString();
    }
    EXPECT_TRUE(error->findChild<QLabel*>(QStringLiteral("pdf-hata-metni"))->textInteractionFlags()
                & Qt::TextSelectableByMouse);
    QPushButton* close = nullptr;
    for (QPushButton* b : error->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Kapat"))
            close = b;
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    // Closing the dialog must leave the note as the current page.
    EXPECT_TRUE(waitFor([&] { return shell->currentPage() == screen; }));

    // "PDF paylaş" saves where the user chooses; a write error is reported.
    const QString target = test::tempDir() + QStringLiteral("/not.pdf");
    QString suggested;
    // The override replaces the file dialog and answers with a fixed path. It refers to local
    // variables, which must live as long as it is in use.
    setFileSaverOverride([&](const SaveFileRequest& r) {
        suggested = r.suggestedName;
        return std::optional<QString>(target);
    });
    screen->runMenuValue(QStringLiteral("paylas"));
    ASSERT_TRUE(waitFor([&] { return notice().startsWith(QStringLiteral("Kaydedildi: ")); }));
    EXPECT_EQ(suggested, QStringLiteral("Not.pdf"));
    // The size shows that real content was written and not just an empty file created.
    EXPECT_TRUE(QFile(target).size() > 100);
    // The folder does not exist, so choosing the file succeeds and writing it fails. The error has
    // to reach the user as a notice.
    setFileSaverOverride(
        [](const SaveFileRequest&) { return std::optional<QString>(QStringLiteral("/yok/yok/a.pdf")); });
    screen->runMenuValue(QStringLiteral("paylas"));
    ASSERT_TRUE(waitFor([&] { return notice().startsWith(QStringLiteral("Paylaşılamadı: ")); }));
}

TEST_F(NoteViewScreenTest, TheContentsSheetJumpsToTheChosenHeading)
{
    QStringList lines;
    for (int i = 0; i < 400; ++i)
        lines << QStringLiteral("Metin satırı %1").arg(i);
    lines[10] = QStringLiteral("BİRİNCİ BÖLÜM");
    lines[20] = QStringLiteral("1.1 - Amaç");
    lines[300] = QStringLiteral("MADDE 5- Kapsam ve uygulanacak hükümlerin bu yönetmeliğin içinde uzun bir başlık "
                                "olarak yazıldığı hâli");
    NoteViewScreen* screen = start(noteOf(lines.join(QLatin1Char('\n')), "Yönetmelik"));
    ASSERT_NE(screen->outlineButton(), nullptr);
    EXPECT_EQ(screen->outlineButton()->toolTip(), QStringLiteral("İçindekiler"));
    ASSERT_EQ(screen->outline().size(), 3u);

    QTest::mouseClick(screen->outlineButton(), Qt::LeftButton);
    // The sheet may be deleted when it closes. A QPointer then becomes null, so the wait after the
    // click can accept either a deleted or a hidden sheet.
    QPointer<NoteOutlineSheet> sheet;
    ASSERT_TRUE(waitFor([&] {
        sheet = window.findChild<NoteOutlineSheet*>();
        return sheet && sheet->isVisible();
    }));
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("outline-count"))->text(), QStringLiteral("3 başlık"));
    // The height is 70 % of the window's, cut down to a whole number: a window of 601 pixels gives
    // 420.
    EXPECT_EQ(sheet->height(), int(window.height() * 0.7));
    ASSERT_EQ(sheet->rows().size(), 3);
    // Each level indents by 14 pixels on top of a margin of 16, so the article at level 2 starts
    // at 44.
    EXPECT_EQ(sheet->rows()[2]->layout()->contentsMargins().left(), 16 + 14 * 2);
    EXPECT_TRUE(test::saveScreenshot(sheet, QStringLiteral("note_view_outline_sheet")));
    QTest::mouseClick(sheet->rows()[2], Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return !sheet || !sheet->isVisible(); }));
    NoteLineView* view = screen->lineView();
    // A jump from the contents puts the heading a tenth of the way down the view, higher than the
    // 30 % used for search hits.
    const double wanted = 0.1 * view->viewport()->height();
    const int slack = view->fontMetrics().lineSpacing() + 2;
    EXPECT_TRUE(waitFor([&] { return std::abs(view->lineTop(300) - wanted) <= slack; }));
    // The same condition again, but this form prints the actual position if the wait above ran
    // out.
    EXPECT_NEAR(view->lineTop(300), wanted, slack);
}

TEST_F(NoteViewScreenTest, LooksRightInThePaneAndAtLargeTextInANarrowWindow)
{
    QStringList lines{QStringLiteral("MADDE 4 – (1) Bu Yönetmelikte geçen;"),
                      QStringLiteral("a) Bakanlık: Sağlık Bakanlığını,"),
                      QStringLiteral("(2) Reçete ile ilgili belgeler şunlardır:"),
                      QStringLiteral("Ayrıntı için [[bkz:SUT 4.2.28::i:x]] maddesine bakınız."),
                      QString(),
                      QStringLiteral("Geçici Madde 2 – Bu madde yürürlüğe girdiği tarihte uygulanır ve eczacılar "
                                     "bu tarihten sonra düzenlenen reçetelerde yeni hükümleri esas alır.")};
    ContentItem item = noteOf(lines.join(QLatin1Char('\n')), "Eczacılık Yönetmeliği");
    item.source = QStringLiteral("Resmî Gazete");
    item.reviewStatus = QStringLiteral("resmi");
    // Saved before the screen is built, so that the card is part of the pictures.
    AnnotationRepository().save(QStringLiteral("n1"), item.title, QStringLiteral("Denetimde sorulan madde."));
    NoteViewScreen* screen = start(item);
    search(screen, QStringLiteral("reçete"));
    EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("note_view_pushed")));

    // Inside a pane of a wider page.
    shell->setRoot(new QWidget);
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    // The stretch factors 1 and 2 give the note about two thirds of the width, next to an empty
    // widget.
    row->addWidget(new QWidget(page), 1);
    row->addWidget(new NoteViewScreen(item), 2);
    shell->push(page);
    processEventsFor(20);
    EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("note_view_pane")));

    // The scale is set before the screen is built, so that the screen is laid out with the large
    // text from the start.
    TextScale::apply(1.3);
    window.resize(420, 720);
    screen = start(item);
    processEventsFor(20);
    for (QToolButton* b : screen->appBar()->findChildren<QToolButton*>())
        if (b->isVisible()) {
            // With large text in a window 420 pixels wide, each visible button must still lie
            // completely within the app bar.
            EXPECT_TRUE(screen->appBar()->rect().contains(b->geometry())) << b->objectName().toStdString();
        }
    EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("note_view_narrow_large")));
    // The scale is not tied to this window, so it is put back for the tests that follow.
    TextScale::apply(1.0);
}

TEST_F(NoteViewScreenTest, LateLinesNeverDrawnBeforeAreFoundJumpedToMarkedAndOpen)
{
    QStringList opened;
    setNoteLinkHandlers([](const QString&) { return true; },
                        [&opened](QWidget*, QString ref) -> QCoro::Task<bool> {
                            opened << ref;
                            co_return true;
                        });
    QStringList lines;
    for (int i = 0; i < 20000; ++i)
        lines << QStringLiteral("Eczacı reçeteyi satır %1 boyunca okur.").arg(i);
    lines[5] = QStringLiteral("BİRİNCİ BÖLÜM");
    lines[19000] = QStringLiteral("Bkz. [[bkz:Böbrek dozu::i:var]] ve nadirkelime burada.");
    lines[19500] = QStringLiteral("MADDE 40 – Son hükümler");
    NoteViewScreen* screen = start(noteOf(lines.join(QLatin1Char('\n'))));
    NoteLineView* view = screen->lineView();
    const int slack = view->fontMetrics().lineSpacing() + 2;
    // The formats a block was drawn with: the range covering a character.
    const auto drawnAt = [&](int line, int offset) {
        view->grab();
        for (const QTextLayout::FormatRange& r : view->document()->findBlockByNumber(line).layout()->formats())
            if (offset >= r.start && offset < r.start + r.length)
                return r.format;
        return QTextCharFormat();
    };

    // The contents, built on first use, are the whole outline.
    ASSERT_NE(screen->outlineButton(), nullptr);
    // Building the outline directly from the lines gives an independent result to compare with the
    // screen's.
    const std::vector<NoteOutlineEntry> expected = buildNoteOutline(screen->lines());
    EXPECT_EQ(screen->outline(), expected);
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_EQ(expected.back().line, 19500);

    // A term found only on line 19,000 is jumped to and drawn marked there,
    // and the link on that line opens.
    // Typed, so that the search runs once, from its timer.
    screen->toggleSearch();
    // The query is in capitals with a dotted İ, while the note has the word in small letters.
    // Calling the search helper here would run the search directly and then again from the timer.
    screen->searchField()->setText(QStringLiteral("NADİRKELİME"));
    ASSERT_TRUE(waitFor([&] { return !screen->matches().empty(); }));
    ASSERT_EQ(screen->matches().size(), 1u);
    EXPECT_EQ(screen->lineOfMatch(0), 19000);
    EXPECT_NEAR(view->lineTop(19000), 0.3 * view->viewport()->height(), slack);
    // The offset is taken from the screen's lines, in which the link is already reduced to its
    // label. The word starts at 20 there, not at its place in the raw note.
    const int hit = int(screen->lines().at(19000).indexOf(QStringLiteral("nadirkelime")));
    EXPECT_EQ(drawnAt(19000, hit).background().color(), QColor(0xFF, 0xAB, 0x40));
    EXPECT_TRUE(drawnAt(19000, 6).isAnchor());
    // Offset 6 is the second letter of the link's label, which starts at 5 after "Bkz. ".
    QTextCursor c(view->document()->findBlockByNumber(19000));
    c.setPosition(c.position() + 6);
    const QRect r = view->cursorRect(c);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 3, r.center().y()));
    EXPECT_TRUE(waitFor([&] { return opened == QStringList{QStringLiteral("i:var")}; }));

    // The contents jump to the late article, drawn with its bold head.
    QTest::mouseClick(screen->outlineButton(), Qt::LeftButton);
    QPointer<NoteOutlineSheet> sheet;
    ASSERT_TRUE(waitFor([&] {
        sheet = window.findChild<NoteOutlineSheet*>();
        return sheet && sheet->isVisible();
    }));
    ASSERT_EQ(sheet->rows().size(), 2);
    QTest::mouseClick(sheet->rows()[1], Qt::LeftButton);
    // Polled, because the jump is animated and crosses thousands of lines that have not been drawn
    // yet.
    EXPECT_TRUE(waitFor([&] { return std::abs(view->lineTop(19500) - 0.1 * view->viewport()->height()) <= slack; }));
    EXPECT_EQ(drawnAt(19500, 0).fontWeight(), 700);
    // "MADDE 40" is 8 characters long, so 0 lies in the bold head and 12 in the normal text after
    // the dash.
    EXPECT_NE(drawnAt(19500, 12).fontWeight(), 700);
}
