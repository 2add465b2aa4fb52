/*
 * Puts a copied secret on the system clipboard and keeps its own copy, so that one shared routine
 * can compare the two before emptying anything. The timer, the vault's lock signal and application
 * exit lead to that routine.
 */
#include "patients/ui/secret_clipboard.h"

#include "core/service_registry.h"
#include "patients/vault_session.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>

namespace rudo {

namespace {
int s_delayMs = 30000;

RegisteredService<SecretClipboard>& holder()
{
    static RegisteredService<SecretClipboard> service(QStringLiteral("SecretClipboard"));
    return service;
}
} // namespace

SecretClipboard& SecretClipboard::instance()
{
    return holder().get([] { return new SecretClipboard; });
}

SecretClipboard::SecretClipboard()
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SecretClipboard::clearIfOurs);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &SecretClipboard::clearIfOurs);
    connect(&VaultSession::instance(), &VaultSession::locked, this, &SecretClipboard::clearIfOurs);
}

void SecretClipboard::copy(const QString& secret)
{
    auto* mime = new QMimeData;
    mime->setText(secret);
    mime->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    QGuiApplication::clipboard()->setMimeData(mime);
    m_copied = secret;
    // Starting a running timer restarts it, so a second copy gets the full delay; a changed
    // s_delayMs counts from the next copy.
    m_timer.start(s_delayMs);
}

void SecretClipboard::clearIfOurs()
{
    m_timer.stop();
    if (m_copied.isEmpty())
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->text() == m_copied)
        clipboard->clear();
    // Forgotten even if the clipboard held other text, so later calls return early.
    m_copied.clear();
}

void SecretClipboard::setClearDelayForTests(int ms) { s_delayMs = ms; }

} // namespace rudo
