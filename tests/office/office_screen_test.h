#pragma once
// The fixture the office screen tests share: a shown 1000×720 window holding
// an app shell with an empty root page, the clock fixed at the fixture's
// moment and the fixture's boxes open; pages are pushed onto the shell.
#include "common/shell_window.h"
#include "common/test_support.h"
#include "core/app_paths.h"
#include "core/tr_date.h"
#include "personal/ui/entity_form_scaffold.h"
#include "storage/box.h"
#include "system/personal_boxes.h"
#include "widgets/app_shell.h"
#include "widgets/snack_bar.h"

#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <optional>

namespace rudo::test {

class OfficeScreenTest : public ::testing::Test {
protected:
    OfficeScreenTest(QDateTime now, QStringList boxes) : m_now(std::move(now)), m_boxes(std::move(boxes)) {}

    void SetUp() override
    {
        BoxStore::init(AppPaths::documentsDir());
        TrClock::setNow(m_now);
        openBoxes();
        prepare();
        shell = window.addShell();
        window.showBlank();
    }
    void TearDown() override
    {
        beforeClose();
        window.closeShell();
        TrClock::setNow({});
        PersonalBoxes::discardPlaceholders();
        BoxStore::closeAll();
    }
    // Opens the fixture's boxes (again, after a test closed them).
    void openBoxes() const
    {
        for (const QString& name : m_boxes)
            BoxStore::openBox(name);
    }
    // Runs once the boxes are open, before the window is built.
    virtual void prepare() {}
    // Runs before the shell goes.
    virtual void beforeClose() {}

    template <typename S>
    S* push(S* page)
    {
        pushed.emplace(shell->push(page));
        waitFor([page] { return page->isVisible(); });
        return page;
    }
    // Clicks "Kaydet" and waits for the form to close with true.
    void saveAndClose(EntityFormScaffold* form)
    {
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        EXPECT_EQ(runTask(std::move(*pushed)), QVariant(true));
        pushed.reset();
    }
    // Clicks "Kaydet" and waits for a snack bar: its text, or empty without one.
    QString clickSaveForNotice(EntityFormScaffold* form)
    {
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        waitFor([&] { return shell->snackBars()->isShowingMessage(); });
        return notice();
    }
    // The snack bar's text, or empty while none shows.
    QString notice() const
    {
        return shell->snackBars()->isShowingMessage() ? shell->snackBars()->currentText() : QString();
    }
    // Waits for a shown dialog of that object name; nullptr when none comes.
    QDialog* shownDialog(const QString& objectName)
    {
        QDialog* dialog = nullptr;
        waitFor([&] {
            for (QDialog* d : window.findChildren<QDialog*>(objectName))
                if (d->isVisible())
                    dialog = d;
            return dialog != nullptr;
        });
        return dialog;
    }
    static void clickButton(QDialog* dialog, const QString& text)
    {
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == text)
                b->click();
    }
    static QStringList comboTexts(QComboBox* box)
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }

    test::ShellWindow window;
    AppShell* shell = nullptr;
    std::optional<QCoro::Task<QVariant>> pushed;

private:
    QDateTime m_now;
    QStringList m_boxes;
};

} // namespace rudo::test
