/*
 * Builds a page whose only content is a centred panel about the keyring, shown or hidden as a
 * whole. KeyringWait drives it: its current state sets the panel once at construction, and its
 * signal changes it from then on. The button goes the other way and tells KeyringWait to skip,
 * without touching the panel itself.
 */
#include "shell/startup_screen.h"

#include "core/keyring_wait.h"
#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace rudo {

StartupScreen::StartupScreen(QWidget* parent) : QWidget(parent), m_keyringPanel(new QWidget(this))
{
    setObjectName(QStringLiteral("startupScreen"));
    const ColorScheme& scheme = AppTheme::current().scheme;
    // Centred without alignment flags, so that the wrapped texts get the
    // height their width needs.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    // One part of the spare height goes above the panel and two parts below it, so with 300 pixels
    // to spare it sits 100 from the top margin, a little above the middle.
    outer->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_keyringPanel);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(2);

    m_keyringPanel->setObjectName(QStringLiteral("keyringWait"));
    // The fixed width gives the wrapped texts a definite width to compute their height from.
    m_keyringPanel->setFixedWidth(480);
    auto* layout = new QVBoxLayout(m_keyringPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(MaterialIcons::label(QStringLiteral("lock"), 48, scheme.primary, m_keyringPanel), 0,
                      Qt::AlignHCenter);

    auto* title = new QLabel(QStringLiteral("Anahtarlık kilidi açılmayı bekliyor…"), m_keyringPanel);
    title->setObjectName(QStringLiteral("keyringWaitTitle"));
    TextScale::setFont(title, 20, QFont::DemiBold);
    title->setAlignment(Qt::AlignHCenter);
    title->setWordWrap(true);
    layout->addWidget(title);

    auto* text = new QLabel(QStringLiteral("Sistem anahtarlığı parolanızı soruyor. Parolayı girdiğinizde kişisel "
                                           "verileriniz şifreli olarak açılır."),
                            m_keyringPanel);
    text->setAlignment(Qt::AlignHCenter);
    text->setWordWrap(true);
    layout->addWidget(text);

    m_goOn = makeFilledButton(QStringLiteral("Anahtarlık olmadan devam et"), m_keyringPanel);
    m_goOn->setObjectName(QStringLiteral("keyringGoOn"));
    layout->addWidget(m_goOn, 0, Qt::AlignHCenter);

    auto* note = new QLabel(QStringLiteral("Anahtarlık olmadan şifreli kişisel verileriniz bu oturumda açılmaz; "
                                           "yeni kişisel veriler şifrelenmeden saklanır."),
                            m_keyringPanel);
    TextScale::setFont(note, 12);
    note->setAlignment(Qt::AlignHCenter);
    note->setWordWrap(true);
    QPalette muted = note->palette();
    muted.setColor(QPalette::WindowText, scheme.onSurfaceVariant);
    note->setPalette(muted);
    layout->addWidget(note);

    KeyringWait& wait = KeyringWait::instance();
    // Connected before the state is read below. A wait that began before this page existed sends
    // no new signal, so without that read the panel would stay out of step until the next change.
    connect(&wait, &KeyringWait::waitingChanged, this, &StartupScreen::showKeyringWait);
    connect(m_goOn, &QPushButton::clicked, this, [] { KeyringWait::instance().skip(); });
    showKeyringWait(wait.isWaiting());
}

// Asks for the panel's own hidden flag and not isVisible(), which would be false as long as the
// window around it is not shown, even during a wait.
bool StartupScreen::isShowingKeyringWait() const { return !m_keyringPanel->isHidden(); }

void StartupScreen::showKeyringWait(bool waiting) { m_keyringPanel->setVisible(waiting); }

} // namespace rudo
