#pragma once
// The fixture of the case screens' tests: the reference tree's boxes (open,
// not released, unless a test releases them), the settings and document boxes,
// and a 1000x720 window holding the navigation stack.
#include "common/shell_window.h"
#include "common/test_support.h"
#include "core/tr_date.h"
#include "reference/document_store.h"
#include "reference/tree_test_support.h"
#include "system/net_log.h"
#include "widgets/app_shell.h"
#include "widgets/snack_bar.h"

#include <QDialog>
#include <QVBoxLayout>

namespace rudo::test {

class CaseUiTest : public TreeTest {
protected:
    void SetUp() override
    {
        TreeTest::SetUp();
        openReferenceBoxes();
        open(kContentVersionsBox);
        open(kNetLogBox);
        TrClock::setNow(QDateTime(QDate(2024, 3, 10), QTime(9, 30)));
        shell = window.addShell();
        window.showBlank();
    }
    void TearDown() override
    {
        for (QDialog* d : window.findChildren<QDialog*>())
            d->reject();
        window.closeShell();
        TreeTest::TearDown();
    }

    // Pushes the page; `result` receives what it is popped with.
    template <typename Page>
    Page* push(Page* page)
    {
        result.reset();
        pushed.emplace(keep(shell->push(page), &result));
        processEventsFor(20);
        return page;
    }
    static QCoro::Task<> keep(QCoro::Task<QVariant> task, std::optional<QVariant>* out)
    {
        QVariant value = co_await std::move(task);
        *out = std::move(value);
    }
    QWidget* top() const { return shell->currentPage(); }
    QString snack() const
    {
        SnackBarHost* host = shell->snackBars();
        return host && host->isShowingMessage() ? host->currentText() : QString();
    }
    template <typename W>
    static W* child(QWidget* root, const QString& name)
    {
        return root->findChild<W*>(name);
    }

    test::ShellWindow window;
    AppShell* shell = nullptr;
    std::optional<QCoro::Task<>> pushed;
    std::optional<QVariant> result;
};

} // namespace rudo::test
