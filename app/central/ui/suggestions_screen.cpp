#include "central/ui/suggestions_screen.h"

#include "accounts/auth_controller.h"
#include "central/feedback_channel.h"
#include "central/ui/feedback_dialog.h"
#include "core/background_tasks.h"
#include "widgets/app_bar.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace rudo {
namespace {

constexpr int kSuggestionColumnWidth = 720;
constexpr int kButtonMargin = 16;
// Room under the last card, so the floating button never covers it.
constexpr int kRoomForButton = 88;

// `sendable`: whether the channel has an address to deliver to.
QFrame* suggestionCard(const FeedbackItem& item, int index, bool sendable, QWidget* parent)
{
    const ColorScheme& s = AppTheme::current().scheme;
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("suggestion-card-%1").arg(index));
    card->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                            .arg(card->objectName(), rgb(s.surfaceContainerLow), rgb(s.outlineVariant)));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    auto* message = textLabel(item.message, 14.5, card);
    message->setObjectName(QStringLiteral("suggestion-message"));
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(message);
    if (item.isAnswered()) {
        auto* divider = new QFrame(card);
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color: %1;").arg(rgb(s.outlineVariant)));
        column->addWidget(divider);
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(MaterialIcons::label(QStringLiteral("reply"), scaled(18), s.primary, card), 0, Qt::AlignTop);
        auto* reply = textLabel(*item.reply, 14, card);
        reply->setObjectName(QStringLiteral("suggestion-reply"));
        QFont italic = reply->font();
        italic.setItalic(true);
        reply->setFont(italic);
        reply->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(reply, 1);
        column->addLayout(row);
    } else if (!item.deliveredAt) {
        // Not yet delivered: still only on this device, and with no address
        // set in this version nothing will deliver it.
        auto* pending = textLabel(sendable ? QStringLiteral("Henüz gönderilmedi; bu cihazda gönderilmeyi bekliyor.")
                                           : QStringLiteral("Gönderilmedi: öneri adresi bu sürümde ayarlanmamış; bu "
                                                            "cihazda saklanıyor."),
                                  12, card, QStringLiteral("muted"));
        pending->setObjectName(QStringLiteral("suggestion-pending"));
        column->addWidget(pending);
    } else {
        auto* waiting = textLabel(QStringLiteral("Henüz yanıtlanmadı."), 12, card, QStringLiteral("muted"));
        waiting->setObjectName(QStringLiteral("suggestion-unanswered"));
        column->addWidget(waiting);
    }
    return card;
}

} // namespace

SuggestionsScreen::SuggestionsScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("suggestionsScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(QStringLiteral("Öneriler ve İstekler"), this));
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("suggestionsList"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    root->addWidget(m_scroll, 1);

    const ColorScheme& s = AppTheme::current().scheme;
    m_send = new QPushButton(QStringLiteral("Öneri Gönder"), this);
    // The application style sheet gives "fab" the floating button's look.
    m_send->setObjectName(QStringLiteral("fab"));
    m_send->setAccessibleName(QStringLiteral("Öneri Gönder"));
    TextScale::setFont(m_send, 14, QFont::DemiBold);
    m_send->setIcon(MaterialIcons::icon(QStringLiteral("add"),
                                        AppTheme::current().isDark() ? s.onPrimaryContainer : QColor(Qt::white), 20));
    m_send->setCursor(Qt::PointingHandCursor);
    m_send->setMinimumWidth(m_send->sizeHint().width() + 32);
    connect(m_send, &QPushButton::clicked, this,
            [this] { startDetached(sendSuggestion(), QStringLiteral("SuggestionsScreen.send")); });
    connect(&AuthController::instance(), &AuthController::changed, this, &SuggestionsScreen::rebuild);
    rebuild();
}

void SuggestionsScreen::rebuild()
{
    const ColorScheme& s = AppTheme::current().scheme;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("suggestionsContent"));
    auto* outer = new QHBoxLayout(content);
    outer->setContentsMargins(16, 24, 16, kRoomForButton);
    auto* column = new QVBoxLayout;
    column->setSpacing(12);
    auto* holder = new QWidget(content);
    holder->setMaximumWidth(kSuggestionColumnWidth);
    holder->setLayout(column);
    holder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    outer->addStretch(1);
    outer->addWidget(holder, 1000);
    outer->addStretch(1);

    column->addWidget(MaterialIcons::label(QStringLiteral("lightbulb"), scaled(56), s.primary, holder), 0,
                      Qt::AlignHCenter);
    auto* intro = textLabel(
        QStringLiteral("Uygulamayla ilgili öneri ve isteklerinizi aşağıdaki butondan gönderebilirsiniz."), 15, holder);
    intro->setObjectName(QStringLiteral("suggestions-intro"));
    intro->setAlignment(Qt::AlignHCenter);
    column->addWidget(intro);

    m_cards = 0;
    // A guest's items are stored under a guest id and never listed.
    if (const std::optional<QString> userId = AuthController::instance().currentUserId()) {
        FeedbackChannel* channel = FeedbackChannel::instance();
        const std::vector<FeedbackItem> items = channel->mine(*userId, FeedbackCategory::suggestion);
        const auto* central = dynamic_cast<const HttpFeedbackChannel*>(channel);
        const bool sendable = !central || central->isSetUp();
        // Items still only on this device come first, under a heading of
        // their own: they are not among what the user has sent.
        std::vector<const FeedbackItem*> unsent, sent;
        for (const FeedbackItem& item : items)
            (item.isAnswered() || item.deliveredAt ? sent : unsent).push_back(&item);
        const auto group = [&](const QString& title, const QString& key, const std::vector<const FeedbackItem*>& of) {
            if (of.empty())
                return;
            column->addSpacing(12);
            auto* heading = textLabel(title, 16, holder);
            heading->setObjectName(key);
            TextScale::setFont(heading, 16, QFont::DemiBold);
            column->addWidget(heading);
            for (const FeedbackItem* item : of)
                column->addWidget(suggestionCard(*item, m_cards++, sendable, holder));
        };
        group(sendable ? QStringLiteral("Gönderilmeyi bekleyenler") : QStringLiteral("Gönderilmeyenler"),
              QStringLiteral("suggestions-unsent-heading"), unsent);
        group(QStringLiteral("Gönderdikleriniz"), QStringLiteral("suggestions-heading"), sent);
    }
    column->addStretch(1);

    QWidget* old = m_scroll->takeWidget();
    m_scroll->setWidget(content);
    m_content = content;
    if (old)
        old->deleteLater();
    placeSendButton();
}

QCoro::Task<> SuggestionsScreen::sendSuggestion()
{
    QPointer<SuggestionsScreen> self(this);
    const QString label;
    const QString title = QStringLiteral("Öneri / İstek Gönder");
    co_await showSendFeedbackDialog(this, label, FeedbackCategory::suggestion, title);
    if (self && self->isVisible())
        self->rebuild();
}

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
