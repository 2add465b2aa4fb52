// The annotation card and the editor panel.
#include "common/failing_box.h"
#include "common/shell_window.h"
#include "common/test_support.h"
#include "common/themed_look.h"
#include "core/app_paths.h"
#include "core/tr_date.h"
#include "personal/annotation_repository.h"
#include "personal/personal_record_boxes.h"
#include "personal/ui/annotation_card.h"
#include "storage/box.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/snack_bar.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace rudo;
using rudo::test::processEventsFor;
using rudo::test::runTask;
using rudo::test::waitFor;

namespace {

using Kind = AnnotationEditResult::Kind;

// The two times differ in day and month, so the card test can tell which one is displayed.
const QDateTime kCreated(QDate(2026, 2, 3), QTime(9, 15));
const QDateTime kUpdated(QDate(2026, 3, 5), QTime(10, 0));

using test::ThemedLook;

Annotation sample(const QString& text = QStringLiteral("Rapor süresi 2026 Şubat'tan beri soruluyor, dikkat."))
{
    return {QStringLiteral("n1"), text, QStringLiteral("SUT 4.2.28"), kCreated, kUpdated};
}

// Runs the editor inside a real shell window on top of an open annotation box. A test opens the
// panel, drives it through its buttons and keys, and then takes the outcome from result().
class AnnotationEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BoxStore::init(AppPaths::documentsDir());
        box = BoxStore::openBox(kAnnotationsBox);
        shell = window.addShell();
        page = window.showPage(new QWidget);
    }
    void TearDown() override
    {
        // The window goes before the store, so no widget is left that could still reach for a
        // closed box.
        window.closeShell();
        BoxStore::closeAll();
    }

    // Opens the editor and yields its panel; the task completes when it closes.
    QDialog* open(std::optional<Annotation> existing)
    {
        // The unfinished task is kept in the fixture because the panel can only be operated while
        // the editor is still waiting for an answer.
        task.emplace(
            showAnnotationEditor(page, QStringLiteral("n1"), QStringLiteral("SUT 4.2.28"), std::move(existing)));
        QDialog* panel = nullptr;
        waitFor([&] {
            // Only a visible panel counts: one closed earlier in the same test may still be a
            // child of the window. If none appears in time, the result is null.
            for (QDialog* d : window.findChildren<QDialog*>(QStringLiteral("serh-editoru")))
                if (d->isVisible())
                    panel = d;
            return panel != nullptr;
        });
        return panel;
    }
    // Call it once for each open() and only after something has closed the panel: it moves the
    // task out and runs it to its end.
    AnnotationEditResult result() { return runTask(std::move(*task)); }
    static QPlainTextEdit* field(QDialog* panel)
    {
        return panel->findChild<QPlainTextEdit*>(QStringLiteral("serh-alani"));
    }
    // Gives null when the button does not exist, which is how a test checks that no delete action
    // is offered.
    static QPushButton* button(QDialog* panel, const char* name)
    {
        return panel->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    // Looks for the message inside the panel itself, not in the main window behind it. No host or
    // no current message both give an empty string.
    static QString notice(QDialog* panel)
    {
        SnackBarHost* host = panel->findChild<SnackBarHost*>();
        return host && host->isShowingMessage() ? host->currentText() : QString();
    }

    std::shared_ptr<Box> box;
    test::ShellWindow window;
    AppShell* shell = nullptr;
    QWidget* page = nullptr;
    std::optional<QCoro::Task<AnnotationEditResult>> task;
};

} // namespace

TEST(AnnotationCardTest, ShowsTheHeaderTheLongDateAndTheTextAndAClickEdits)
{
    int edits = 0;
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    // The card needs just an annotation and a callback, so this test uses neither the store nor
    // the shell.
    auto* card = new AnnotationCard(
        sample(), [&] { ++edits; }, &host);
    layout->addWidget(card);
    layout->addStretch(1);
    host.resize(520, 200);
    host.show();
    processEventsFor(10);

    EXPECT_EQ(card->objectName(), QStringLiteral("serh-karti"));
    QStringList texts;
    for (QLabel* l : card->findChildren<QLabel*>())
        texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Şerhim")));
    // The date shown is that of the last change, 5 March, not the creation on 3 February.
    EXPECT_EQ(card->dateLabel()->text(), QStringLiteral("5 Mart 2026"));
    EXPECT_EQ(card->textLabel()->text(), sample().text);

    QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
    EXPECT_EQ(edits, 1);
    // The card must also work from the keyboard: with the focus on it, Return triggers the same
    // edit callback as a click, which brings the count to 2.
    card->setFocus();
    QTest::keyClick(card, Qt::Key_Return);
    EXPECT_EQ(edits, 2);

    // One round at normal size, and one with larger type, four times the text and a narrow window,
    // where the label has to wrap over many lines.
    for (const double scale : {1.0, 1.3}) {
        ThemedLook look(scale);
        card->textLabel()->setText(scale > 1 ? sample().text.repeated(4) : sample().text);
        host.resize(scale > 1 ? 360 : 520, 420);
        QLabel* text = card->textLabel();
        // The label must be at least as high as its wrapped text needs at the current width, or
        // the last lines would be cut off. The layout follows a resize only once events are
        // processed, hence the wait.
        EXPECT_TRUE(waitFor([&] { return text->height() >= text->heightForWidth(text->width()); }));
        EXPECT_TRUE(test::saveScreenshot(&host, scale > 1 ? QStringLiteral("annotation_card_narrow_1_3")
                                                          : QStringLiteral("annotation_card")));
    }
}

TEST_F(AnnotationEditorTest, ANewAnnotationHasNoDeleteAndOnlyKaydetSavesIt)
{
    // Vazgeç and Escape leave nothing behind.
    QDialog* panel = open(std::nullopt);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(button(panel, "serh-sil"), nullptr);
    // The text field has the focus from the start, so the user can type without clicking first.
    EXPECT_EQ(panel->focusWidget(), field(panel));
    EXPECT_EQ(field(panel)->placeholderText(),
              QStringLiteral("Örn: 2026 Şubat'tan beri bu maddede rapor süresi soruluyor, dikkat."));
    // The panel spans the full width of the window and sits on its bottom edge.
    EXPECT_EQ(panel->width(), window.width());
    EXPECT_EQ(panel->geometry().bottom(), window.geometry().bottom());
    field(panel)->setPlainText(QStringLiteral("Yazıldı ama vazgeçildi"));
    QTest::mouseClick(button(panel, "serh-vazgec"), Qt::LeftButton);
    // The result has to be taken before the next open(), which replaces the stored task.
    EXPECT_EQ(result().kind, Kind::cancelled);

    panel = open(std::nullopt);
    field(panel)->setPlainText(QStringLiteral("Escape"));
    // The key is sent to the text field, where the focus is in real use, and must still close the
    // panel.
    QTest::keyClick(field(panel), Qt::Key_Escape);
    EXPECT_EQ(result().kind, Kind::cancelled);
    EXPECT_TRUE(box->isEmpty());

    // The clock is set before the save, so the creation time of the new annotation is known
    // exactly.
    TrClock::setNow(kUpdated);
    panel = open(std::nullopt);
    // Typed key by key with blanks at both ends; the saved text comes back trimmed.
    QTest::keyClicks(field(panel), QStringLiteral("  Rapor suresi soruluyor  "));
    QTest::mouseClick(button(panel, "serh-kaydet"), Qt::LeftButton);
    const AnnotationEditResult saved = result();
    ASSERT_EQ(saved.kind, Kind::saved);
    ASSERT_TRUE(saved.annotation.has_value());
    EXPECT_EQ(saved.annotation->text, QStringLiteral("Rapor suresi soruluyor"));
    EXPECT_EQ(saved.annotation->createdAt, kUpdated);
    EXPECT_EQ(saved.annotation->contentTitle, QStringLiteral("SUT 4.2.28"));
    // What the editor returns equals what the repository reads back, so a caller can show the
    // result without loading it again.
    EXPECT_EQ(AnnotationRepository().forContent(QStringLiteral("n1")), saved.annotation);
}

TEST_F(AnnotationEditorTest, AnExistingAnnotationIsRemovedBySilOrBySavingBlanks)
{
    // Each half first stores an annotation, so that there is something to delete, and passes the
    // stored copy to the editor.
    AnnotationRepository().save(QStringLiteral("n1"), QStringLiteral("SUT 4.2.28"), QStringLiteral("Eski"));
    QDialog* panel = open(AnnotationRepository().forContent(QStringLiteral("n1")));
    ASSERT_NE(button(panel, "serh-sil"), nullptr);
    EXPECT_EQ(field(panel)->toPlainText(), QStringLiteral("Eski"));
    QTest::mouseClick(button(panel, "serh-sil"), Qt::LeftButton);
    EXPECT_EQ(result().kind, Kind::removed);
    EXPECT_TRUE(box->isEmpty());

    AnnotationRepository().save(QStringLiteral("n1"), QStringLiteral("SUT 4.2.28"), QStringLiteral("Eski"));
    panel = open(AnnotationRepository().forContent(QStringLiteral("n1")));
    // Saving nothing but blanks counts as deleting: the record disappears and the outcome is
    // removed, not saved with empty text.
    field(panel)->setPlainText(QStringLiteral("   \n  "));
    QTest::mouseClick(button(panel, "serh-kaydet"), Qt::LeftButton);
    EXPECT_EQ(result().kind, Kind::removed);
    EXPECT_TRUE(box->isEmpty());
}

TEST_F(AnnotationEditorTest, AFailedWriteIsShownOnThePanelWhichStaysOpen)
{
    // Locked box: the save fails with the store's message.
    BoxStore::closeBox(kAnnotationsBox);
    QDialog* panel = open(std::nullopt);
    field(panel)->setPlainText(QStringLiteral("Kaybolmasın"));
    QTest::mouseClick(button(panel, "serh-kaydet"), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return !notice(panel).isEmpty(); }));
    // The notice joins the editor's own prefix with the message of the storage error, so the user
    // sees both what failed and why.
    EXPECT_EQ(notice(panel),
              QStringLiteral("Şerh kaydedilemedi: Şerh kutusu açık değil; kişisel veriler bu oturumda kilitli."));
    EXPECT_TRUE(panel->isVisible());
    // The typed text survives the failed save, so the user can copy it or try again.
    EXPECT_EQ(field(panel)->toPlainText(), QStringLiteral("Kaybolmasın"));
    EXPECT_TRUE(test::saveScreenshot(&window, QStringLiteral("annotation_editor_window")));
    EXPECT_TRUE(test::saveScreenshot(panel, QStringLiteral("annotation_editor_error")));
    // The failed save did not complete the task. The panel has to be closed explicitly before the
    // result can be taken.
    QTest::mouseClick(button(panel, "serh-vazgec"), Qt::LeftButton);
    EXPECT_EQ(result().kind, Kind::cancelled);

    // A storage failure of the delete.
    box = BoxStore::openBox(kAnnotationsBox);
    AnnotationRepository().save(QStringLiteral("n1"), QStringLiteral("SUT 4.2.28"), QStringLiteral("Kalır"));
    // Installed only after the annotation is stored. From here on writes fail, so the delete runs
    // into the error while the record exists.
    test::FailingBox::install(kAnnotationsBox);
    panel = open(AnnotationRepository().forContent(QStringLiteral("n1")));
    QTest::mouseClick(button(panel, "serh-sil"), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return !notice(panel).isEmpty(); }));
    EXPECT_EQ(notice(panel), QStringLiteral("Şerh silinemedi: Disk dolu."));
    EXPECT_TRUE(panel->isVisible());
    // Closing the panel directly counts as cancelling, just like the button and Escape.
    panel->close();
    EXPECT_EQ(result().kind, Kind::cancelled);
    // The failed delete must leave the annotation readable.
    EXPECT_TRUE(AnnotationRepository().forContent(QStringLiteral("n1")).has_value());
}

TEST_F(AnnotationEditorTest, ThePanelFitsTheWindowAtLargerTextInANarrowWindow)
{
    for (const double scale : {1.0, 1.3}) {
        ThemedLook look(scale);
        // The window gets its size before the panel opens, because the panel takes its width from
        // it.
        window.resize(scale > 1 ? 420 : 1000, scale > 1 ? 640 : 720);
        processEventsFor(20);
        // An existing annotation is passed in so that the delete button is there too and all three
        // actions compete for the width. It is not stored in the box, since nothing here saves or
        // deletes.
        QDialog* panel = open(sample());
        field(panel)->setPlainText(sample().text.repeated(scale > 1 ? 6 : 1));
        // Replacing the text changes the height the panel wants, and the layout settles only after
        // events have run. Both limits are then checked again one by one, so a failure names the
        // value that is off.
        EXPECT_TRUE(waitFor([&] { return panel->width() == window.width() && panel->height() <= window.height(); }));
        EXPECT_EQ(panel->width(), window.width());
        EXPECT_LE(panel->height(), window.height());
        // Every action is inside the panel and shows its whole label.
        for (const char* name : {"serh-sil", "serh-vazgec", "serh-kaydet"}) {
            QPushButton* b = button(panel, name);
            ASSERT_NE(b, nullptr) << name;
            // The button may sit in a nested widget, so its corner is first mapped into panel
            // coordinates. The size hint on the next line covers the full label, which a narrower
            // button would cut off.
            EXPECT_TRUE(panel->rect().contains(QRect(b->mapTo(panel, QPoint()), b->size()))) << name;
            EXPECT_GE(b->width(), b->sizeHint().width()) << name;
        }
        EXPECT_TRUE(test::saveScreenshot(panel, scale > 1 ? QStringLiteral("annotation_editor_narrow_1_3")
                                                          : QStringLiteral("annotation_editor")));
        // Ends the editor task, so the next round starts without an open panel.
        panel->reject();
        EXPECT_EQ(result().kind, Kind::cancelled);
    }
}
