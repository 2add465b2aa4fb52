#pragma once
// A window with an AppShell for the SGK screen tests, over the open SGK boxes.
#include "common/shell_window.h"
#include "common/test_support.h"
#include "sgk_test_boxes.h"

#include "widgets/app_shell.h"

#include <QVBoxLayout>

namespace rudo::test {

class SgkScreenTest : public SgkBoxesTest {
protected:
    void SetUp() override
    {
        SgkBoxesTest::SetUp();
        shell = window.addShell();
        window.showBlank();
    }
    void TearDown() override
    {
        window.closeShell();
        SgkBoxesTest::TearDown();
    }
    // Pushes the page without waiting for it; the returned flag turns true when it pops.
    template <typename Page>
    Page* open(Page* page, std::optional<QVariant>* result = nullptr)
    {
        startPush(page, result);
        processEventsFor(20);
        return page;
    }
    ShellWindow window;
    AppShell* shell = nullptr;

private:
    static QCoro::Task<> pushAndKeep(AppShell* shell, QWidget* page, std::optional<QVariant>* result)
    {
        const QVariant r = co_await shell->push(page);
        if (result)
            *result = r;
    }
    void startPush(QWidget* page, std::optional<QVariant>* result) { pushAndKeep(shell, page, result); }
};

} // namespace rudo::test

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace rudo::test {

// The visible delete confirmation of the window, waited for.
inline QDialog* visibleConfirm(QWidget* window)
{
    QDialog* found = nullptr;
    waitFor([&] {
        for (QDialog* d : window->findChildren<QDialog*>(QStringLiteral("silme-onayi")))
            if (d->isVisible())
                found = d;
        return found != nullptr;
    });
    return found;
}

inline void pressButton(QWidget* parent, const QString& text)
{
    for (QPushButton* b : parent->findChildren<QPushButton*>())
        if (b->text() == text) {
            b->click();
            return;
        }
}

// Whether some visible label of the widget shows exactly the text.
inline bool showsText(QWidget* widget, const QString& text)
{
    for (QLabel* l : widget->findChildren<QLabel*>())
        if (l->text() == text && l->isVisibleTo(widget))
            return true;
    return false;
}

} // namespace rudo::test
