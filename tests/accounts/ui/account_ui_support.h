#pragma once
// Pieces of the account screen tests: the application look, a shell to push
// pages on, and finding the dialog a screen opened.
#include "common/account_test_support.h"
#include "common/themed_look.h"

#include "core/background_tasks.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QStyleFactory>
#include <QVariant>

#include <memory>
#include <optional>

namespace rudo::test {

inline QCoro::Task<> awaitPush(AppShell* shell, QWidget* page, std::optional<QVariant>* result)
{
    *result = co_await shell->push(page);
}

// The open dialog of that type (and object name, when given), once it shows.
template <typename D = QDialog>
D* openDialog(const QString& objectName = {}, int ms = 5000)
{
    D* found = nullptr;
    waitFor(
        [&] {
            found = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* d = qobject_cast<D*>(w);
                if (d && d->isVisible() && (objectName.isEmpty() || d->objectName() == objectName))
                    found = d;
            }
            return found != nullptr;
        },
        ms);
    return found;
}

// Whether no dialog of that object name is open.
inline bool noDialog(const QString& objectName)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* d = qobject_cast<QDialog*>(w);
        if (d && d->isVisible() && d->objectName() == objectName)
            return false;
    }
    return true;
}

// The button of the dialog with that text.
inline QAbstractButton* buttonNamed(QWidget* dialog, const QString& text)
{
    for (auto* b : dialog->findChildren<QAbstractButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Closes every dialog still open (a failed test must not leave one behind).
inline void closeDialogs()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
            d->done(QDialog::Rejected);
    processEventsFor(5);
}

} // namespace rudo::test
