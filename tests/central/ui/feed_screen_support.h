#pragma once
// The fixture of the news, announcement and chamber screen tests: the settings
// box with a fixed clock, a window holding the navigation stack, and the
// desktop launcher recording the addresses with a scripted answer.
#include "central/feed_test_support.h"
#include "common/shell_window.h"
#include "common/test_support.h"
#include "core/url_launcher.h"
#include "widgets/app_shell.h"
#include "widgets/snack_bar.h"

#include <QList>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace rudo::test {

class FeedScreenFixture : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        UrlLauncher::setAnsweringOpenerForTests([this](const QUrl& url) {
            launched << url;
            return launchAnswer;
        });
        shell = window.addShell(QSize(900, 760));
    }
    void TearDown() override
    {
        window.closeShell();
        SettingsFixture::TearDown();
    }

    // Shows the page as the root of the stack.
    template <typename T>
    T* show(T* page)
    {
        shell->setRoot(page);
        window.show();
        processEventsFor(10);
        return page;
    }

    // A widget of the current page (a replaced page may linger until deleted).
    template <typename T = QWidget>
    T* find(const QString& name) const
    {
        QWidget* page = shell->currentPage();
        return page ? page->findChild<T*>(name) : nullptr;
    }

    void click(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton);
        processEventsFor(10);
    }

    QString snackText() const
    {
        return shell->snackBars()->isShowingMessage() ? shell->snackBars()->currentText() : QString();
    }

    test::ShellWindow window;
    AppShell* shell = nullptr;
    QList<QUrl> launched;
    bool launchAnswer = true;
};

} // namespace rudo::test
