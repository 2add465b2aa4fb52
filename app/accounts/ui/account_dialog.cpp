#include "accounts/ui/account_dialog.h"

#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/input_watch.h"
#include "widgets/screen_layout.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace rudo {

AccountDialog::AccountDialog(const QString& title, int contentWidth, Dismiss dismiss, Scroll scroll, QWidget* parent)
    : QDialog(parent), m_dismiss(dismiss)
{
    setWindowTitle(title);
    if (dismiss == Dismiss::refused) {
        // No close button on the window's frame: the dialog must be answered.
        setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
                       & ~(Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint));
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 14);
    layout->setSpacing(14);

    auto* heading = textLabel(title, 20, this);
    heading->setObjectName(QStringLiteral("title"));
    TextScale::setFont(heading, 20, QFont::DemiBold);
    layout->addWidget(heading);

    m_contentHost = new QWidget;
    m_contentHost->setObjectName(QStringLiteral("content"));
    m_contentHost->setFixedWidth(contentWidth);
    m_content = new QVBoxLayout(m_contentHost);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(0);
    if (scroll == Scroll::vertical) {
        auto* area = new QScrollArea(this);
        area->setObjectName(QStringLiteral("contentScroll"));
        area->setFrameShape(QFrame::NoFrame);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setWidgetResizable(true);
        area->setWidget(m_contentHost);
        // Room for the vertical scroll bar beside the fixed-width column.
        area->setFixedWidth(contentWidth + area->verticalScrollBar()->sizeHint().width());
        m_scroll = area;
        layout->addWidget(area, 1);
    } else {
        m_contentHost->setParent(this);
        layout->addWidget(m_contentHost);
        // Room to spare stays below the content.
        layout->addStretch(1);
    }

    m_contentHost->installEventFilter(this);

    m_actions = new QHBoxLayout;
    m_actions->setSpacing(8);
    m_actions->addStretch(1);
    layout->addLayout(m_actions);
}

QLabel* AccountDialog::addText(const QString& text)
{
    auto* label = textLabel(text, 14, m_contentHost);
    m_content->addWidget(label);
    m_content->addSpacing(14);
    return label;
}

QLineEdit* AccountDialog::addField(const QString& label, const QString& objectName, bool hiddenText, QVBoxLayout* into)
{
    QVBoxLayout* column = into ? into : m_content;
    QWidget* host = column->parentWidget() ? column->parentWidget() : m_contentHost;
    auto* caption = textLabel(label, 13, host, QStringLiteral("muted"));
    caption->setObjectName(objectName + QStringLiteral("Label"));
    column->addWidget(caption);
    column->addSpacing(4);
    auto* edit = new QLineEdit(host);
    edit->setObjectName(objectName);
    edit->setAccessibleName(label);
    if (hiddenText)
        edit->setEchoMode(QLineEdit::Password);
    TextScale::setFont(edit, 16);
    caption->setBuddy(edit);
    column->addWidget(edit);
    column->addSpacing(12);
    // A shown error goes once the user changes the input it was about.
    onInputChanged(edit, this, [this] {
        if (m_error)
            setError({});
    });
    return edit;
}

void AccountDialog::addErrorLine()
{
    if (m_error)
        return;
    m_error = textLabel({}, 14, m_contentHost, QStringLiteral("error"));
    m_error->setObjectName(QStringLiteral("error"));
    m_error->hide();
    m_content->addWidget(m_error);
}

QPushButton* AccountDialog::addAction(const QString& text, const QString& objectName, bool filled)
{
    QPushButton* button = filled ? makeFilledButton(text, this) : makeTextButton(text, this);
    // Enter acts only where a dialog says so (its last field), never through a
    // default button as well.
    button->setDefault(false);
    button->setAutoDefault(false);
    button->setProperty("action", objectName);
    button->setAccessibleName(text);
    TextScale::setFont(button, 14, QFont::DemiBold);
    m_actions->addWidget(button);
    return button;
}

void AccountDialog::setError(const QString& text)
{
    addErrorLine();
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

QString AccountDialog::errorText() const { return m_error && !m_error->isHidden() ? m_error->text() : QString(); }

bool AccountDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_contentHost && event->type() == QEvent::LayoutRequest)
        fitContent();
    return QDialog::eventFilter(watched, event);
}

void AccountDialog::fitContent()
{
    // Wrapped texts need the height they take at the column's fixed width,
    // which a window does not ask its layout for by itself. The column gets
    // exactly that: no less, or a text is squeezed and cut at its top and
    // foot; no more, or the room to spare opens gaps between its lines.
    const int width = m_contentHost->width() > 0 ? m_contentHost->width() : m_contentHost->minimumWidth();
    const int height = m_content->hasHeightForWidth() ? m_content->totalHeightForWidth(width)
                                                      : m_content->totalSizeHint().height();
    if (m_contentHost->minimumHeight() != height || m_contentHost->maximumHeight() != height)
        m_contentHost->setFixedHeight(height);
    if (m_scroll) {
        const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        const int limit = screen ? screen->availableGeometry().height() * 3 / 4 : 600;
        m_scroll->setMinimumHeight(std::min(height, limit));
    }
}

void AccountDialog::reject()
{
    if (isDismissible())
        QDialog::reject();
}

} // namespace rudo
