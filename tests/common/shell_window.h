#pragma once
// The window of the screen tests: a top-level widget that the navigation stack
// (AppShell) fills without margins. A fixture holds one as its `window` and
// builds the stack in SetUp, after what the screens read when they are built
// (boxes, clock, theme), and ends it in TearDown before the boxes close:
//
//     test::ShellWindow window;
//     AppShell* shell = nullptr;
//     SetUp:    shell = window.addShell(); window.showBlank();
//     TearDown: window.closeShell();
#include "common/test_support.h"
#include "widgets/app_shell.h"

#include <QSize>
#include <QVBoxLayout>
#include <QWidget>

namespace rudo::test {

class ShellWindow : public QWidget {
public:
    // Puts a new navigation stack into the window, which takes that size; not shown yet.
    AppShell* addShell(QSize size = {1000, 720})
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_shell = new AppShell(this);
        layout->addWidget(m_shell);
        resize(size);
        return m_shell;
    }
    // A blank page at the root of the stack, the window shown and settled.
    void showBlank() { showPage(new QWidget); }
    // The page at the root of the stack, the window shown and settled; yields the page.
    template <typename Page>
    Page* showPage(Page* page)
    {
        m_shell->setRoot(page);
        show();
        processEventsFor(10);
        return page;
    }
    // Deletes the stack with its pages and lets their deferred deletions run.
    void closeShell()
    {
        delete m_shell;
        m_shell = nullptr;
        processEventsFor(5);
    }

private:
    AppShell* m_shell = nullptr;
};

} // namespace rudo::test
