// The field-notes viewer: fields, paragraphs, collapse, search start, tables,
// pictures, the attached document and copying.
#include "notes/ui/lab_param_view_screen.h"

#include "common/shell_window.h"
#include "common/utf8_text.h"
#include "core/app_paths.h"
#include "core/document_launcher.h"
#include "notes/ui/note_image.h"
#include "notes/ui/note_pdf_print.h"
#include "notes/ui/note_table_view.h"
#include "reference/document_store.h"
#include "reference/tree_test_support.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/snack_bar.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace rudo;
using rudo::test::processEventsFor;
using rudo::test::waitFor;

namespace {

// Puts field notes on a page of a real shell. Opening a document is replaced by a recorder, so
// that no program starts and a test can check both what was opened and that nothing was.
class LabParamViewScreenTest : public test::TreeTest {
protected:
    void SetUp() override
    {
        TreeTest::SetUp();
        openReferenceBoxes();
        shell = window.addShell();
        // The function captures this, so TearDown() has to take it out again before the fixture is
        // destroyed. Returning true reports to the launcher that the opening worked.
        DocumentLauncher::setOpenerForTests([this](const QUrl& url) {
            opened << url;
            return true;
        });
    }
    void TearDown() override
    {
        DocumentLauncher::setOpenerForTests({});
        window.closeShell();
        TreeTest::TearDown();
    }
    // The text is taken as it is, so each caller writes the "§§LAB§§" line itself.
    static ContentItem lab(const QString& text, const char* title = "Parametre")
    {
        ContentItem c;
        c.id = QStringLiteral("lab1");
        c.menuNodeId = QStringLiteral("k");
        c.title = u8(title);
        c.noteText = text;
        return c;
    }
    // An empty highlight is the plain way to open a note. A filled one means opened from a search,
    // which changes the starting place and keeps long values whole.
    LabParamViewScreen* start(const ContentItem& item, QStringList highlight = {})
    {
        shell->setRoot(new QWidget);
        auto* screen = new LabParamViewScreen(item, std::move(highlight));
        shell->push(screen);
        window.show();
        processEventsFor(30);
        return screen;
    }
    QString notice() const
    {
        return shell->snackBars()->isShowingMessage() ? shell->snackBars()->currentText() : QString();
    }
    static QStringList paragraphTexts(QWidget* root)
    {
        QStringList out;
        // Goes by the object name, so text in table cells is left out and only the paragraphs
        // between the tables are counted.
        for (auto* p : root->findChildren<NoteSpanText*>(QStringLiteral("paragraf")))
            out << p->toPlainText();
        return out;
    }
    // Where the pictures are looked for.
    QString filesDir() const { return AppPaths::documentsDir() + QStringLiteral("/rudo_files"); }
    void writeImage(const QString& relative, QColor colour = Qt::darkCyan)
    {
        const QString path = filesDir() + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(320, 160, QImage::Format_RGB32);
        image.fill(colour);
        // A failed ASSERT ends only this helper, not the test that called it; the test is still
        // marked as failed.
        ASSERT_TRUE(image.save(path, "PNG"));
    }

    test::ShellWindow window;
    AppShell* shell = nullptr;
    QList<QUrl> opened;
};

} // namespace

TEST_F(LabParamViewScreenTest, AMarkerOnlyNoteIsAnEmptyListWithoutSwitch)
{
    // Nothing but the marker, so there is no field to show; a switch between list and table would
    // have no use.
    LabParamViewScreen* screen = start(lab(u8("§§LAB§§")));
    EXPECT_TRUE(screen->segments().empty());
    EXPECT_FALSE(screen->hasTables());
    EXPECT_EQ(screen->viewSwitch(), nullptr);
    EXPECT_EQ(screen->documentBar(), nullptr);
    EXPECT_EQ(screen->appBar()->title(), u8("Parametre"));
}

TEST_F(LabParamViewScreenTest, ValuesBecomeLedParagraphsAndLongOnesCollapse)
{
    // 901 characters in one word, long enough to be collapsed, while the first field of the same
    // note stays open.
    const QString longValue = QString(901, QLatin1Char('x'));
    // A field is its name, a bar and its value. The value of "Kullanım" is a single line but holds
    // two labels, "Doz:" and "Uyarı:", and each of them starts a paragraph of its own.
    const QString text = u8("§§LAB§§\nKullanım|Doz: 5 mg/gün. Uyarı: Böbrek yetmezliğinde azaltılır.\nUzun|")
                         + longValue;
    LabParamViewScreen* screen = start(lab(text));
    // Comes before any look into a segment's widgets, so the test does not depend on which
    // segments have been filled so far.
    screen->fillAll();
    EXPECT_EQ(paragraphTexts(screen->segmentFrame(0)),
              (QStringList{u8("Doz: 5 mg/gün."), u8("Uyarı: Böbrek yetmezliğinde azaltılır.")}));
    auto* collapsible = screen->segmentFrame(1)->findChild<CollapsibleValue*>();
    ASSERT_NE(collapsible, nullptr);
    EXPECT_FALSE(collapsible->expanded());
    // Room for the clipped text, the button and 10 px of spacing; a value shown whole would be far
    // higher.
    EXPECT_LE(collapsible->height(), CollapsibleValue::kCollapsedHeight + collapsible->toggleButton()->height() + 10);
    test::saveScreenshot(&window, QStringLiteral("lab_collapsed"));
    EXPECT_EQ(collapsible->toggleButton()->text(), u8("Tamamını göster"));
    collapsible->toggleButton()->click();
    EXPECT_EQ(collapsible->toggleButton()->text(), u8("Kısalt"));

    // Opened from a search, the same value is whole.
    LabParamViewScreen* searched = start(lab(text), {QStringLiteral("zzz")});
    // The word "zzz" is not in the note: being opened with a search word at all is enough to leave
    // out the collapsing, so that no hit can lie hidden.
    searched->fillAll();
    EXPECT_EQ(searched->segmentFrame(1)->findChild<CollapsibleValue*>(), nullptr);
}

TEST_F(LabParamViewScreenTest, TheListOpensAtTheFirstSegmentWithASearchWord)
{
    QString text = u8("§§LAB§§");
    // Twelve fields, and only the one with index 2 holds the word. The search word is lower case
    // and the text "Kreatinin", so the match has to ignore case.
    for (int i = 0; i < 12; ++i)
        text += QStringLiteral("\nAlan %1|").arg(i)
                + (i == 2 ? u8("Kreatinin klirensi") : u8("Metin satırı.\nİkinci satır."));
    LabParamViewScreen* found = start(lab(text), {u8("kreatinin")});
    EXPECT_EQ(found->initialSegment(), 2);
    // The segment's y is final only after the layout, and the list scrolls after that; hence the
    // wait. The check below repeats the comparison to print both values if they differ.
    EXPECT_TRUE(waitFor([&] { return found->list()->verticalScrollBar()->value() == found->segmentFrame(2)->y(); }));
    EXPECT_EQ(found->list()->verticalScrollBar()->value(), found->segmentFrame(2)->y());
    // A word found nowhere leaves the list at the top, just like opening without a search.
    LabParamViewScreen* nowhere = start(lab(text), {u8("yokyok")});
    EXPECT_EQ(nowhere->initialSegment(), 0);
    EXPECT_EQ(nowhere->list()->verticalScrollBar()->value(), 0);
}

TEST_F(LabParamViewScreenTest, RunsOfLikeFieldsAndBulletRowsAreTablesOnlyInTableView)
{
    // Three fields in a row have the same labels, "Doz" and "Süre", and become one table. The
    // fourth has three bullet rows with like labels between two plain lines. That makes two
    // segments in the table view and four in the list view.
    const QString text = u8("§§LAB§§\nAmoksisilin|Doz: 500 mg\nSüre: 7 gün\nSefuroksim|Doz: 250 mg\nSüre: 5 gün\n"
                            "Klaritromisin|Doz: 500 mg\nSüre: 10 gün\nEtkenler|Önce\n• Etken: X — Doz: 1 mg\n"
                            "• Etken: Y — Doz: 2 mg\n• Etken: Z — Doz: 3 mg\nSonra");
    LabParamViewScreen* screen = start(lab(text));
    ASSERT_TRUE(screen->hasTables());
    ASSERT_NE(screen->viewSwitch(), nullptr);
    // The tooltip names the view that a click leads to, not the one on show.
    EXPECT_EQ(screen->viewSwitch()->toolTip(), u8("Liste görünümü"));
    ASSERT_EQ(screen->segments().size(), 2u);
    screen->fillAll();
    auto* table = screen->segmentFrame(0)->findChild<NoteTableView*>();
    ASSERT_NE(table, nullptr);
    // The names of the fields fill the first column under "Konu", and their common labels become
    // the other columns. In a bullet table the first label heads the first column instead.
    EXPECT_EQ(table->table().header, (QStringList{u8("Konu"), u8("Doz"), u8("Süre")}));
    auto* bullets = screen->segmentFrame(1)->findChild<NoteTableView*>();
    ASSERT_NE(bullets, nullptr);
    EXPECT_EQ(bullets->table().header, (QStringList{u8("Etken"), u8("Doz")}));
    // The lines before and after the bullets stay paragraphs in their order; only the rows between
    // them go into the table.
    EXPECT_EQ(paragraphTexts(screen->segmentFrame(1)), (QStringList{u8("Önce"), u8("Sonra")}));
    test::saveScreenshot(&window, QStringLiteral("lab_tables"));

    // The segments are divided anew by the click, so the frames are asked for again afterwards and
    // the pointers from the table view are not used any more.
    screen->viewSwitch()->click();
    EXPECT_EQ(screen->viewSwitch()->toolTip(), u8("Tablo görünümü"));
    ASSERT_EQ(screen->segments().size(), 4u);
    screen->fillAll();
    EXPECT_EQ(screen->segmentFrame(3)->findChild<NoteTableView*>(), nullptr);
    test::saveScreenshot(&window, QStringLiteral("lab_list"));
}

TEST_F(LabParamViewScreenTest, TableColumnsCellsAndLinks)
{
    // The first column has 150 px and the others share the rest, but none gets less than 190. With
    // 7 columns at 1000 px the share would be 850 / 6, about 141, so they stay at 190 and the
    // table needs 150 + 6 * 190 = 1290. With 3 columns the share is 850 / 2 = 425.
    EXPECT_EQ(NoteTableView::columnWidths(2, 1000), (std::vector<int>{150, 850}));
    EXPECT_EQ(NoteTableView::naturalWidth(7), 1290);
    EXPECT_EQ(NoteTableView::columnWidths(7, 1000), (std::vector<int>{150, 190, 190, 190, 190, 190, 190}));
    EXPECT_EQ(NoteTableView::columnWidths(3, 1000), (std::vector<int>{150, 425, 425}));

    // Seven headings but a row of only two cells: this gives a table wider than its page and also
    // shows how missing cells are filled.
    NoteTable wide{{u8("A"), u8("B"), u8("C"), u8("D"), u8("E"), u8("F"), u8("G")},
                   {{u8("[[bkz:KÜB::i:42]]"), u8("x")}}};
    shell->setRoot(new QWidget);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    auto* view = new NoteTableView(wide, page);
    column->addWidget(view);
    column->addStretch(1);
    shell->push(page);
    window.show();
    EXPECT_TRUE(waitFor([&] { return view->horizontalScrollBar()->isVisible(); }));
    EXPECT_GT(view->horizontalScrollBar()->maximum(), 0);
    // Row 0 is the header, so row 1 is the first one with data. Of the reference only its label is
    // shown.
    auto* link = view->cell(1, 0)->findChild<NoteSpanText*>();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->toPlainText(), u8("KÜB"));
    EXPECT_EQ(view->linkTaps().size(), 1);
    // A short row gets empty cells.
    EXPECT_NE(view->cell(1, 6), nullptr);
    EXPECT_EQ(view->cell(1, 6)->findChild<NoteSpanText*>(), nullptr);
}

TEST_F(LabParamViewScreenTest, PicturesInsideTheFolderOnly)
{
    writeImage(QStringLiteral("ekg/normal.png"));
    writeImage(QStringLiteral("a.png"), Qt::darkRed);
    // The file really exists, so when its name is refused the reason is its place outside the
    // folder and not that it is missing.
    QFile outside(AppPaths::documentsDir() + QStringLiteral("/disari.png"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.close();
    // Lies in the folder but leads out of it. Comparing the path alone would accept it; the target
    // of the link has to be looked at.
    QFile::link(outside.fileName(), filesDir() + QStringLiteral("/kacak.png"));
    // In the right place but with plain text for content: the name can be found, and only reading
    // the picture fails.
    QFile bad(filesDir() + QStringLiteral("/bozuk.png"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("resim değil");
    bad.close();

    EXPECT_TRUE(resolveNoteImage(QStringLiteral("ekg/normal.png")));
    for (const char* name : {"../disari.png", "ekg/../../disari.png", "kacak.png", "yok.png"})
        EXPECT_FALSE(resolveNoteImage(u8(name))) << name;
    // A full path is refused as well; names count from the pictures' folder.
    EXPECT_FALSE(resolveNoteImage(outside.fileName()));

    // A mark becomes a picture when it has the line to itself, with spaces around it or not.
    // Behind "Şekil:" it stays text. That leaves five pictures out of six marks, and the two that
    // cannot be shown still take their place.
    const QString text = u8("§§LAB§§\nEKG|Önce.\n  [[resim:ekg/normal.png::Normal EKG]]  \nSonra.\n"
                            "[[resim:a.png]]\n[[resim:a.png::]]\nŞekil: [[resim:a.png]]\n[[resim:../disari.png]]\n"
                            "[[resim:bozuk.png]]\nSon satır.");
    LabParamViewScreen* screen = start(lab(text));
    screen->fillAll();
    EXPECT_TRUE(waitFor([&] { return screen->findChildren<NoteImage*>().size() == 5; }));
    const auto images = screen->findChildren<NoteImage*>();
    ASSERT_EQ(images.size(), 5);
    EXPECT_EQ(images[0]->fileName(), u8("ekg/normal.png"));
    EXPECT_EQ(images[0]->caption(), u8("Normal EKG"));
    // Without "::" there is no caption at all, while "::" with nothing after it gives an empty
    // one. The viewer's title keeps them apart: "Görsel" for the first, an empty title for the
    // second.
    EXPECT_FALSE(images[1]->caption());
    EXPECT_EQ(images[2]->caption(), QString());
    auto* outsideMessage = images[3]->findChild<QLabel*>(QStringLiteral("resim-bulunamadi"));
    ASSERT_NE(outsideMessage, nullptr);
    EXPECT_EQ(outsideMessage->text(), u8("Resim bulunamadı: ../disari.png"));
    // A file that cannot be read as a picture gets the same kind of label as one that is not
    // found.
    EXPECT_NE(images[4]->findChild<QLabel*>(QStringLiteral("resim-bulunamadi")), nullptr);
    const QStringList paragraphs = paragraphTexts(screen);
    EXPECT_TRUE(paragraphs.contains(u8("Şekil: [[resim:a.png]]")));
    EXPECT_EQ(paragraphs.last(), u8("Son satır."));
    test::saveScreenshot(&window, QStringLiteral("lab_images"));

    QWidget* viewer = images[1]->openViewer();
    ASSERT_NE(viewer, nullptr);
    processEventsFor(30);
    EXPECT_EQ(viewer->findChild<AppBar*>()->title(), u8("Görsel"));
    test::saveScreenshot(&window, QStringLiteral("lab_image_viewer"));
    // Closes the first viewer before the second is opened, so each one lies directly on the note's
    // page.
    AppShell::popPageOf(viewer);
    processEventsFor(20);
    QWidget* untitled = images[2]->openViewer();
    ASSERT_NE(untitled, nullptr);
    EXPECT_EQ(untitled->findChild<AppBar*>()->title(), QString());
}

TEST_F(LabParamViewScreenTest, TheAttachedDocumentBar)
{
    ContentItem item = lab(u8("§§LAB§§\nKarar|Metin"));
    // An id with no document behind it. The bar appears all the same because the item names a
    // file, and the failure is told only on opening. Without a file name the bar has a general
    // label.
    item.fileId = QStringLiteral("yok");
    LabParamViewScreen* screen = start(item);
    ASSERT_NE(screen->documentBar(), nullptr);
    EXPECT_EQ(screen->documentBar()->findChild<QLabel*>(QStringLiteral("ekli-belge-adi"))->text(), u8("Ekli belge"));
    test::runTask(screen->openDocument());
    EXPECT_EQ(notice(), u8("Belge veritabanında bulunamadı."));

    // This document is in the store, so the notice is about its kind and not about a missing file.
    // The opener must not have been reached, which the empty list proves.
    item.fileId = DocumentStore::put("[Desktop Entry]\nExec=rm -rf ~\n", QStringLiteral("x.desktop"));
    item.fileName = QStringLiteral("x.desktop");
    screen = start(item);
    test::runTask(screen->openDocument());
    EXPECT_EQ(notice(), DocumentLauncher::kCannotOpen);
    EXPECT_TRUE(opened.isEmpty());

    // The name in the store and the name in the item differ on purpose: the bar and the opened
    // file both have to carry the item's name.
    item.fileId = DocumentStore::put("%PDF-1.4", QStringLiteral("karar.pdf"));
    item.fileName = QStringLiteral("Karar 2024.pdf");
    screen = start(item);
    EXPECT_EQ(screen->documentBar()->findChild<QLabel*>(QStringLiteral("ekli-belge-adi"))->text(),
              u8("Karar 2024.pdf"));
    test::runTask(screen->openDocument());
    ASSERT_EQ(opened.size(), 1);
    // What is opened is a copy in the temporary folder, since the document itself lives in the
    // store.
    EXPECT_TRUE(opened.front().toLocalFile().startsWith(AppPaths::tempDir()));
    EXPECT_TRUE(opened.front().toLocalFile().endsWith(QStringLiteral("Karar 2024.pdf")));
}

TEST_F(LabParamViewScreenTest, CopyPutsTitleAndPlainText)
{
    // The reference shows that the copied text is the readable one: its mark-up must not reach the
    // clipboard.
    LabParamViewScreen* screen = start(lab(u8("§§LAB§§\nAd|Bkz. [[bkz:KÜB::i:42]]"), "Başlık"));
    screen->findChild<QToolButton*>(QStringLiteral("metni-kopyala"))->click();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(u8("Başlık\n\n")));
    EXPECT_FALSE(QGuiApplication::clipboard()->text().contains(u8("[[bkz:")));
    EXPECT_EQ(notice(), u8("Not metni kopyalandı"));
    const QByteArray pdf = test::runTask(screen->pdfBytes());
    EXPECT_TRUE(pdf.startsWith("%PDF"));
}

TEST_F(LabParamViewScreenTest, LargeTextInANarrowWindow)
{
    // Scale and width are set before the screen is built, so the first layout is already the
    // narrow one with large text.
    TextScale::apply(1.3);
    window.resize(420, 720);
    const QString text = u8(
        "§§LAB§§\nAmoksisilin|Doz: 500 mg\nSüre: 7 gün\nSefuroksim|Doz: 250 mg\nSüre: 5 gün\n"
        "Klaritromisin|Doz: 500 mg\nSüre: 10 gün\nKullanım|Doz: 5 mg/gün. Uyarı: Böbrek yetmezliğinde "
        "azaltılır. Bkz. [[bkz:KÜB::i:42]] ve ilgili bölümler.");
    LabParamViewScreen* screen = start(lab(text));
    screen->fillAll();
    // Paragraphs get their final height some time after the width is known. The result of the wait
    // is not used, because the loop below prints the text of each paragraph that is still clipped.
    // Both allow 2 px of difference.
    waitFor([&] {
        for (auto* p : screen->findChildren<NoteSpanText*>(QStringLiteral("paragraf")))
            if (p->height() < p->heightForWidth(p->width()) - 2)
                return false;
        return true;
    });
    for (auto* p : screen->findChildren<NoteSpanText*>(QStringLiteral("paragraf")))
        EXPECT_GE(p->height(), p->heightForWidth(p->width()) - 2) << p->toPlainText().toStdString();
    test::saveScreenshot(&window, QStringLiteral("lab_narrow_large"));
    TextScale::apply(1.0);
}

TEST_F(LabParamViewScreenTest, PrintFailuresAreShownMaskedAndLinksShareTheirTaps)
{
    // Makes printing fail with a message that holds the home folder. The notice must still say
    // that the PDF could not be made, but with that path taken out.
    setNotePrintOverride([](const QByteArray&, const QString&) {
        throw std::runtime_error((QDir::homePath() + QStringLiteral("/gizli: yazıcı yok")).toStdString());
    });
    // One text used for two fields, so the references match in both wording and position; a
    // difference in either would be a different case.
    const QString same = u8("Bkz. [[bkz:KÜB::i:42]] bölümü.");
    LabParamViewScreen* screen = start(lab(u8("§§LAB§§\nBir|") + same + u8("\nİki|") + same));
    test::runTask(screen->printAsPdf());
    EXPECT_TRUE(notice().startsWith(u8("PDF oluşturulamadı: "))) << notice().toStdString();
    EXPECT_FALSE(notice().contains(QDir::homePath()));

    screen->fillAll();
    // The same paragraph text with its link at the same place: one handler.
    EXPECT_EQ(screen->findChildren<NoteSpanText*>(QStringLiteral("paragraf")).size(), 2);
    EXPECT_EQ(screen->linkTapCount(), 1);
}

// A brief needs a kind of case, a court and something to tell. The three notes at the end each
// lack a part: the first has no court, the second no case fields at all, and the third has kind
// and court but neither result nor subject.
TEST_F(LabParamViewScreenTest, ACaseNoteShowsItsBriefAboveTheFieldsAndOtherNotesNone)
{
    const QString caseNote = u8("§§LAB§§\nEczacı İçin Sonuç|Reçetesiz satış cezası iptal edildi.\nSonuç|İptal\n"
                                "Dava Türü|İdari Davalar (SGK, İl Sağlık Müdürlüğü, TİTCK)\n"
                                "Mahkeme / Yargı Mercii|Danıştay 10. Daire\nKonu / Uyuşmazlık|İdari para cezası\n"
                                "Alaka|İlgisi şüpheli — kontrol edilmeli");
    LabParamViewScreen* screen = start(lab(caseNote, "Danıştay 10. Daire · E. 2023/1"));
    ASSERT_NE(screen->caseBrief(), nullptr);
    EXPECT_TRUE(screen->caseBrief()->isVisible());
    // Above the first field.
    screen->fillAll();
    // Both positions are compared as they stand, which is meaningful only as long as the brief and
    // the segments lie in the same parent widget.
    EXPECT_LT(screen->caseBrief()->y(), screen->segmentFrame(0)->y());
    QStringList texts;
    for (QLabel* l : screen->caseBrief()->findChildren<QLabel*>())
        texts << l->text();
    // The pharmacist's result is shown whole, but of "Alaka" only the part before the dash has its
    // own label.
    EXPECT_TRUE(texts.contains(u8("Reçetesiz satış cezası iptal edildi.")));
    EXPECT_TRUE(texts.contains(u8("İlgisi şüpheli")));
    rudo::test::saveScreenshot(&window, QStringLiteral("lab_param_case_brief_1000x720"));

    // A field note that is no case (no court), or a case with nothing to sum up.
    for (const char* text : {"§§LAB§§\nDava Türü|Ceza Davaları\nKonu / Uyuşmazlık|x", "§§LAB§§\nNormal|5-10",
                             "§§LAB§§\nDava Türü|Ceza Davaları\nMahkeme / Yargı Mercii|Asliye Ceza"})
        EXPECT_EQ(start(lab(u8(text)))->caseBrief(), nullptr) << text;
}
