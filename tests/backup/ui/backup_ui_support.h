#pragma once
// Pieces of the backup screen tests: the boxes, a logged-in user, a shell to
// push screens on, and reading what a screen shows.
#include "accounts/ui/account_ui_support.h"
#include "backup_test_support.h"

#include "accounts/account_boxes.h"
#include "accounts/app_user.h"
#include "accounts/auth_controller.h"
#include "accounts/password_hash.h"
#include "common/themed_look.h"
#include "widgets/app_shell.h"
#include "widgets/snack_bar.h"

#include <QLabel>
#include <QUuid>

namespace rudo::test {

// An account in the (open) account box, logged in.
inline void logInTestUser()
{
    AppUser u;
    u.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    u.username = QStringLiteral("eczaci");
    u.passwordSalt = generateSalt();
    u.passwordHash = hashPassword(QStringLiteral("Sifre1234"), u.passwordSalt);
    BoxStore::box(kUsersBox)->put(u.id, u.toMap());
    AuthController::instance().login(u.username, QStringLiteral("Sifre1234"));
}

// A window of 1000 x 720 with a shell whose root is a plain home page.
struct ShellWindow {
    AppShell shell;
    QWidget* home = new QWidget;
    ShellWindow()
    {
        home->setObjectName(QStringLiteral("home"));
        shell.setRoot(home);
        shell.resize(1000, 720);
        shell.show();
    }
    template <typename S>
    S* open(S* screen)
    {
        startDetached(pushOnly(&shell, screen), QStringLiteral("test.push"));
        waitFor([&] { return shell.currentPage() == screen; });
        return screen;
    }
    static QCoro::Task<> pushOnly(AppShell* shell, QWidget* page) { co_await shell->push(page); }
    QString snack() const
    {
        return shell.snackBars()->isShowingMessage() ? shell.snackBars()->currentText() : QString();
    }
};

// The visible label texts below a widget, in tree order.
inline QStringList labelTexts(QWidget* root)
{
    QStringList out;
    for (QLabel* l : root->findChildren<QLabel*>())
        if (l->isVisibleTo(root) && !l->text().isEmpty())
            out << l->text();
    return out;
}

// Whether some visible label below the widget shows exactly this text.
inline bool showsText(QWidget* root, const QString& text) { return labelTexts(root).contains(text); }

// The label of that object name below the widget, when visible.
inline QLabel* visibleLabel(QWidget* root, const QString& name)
{
    for (QLabel* l : root->findChildren<QLabel*>(name))
        if (l->isVisibleTo(root))
            return l;
    return nullptr;
}

// Saves the widget at 1000 x 720 and at 1.3x text (RUDO_SCREENSHOT_DIR), and
// yields whether no label of it is cut off (its text fits its width and height).
inline bool screenshots(QWidget* widget, const QString& name)
{
    bool fits = true;
    for (const double scale : {1.0, 1.3}) {
        ThemedLook look(scale);
        processEventsFor(30);
        if (!widget->inherits("QDialog"))
            widget->resize(QSize(1000, 720));
        else if (!widget->testAttribute(Qt::WA_Resized))
            widget->adjustSize(); // as a dialog sizes itself when shown (word-wrapped texts included)
        processEventsFor(60);
        saveScreenshot(widget, name + (scale > 1.0 ? QStringLiteral("_1.3x") : QString()));
        for (QLabel* l : widget->findChildren<QLabel*>()) {
            if (!l->isVisibleTo(widget) || l->text().isEmpty() || !l->wordWrap())
                continue;
            if (l->height() < l->heightForWidth(l->width()) - 1)
                fits = false;
        }
    }
    return fits;
}

} // namespace rudo::test
