/*
 * Lays out a feedback list restricted to suggestions, with a send button floating over its lower
 * right corner. The list is in the layout, but the button is not, so placeSendButton() has to run
 * after construction, resizing and rebuilding. Sending awaits the dialog and then rebuilds the
 * list if the page can still be seen.
 */
#include "central/ui/suggestions_screen.h"

#include "central/ui/feedback_dialog.h"
#include "central/ui/feedback_list.h"
#include "core/background_tasks.h"
#include "widgets/app_bar.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/style_helpers.h"

#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace rudo {
namespace {

constexpr int kButtonMargin = 16;
// Room under the last card, so the floating button never covers it.
constexpr int kRoomForButton = 88;

} // namespace

SuggestionsScreen::SuggestionsScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("suggestionsScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(QStringLiteral("Öneriler ve İstekler"), this));
    FeedbackListSpec spec;
    spec.glyph = QStringLiteral("lightbulb");
    spec.intro = QStringLiteral("Uygulamayla ilgili öneri ve isteklerinizi aşağıdaki butondan gönderebilirsiniz.");
    spec.introKey = QStringLiteral("suggestions-intro");
    spec.category = FeedbackCategory::suggestion;
    spec.cardKey = QStringLiteral("suggestion");
    spec.unsentHeadingKey = QStringLiteral("suggestions-unsent-heading");
    spec.sentHeadingKey = QStringLiteral("suggestions-heading");
    spec.bottomMargin = kRoomForButton;
    m_list = new FeedbackList(std::move(spec), this);
    m_list->setObjectName(QStringLiteral("suggestionsList"));
    root->addWidget(m_list, 1);

    const ColorScheme& s = AppTheme::current().scheme;
    m_send = new QPushButton(QStringLiteral("Öneri Gönder"), this);
    // The application style sheet gives "fab" the floating button's look.
    m_send->setObjectName(QStringLiteral("fab"));
    m_send->setAccessibleName(QStringLiteral("Öneri Gönder"));
    TextScale::setFont(m_send, 14, QFont::DemiBold);
    m_send->setIcon(MaterialIcons::icon(QStringLiteral("add"),
                                        AppTheme::current().isDark() ? s.onPrimaryContainer : QColor(Qt::white), 20));
    m_send->setCursor(Qt::PointingHandCursor);
    // Measured after the font and icon are set, as both change the size hint; the 32 pixels widen
    // the button beyond it.
    m_send->setMinimumWidth(m_send->sizeHint().width() + 32);
    connect(m_send, &QPushButton::clicked, this,
            [this] { startDetached(sendSuggestion(), QStringLiteral("SuggestionsScreen.send")); });
    placeSendButton();
}

void SuggestionsScreen::rebuild()
{
    m_list->rebuild();
    placeSendButton();
}

int SuggestionsScreen::cardCount() const { return m_list->cardCount(); }

QCoro::Task<> SuggestionsScreen::sendSuggestion()
{
    // The page may be destroyed while the dialog is open; the pointer is tested before any member
    // is used again. A hidden page is not rebuilt here.
    QPointer<SuggestionsScreen> self(this);
    const QString label;
    const QString title = QStringLiteral("Öneri / İstek Gönder");
    co_await showSendFeedbackDialog(this, label, FeedbackCategory::suggestion, title);
    if (self && self->isVisible())
        self->rebuild();
}

// In a 400 by 600 page a button of 160 by 52 goes to x = 224 and y = 532. Its height and margin
// take 68 of the 88 pixels kept free under the last card. Raising it keeps it above the list, its
// sibling.
void SuggestionsScreen::placeSendButton()
{
    const QSize size = m_send->sizeHint().expandedTo(m_send->minimumSize()).expandedTo(QSize(0, 52));
    m_send->setGeometry(width() - size.width() - kButtonMargin, height() - size.height() - kButtonMargin, size.width(),
                        size.height());
    m_send->raise();
}

void SuggestionsScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeSendButton();
}

} // namespace rudo
