/*
 * Drives a branch export from the menu's export button, through the format buttons of the sheet,
 * to the save request and the file on disk. A file saver override takes the place of the dialog:
 * it records each request and returns the answer chosen by the test. Outcomes are read from the
 * snack bar text, the recorded requests and the written bytes. Opening the sheet and saving finish
 * only while events are processed, so the steps wait or pump events before they check.
 */
#include "home/menu_test_support.h"

#include "common/themed_look.h"
#include "reference/ui/branch_export_sheet.h"
#include "widgets/app_theme.h"
#include "widgets/file_dialogs.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

using namespace rudo;
using rudo::test::MenuScreenFixture;
using rudo::test::processEventsFor;
using rudo::test::waitFor;

namespace {

// Seeds two branches. Branch k has one note of its own and one in sub-menu k1, hence the count of
// 2 on the sheet; branch e has a sub-menu but no item in either menu.
class BranchExportSheetTest : public MenuScreenFixture {
protected:
    void SetUp() override
    {
        MenuScreenFixture::SetUp();
        putMenu(menu("k", "Kardiyoloji"));
        putMenu(menu("k1", "Hipertansiyon", QStringLiteral("k"), 1));
        putItem(note("n1", "k", 1, "Beta blokerler {dikkat}"));
        putItem(note("n2", "k1", 1, "Hedef değer 130/80"));
        putMenu(menu("e", "Boş dal"));
        putMenu(menu("e1", "Alt menü", QStringLiteral("e")));
        // The answer is read when a request arrives, not when the override is set, so a test can
        // change it between two exports but must set it before pressing a format button.
        setFileSaverOverride([this](const SaveFileRequest& request) -> std::optional<QString> {
            requests.push_back(request);
            return answer;
        });
    }

    // Opens the menu and taps its export button.
    MenuScreen* tapExport(const char* id, const char* title)
    {
        MenuScreen* screen = startMenu(QString::fromUtf8(id), QString::fromUtf8(title));
        auto* button = screen->findChild<QToolButton*>(QStringLiteral("dali-disa-aktar"));
        // EXPECT instead of ASSERT, because a gtest ASSERT can't be used in a function that
        // returns a value; the check below then keeps a missing button from being clicked.
        EXPECT_NE(button, nullptr);
        if (button)
            button->click();
        processEventsFor(20);
        return screen;
    }
    // The open sheet, if any.
    BranchExportSheet* sheet() const
    {
        // A closed sheet can stay a child of the window until it is deleted, so hidden ones are
        // passed over.
        for (auto* s : window.findChildren<BranchExportSheet*>()) {
            if (s->isVisible())
                return s;
        }
        return nullptr;
    }
    // Waits for the sheet before pressing the button with this object name. A failed ASSERT leaves
    // only this helper; the calling test goes on.
    void choose(const char* button)
    {
        ASSERT_TRUE(waitFor([this] { return sheet() != nullptr; }));
        auto* b = sheet()->findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr);
        b->click();
        processEventsFor(30);
    }

    std::vector<SaveFileRequest> requests;
    // Empty means that the user cancelled the dialog; otherwise it is the path to write.
    std::optional<QString> answer;
};

using test::ThemedLook;

// A file that can't be opened gives an empty array, so the checks on its first bytes fail instead
// of crashing.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The sub-menu e1 doesn't count as content: only items do, so the tap ends in a message and no
// sheet.
TEST_F(BranchExportSheetTest, ABranchWithoutContentsOpensNoSheet)
{
    tapExport("e", "Boş dal");
    EXPECT_TRUE(waitFor([this] { return !snack().isEmpty(); }));
    EXPECT_EQ(snack(), QStringLiteral("Bu dalda dışa aktarılacak içerik yok."));
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_TRUE(requests.empty());
}

TEST_F(BranchExportSheetTest, TheSheetShowsTheBranchAndSavesItAsRtf)
{
    ThemedLook look(1.0);
    tapExport("k", "Kardiyoloji");
    ASSERT_TRUE(waitFor([this] { return sheet() != nullptr; }));
    EXPECT_TRUE(sheet()->isVisible());
    EXPECT_EQ(sheet()->findChild<QLabel*>(QStringLiteral("branchExportTitle"))->text(),
              QStringLiteral("\"Kardiyoloji\" dalını dışa aktar"));
    EXPECT_EQ(sheet()->findChild<QLabel*>(QStringLiteral("branchExportCount"))->text(), QStringLiteral("2 içerik"));
    EXPECT_TRUE(test::saveScreenshot(sheet(), QStringLiteral("branch_export_sheet_1000x720")));

    answer = test::tempDir() + QStringLiteral("/dal.rtf");
    choose("branchExportRtf");
    ASSERT_TRUE(waitFor([this] { return !snack().isEmpty(); }));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].suggestedName, QStringLiteral("Kardiyoloji.rtf"));
    EXPECT_EQ(requests[0].mimeType, QStringLiteral("application/rtf"));
    EXPECT_EQ(snack(), QStringLiteral("Kaydedildi: ") + *answer);
    const QByteArray rtf = fileBytes(*answer);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi"));
    EXPECT_TRUE(rtf.contains("Beta blokerler \\{dikkat\\}"));
    EXPECT_TRUE(rtf.contains("Hedef de\\u287?er 130/80"));
    // The high bit must be clear in each byte, so the whole file is 7-bit ASCII. The mask works
    // whether char is signed or not.
    for (const char c : rtf)
        ASSERT_EQ(c & 0x80, 0);
    EXPECT_EQ(sheet(), nullptr);
}

TEST_F(BranchExportSheetTest, PdfGoesThroughTheSaveDialogToo)
{
    answer = test::tempDir() + QStringLiteral("/dal.pdf");
    tapExport("k", "Kardiyoloji");
    choose("branchExportPdf");
    // Allows the PDF up to 15 seconds, in place of the default wait.
    ASSERT_TRUE(waitFor([this] { return !snack().isEmpty(); }, 15000));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].suggestedName, QStringLiteral("Kardiyoloji.pdf"));
    EXPECT_EQ(requests[0].mimeType, QStringLiteral("application/pdf"));
    EXPECT_EQ(snack(), QStringLiteral("Kaydedildi: ") + *answer);
    EXPECT_TRUE(fileBytes(*answer).startsWith("%PDF"));
}

TEST_F(BranchExportSheetTest, CancellingDismissingAndFailingWrites)
{
    // The save dialog cancelled: nothing more.
    tapExport("k", "Kardiyoloji");
    // The answer is still empty here, which the override returns as a cancelled dialog.
    choose("branchExportRtf");
    EXPECT_TRUE(waitFor([this] { return requests.size() == 1u; }));
    EXPECT_EQ(snack(), QString());

    // The sheet dismissed: no dialog at all.
    shell->snackBars()->hideMessage();
    auto* screen = top();
    auto* button = screen->findChild<QToolButton*>(QStringLiteral("dali-disa-aktar"));
    button->click();
    ASSERT_TRUE(waitFor([this] { return sheet() != nullptr; }));
    // Rejecting the sheet closes it without a format choice, so the count checked below must still
    // be the one request of the first step.
    sheet()->reject();
    EXPECT_TRUE(waitFor([this] { return sheet() == nullptr; }));
    processEventsFor(30);
    EXPECT_EQ(requests.size(), 1u);

    // A file that cannot be written.
    answer = test::tempDir() + QStringLiteral("/yok/klasör/dal.rtf");
    button->click();
    choose("branchExportRtf");
    ASSERT_TRUE(waitFor([this] { return !snack().isEmpty(); }));
    // Only the beginning is compared, leaving room for further detail after it. The message names
    // dal.rtf without its folders.
    EXPECT_TRUE(snack().startsWith(QStringLiteral("Dışa aktarılamadı: Dosya yazılamadı (dal.rtf)")))
        << snack().toStdString();
}

TEST_F(BranchExportSheetTest, ATitleMadeOfPathPartsGivesASafeFileName)
{
    putMenu(menu("p", "../İlaçlar/Ağrı"));
    putItem(note("p1", "p", 1, "metin"));
    tapExport("p", "../İlaçlar/Ağrı");
    choose("branchExportRtf");
    ASSERT_TRUE(waitFor([this] { return requests.size() == 1u; }));
    // Each slash becomes an underscore while the dots and Turkish letters stay, so the three path
    // parts end up as one file name.
    EXPECT_EQ(requests[0].suggestedName, QStringLiteral(".._İlaçlar_Ağrı.rtf"));
}

TEST_F(BranchExportSheetTest, TheSheetFitsANarrowWindowWithLargeText)
{
    putMenu(menu("u", "Çok uzun bir menü başlığı: kardiyovasküler sistem ilaçları ve etkileşimleri"));
    putItem(note("u1", "u", 1, "metin"));
    // Resized before the sheet opens, so that the sheet is laid out for 360 pixels from the start.
    window.resize(360, 720);
    ThemedLook look(1.3);
    tapExport("u", "Çok uzun bir menü başlığı: kardiyovasküler sistem ilaçları ve etkileşimleri");
    ASSERT_TRUE(waitFor([this] { return sheet() != nullptr; }));
    EXPECT_TRUE(waitFor([this] { return sheet()->width() <= 360; }));
    EXPECT_LE(sheet()->width(), 360);
    for (QWidget* w : sheet()->findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        // Brings the widget's rectangle into the sheet's coordinates, since nested widgets are
        // positioned relative to their own parent. A widget that sticks out on any side fails.
        const QRect r(w->mapTo(sheet(), QPoint(0, 0)), w->size());
        EXPECT_TRUE(sheet()->rect().contains(r)) << w->objectName().toStdString();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // A label lower than the height its text needs at this width would cut off lines.
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        }
        if (auto* button = qobject_cast<QPushButton*>(w)) {
            // A button narrower than its size hint would have no room for its full caption.
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
        }
    }
    EXPECT_TRUE(test::saveScreenshot(sheet(), QStringLiteral("branch_export_sheet_narrow_large_text")));
    sheet()->reject();
    processEventsFor(20);
}

TEST_F(BranchExportSheetTest, NothingIsExportedWhenTheScreenWentAwayBehindTheSheet)
{
    answer = test::tempDir() + QStringLiteral("/dal.rtf");
    tapExport("k", "Kardiyoloji");
    ASSERT_NE(sheet(), nullptr);
    // A QPointer turns null when its object is destroyed, which lets the test prove below that the
    // screen is really gone and not just hidden.
    QPointer<QWidget> screen = top();
    ASSERT_TRUE(shell->pop());
    // Deletions requested with deleteLater wait as posted events; sending them here destroys the
    // popped screen before the sheet is used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(screen.isNull());
    // The sheet outlives the menu screen and its button can still be pressed. With an answer set,
    // a request would have led to a file, so both checks below mean that the export stopped before
    // the dialog.
    choose("branchExportRtf");
    EXPECT_TRUE(requests.empty());
    EXPECT_FALSE(QFile::exists(*answer));
}
