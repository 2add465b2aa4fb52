/*
 * Turns a start that found RUDO already open into a small notice window. showAlreadyOpen applies
 * the theme, replaces the window's content with the screen and returns it; the screen says the
 * request is under way until setBroughtForward puts one of the two outcomes in its place.
 */
#include "shell/already_open_screen.h"

#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/material_icons.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace rudo {

QString alreadyOpenText(bool broughtForward)
{
    return broughtForward ? QStringLiteral("Açık olan RUDO penceresi öne getirildi. Çalışmanıza o pencereden devam "
                                           "edebilirsiniz.")
                          : QStringLiteral("Açık olan RUDO penceresi şu an yanıt vermiyor; görev çubuğundan ona "
                                           "geçebilirsiniz.");
}

AlreadyOpenScreen::AlreadyOpenScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("alreadyOpen"));
    const ColorScheme& scheme = AppTheme::current().scheme;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(MaterialIcons::label(QStringLiteral("info"), 32, scheme.primary, this), 0, Qt::AlignTop);
    m_heading = new QLabel(QStringLiteral("RUDO zaten açık"), this);
    m_heading->setObjectName(QStringLiteral("alreadyOpenHeading"));
    QFont font = m_heading->font();
    font.setPointSizeF(16);
    font.setWeight(QFont::DemiBold);
    m_heading->setFont(font);
    top->addWidget(m_heading, 1);
    layout->addLayout(top);

    m_text = new QLabel(QStringLiteral("Açık olan RUDO penceresi öne getiriliyor…"), this);
    m_text->setObjectName(QStringLiteral("alreadyOpenText"));
    m_text->setWordWrap(true);
    layout->addWidget(m_text);
    layout->addStretch(1);

    m_close = makeFilledButton(QStringLiteral("Kapat"), this);
    // Being the default lets Enter press the button while it has the focus that showAlreadyOpen
    // gives it.
    m_close->setDefault(true);
    // window() is the top-level host, so the whole window closes and not just this child widget.
    connect(m_close, &QPushButton::clicked, this, [this] { window()->close(); });
    layout->addWidget(m_close, 0, Qt::AlignRight);
}

void AlreadyOpenScreen::setBroughtForward(bool broughtForward) { m_text->setText(alreadyOpenText(broughtForward)); }

QString AlreadyOpenScreen::heading() const { return m_heading->text(); }

QString AlreadyOpenScreen::text() const { return m_text->text(); }

AlreadyOpenScreen* showAlreadyOpen(QMainWindow& window)
{
    // Read before the flag change, which would make it false. A window not yet shown stays hidden,
    // and showing it is left to the caller.
    const bool shown = window.isVisible();
    // The application's look, which this start, reading no settings, has
    // not been given: the theme in force (light).
    const AppTheme& theme = AppTheme::current();
    // Palette and style sheet come before the screen is built, so that the size hint measured
    // below reflects them.
    QApplication::setPalette(theme.palette());
    qApp->setStyleSheet(theme.styleSheet());
    auto* screen = new AlreadyOpenScreen;
    // The window takes ownership of the screen and deletes any earlier central widget.
    window.setCentralWidget(screen);
    // A flag change hides a shown window.
    window.setWindowFlag(Qt::WindowStaysOnTopHint);
    // Each dimension takes the larger value: a hint of 520 by 150 gives 520 by 200.
    QRect small(QPoint(0, 0), QSize(480, 200).expandedTo(screen->minimumSizeHint()));
    // The centre must be taken while the window still has its former geometry.
    small.moveCenter(window.geometry().center());
    window.setGeometry(small);
    if (shown)
        window.show();
    screen->closeButton()->setFocus();
    return screen;
}

} // namespace rudo
