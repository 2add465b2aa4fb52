#pragma once
// Pieces of the settings screen tests: the account and settings boxes, a shell
// to push pages on, the last snack-bar message and a check that nothing shown
// is cut off.
#include "accounts/ui/account_ui_support.h"

#include "widgets/snack_bar.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

namespace rudo::test {

class SettingsUiFixture : public AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        shell = std::make_unique<AppShell>();
        shell->setRoot(new QWidget);
        shell->resize(1000, 720);
        shell->show();
        processEventsFor(5);
    }
    void TearDown() override
    {
        closeDialogs();
        shell.reset();
        processEventsFor(5);
        AccountFixture::TearDown();
    }

    // Pushes the page and lets it show.
    template <typename W>
    W* push(W* page)
    {
        startDetached(awaitPush(shell.get(), page, &pushResult));
        processEventsFor(10);
        return page;
    }
    QString snack() const
    {
        return shell->snackBars()->isShowingMessage() ? shell->snackBars()->currentText() : QString();
    }

    std::unique_ptr<AppShell> shell;
    std::optional<QVariant> pushResult;
};

// The texts of the visible labels and buttons under root that do not fit the
// room they were given, and of visible widgets reaching past root's right edge.
inline QStringList clippedTexts(QWidget* root)
{
    QStringList out;
    const QRect bounds = root->rect();
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root) || w->width() == 0)
            continue;
        // Inside a scroll area only the horizontal extent matters.
        const QRect r(w->mapTo(root, QPoint(0, 0)), w->size());
        if (r.right() > bounds.right() + 1 && !qobject_cast<QScrollBar*>(w))
            out << QStringLiteral("%1 past the right edge").arg(w->metaObject()->className());
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->text().isEmpty())
                continue;
            const QRect c = l->contentsRect();
            if (l->wordWrap() ? l->heightForWidth(l->width()) > l->height() + 1
                              : l->fontMetrics().horizontalAdvance(l->text()) > c.width() + 1)
                out << l->text();
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (!b->text().isEmpty() && b->minimumSizeHint().width() > b->width() + 1)
                out << b->text();
        }
    }
    return out;
}

// Waits until the layout has settled with nothing cut off (layouts settle over
// a few turns of the event loop); yields what is still cut off.
inline QStringList settledClippedTexts(QWidget* root)
{
    QStringList clipped;
    waitFor([&] { return (clipped = clippedTexts(root)).isEmpty(); }, 3000);
    return clipped;
}

} // namespace rudo::test
