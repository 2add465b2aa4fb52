/*
 * Builds a scrolling page body from a FeedbackListSpec: an icon, an intro text and the logged-in
 * user's feedback as cards. The constructor and each login change run rebuild(), which makes a
 * complete new body, reads the user's items from the channel, splits them into unsent and sent,
 * and swaps the body in at the end. feedbackCard() turns one item into a frame whose last part
 * depends on whether it is answered, undelivered or waiting for a reply. The card counter is
 * shared by both groups and is what cardCount() reports.
 */
#include "central/ui/feedback_list.h"

#include "accounts/auth_controller.h"
#include "central/feedback_channel.h"
#include "widgets/app_theme.h"
#include "widgets/material_icons.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace rudo {
namespace {

// The cards stop growing at this width; a wider window only adds margin on both sides.
constexpr int kFeedbackColumnWidth = 720;

// `sendable`: whether the channel has an address to deliver to.
QFrame* feedbackCard(const FeedbackItem& item, int index, bool sendable, const FeedbackListSpec& spec, QWidget* parent)
{
    const ColorScheme& s = AppTheme::current().scheme;
    // With cardKey "feedback" the third card is named "feedback-card-2" and its message
    // "feedback-message". Only the frame carries the index, so the inner names repeat from card to
    // card and have to be looked up within one card.
    const auto key = [&spec](const char* part) { return spec.cardKey + QLatin1Char('-') + QLatin1String(part); };
    auto* card = new QFrame(parent);
    card->setObjectName(key("card-") + QString::number(index));
    // The selector uses the object name, so the name must be set first. A plain QFrame rule would
    // also give the border and background to the labels and the divider, because QLabel is a
    // QFrame too.
    card->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                            .arg(card->objectName(), rgb(s.surfaceContainerLow), rgb(s.outlineVariant)));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    if (!item.contextLabel.isEmpty()) {
        auto* about = textLabel(QStringLiteral("Hakkında: ") + item.contextLabel, 12.5, card, QStringLiteral("muted"));
        about->setObjectName(key("about"));
        column->addWidget(about);
    }
    auto* message = textLabel(item.message, 14.5, card);
    message->setObjectName(key("message"));
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(message);
    // The reply is tested before the delivery time, so an answered item shows its reply even if
    // deliveredAt is empty. The reply is dereferenced below without another check, so this branch
    // relies on isAnswered() being true only when a reply is present.
    if (item.isAnswered()) {
        auto* divider = new QFrame(card);
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color: %1;").arg(rgb(s.outlineVariant)));
        column->addWidget(divider);
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(MaterialIcons::label(QStringLiteral("reply"), scaled(18), s.primary, card), 0, Qt::AlignTop);
        auto* reply = textLabel(*item.reply, 14, card);
        reply->setObjectName(key("reply"));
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
                                           : QStringLiteral("Gönderilmedi: ") + feedbackAddressName(item.category)
                                                 + QStringLiteral(" bu sürümde ayarlanmamış; bu cihazda saklanıyor."),
                                  12, card, QStringLiteral("muted"));
        pending->setObjectName(key("pending"));
        column->addWidget(pending);
    } else {
        auto* waiting = textLabel(QStringLiteral("Henüz yanıtlanmadı."), 12, card, QStringLiteral("muted"));
        waiting->setObjectName(key("unanswered"));
        column->addWidget(waiting);
    }
    return card;
}

} // namespace

QString feedbackAddressName(FeedbackCategory category)
{
    return category == FeedbackCategory::suggestion ? QStringLiteral("öneri adresi")
                                                    : QStringLiteral("geri bildirim adresi");
}

FeedbackList::FeedbackList(FeedbackListSpec spec, QWidget* parent) : QScrollArea(parent), m_spec(std::move(spec))
{
    setFrameShape(QFrame::NoFrame);
    // The body follows the viewport's width, which the wrapped texts need because there is no
    // horizontal scroll bar.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(&AuthController::instance(), &AuthController::changed, this, &FeedbackList::rebuild);
    rebuild();
}

void FeedbackList::rebuild()
{
    const ColorScheme& s = AppTheme::current().scheme;
    auto* content = new QWidget;
    auto* outer = new QHBoxLayout(content);
    outer->setContentsMargins(16, 24, 16, m_spec.bottomMargin);
    auto* column = new QVBoxLayout;
    column->setSpacing(12);
    auto* holder = new QWidget(content);
    holder->setMaximumWidth(kFeedbackColumnWidth);
    holder->setLayout(column);
    holder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The holder takes nearly all the width until it reaches its maximum; the two stretches then
    // share the rest and centre it. In a body 1000 pixels wide, 968 remain inside the margins, so
    // about 124 are left on either side of the 720.
    outer->addStretch(1);
    outer->addWidget(holder, 1000);
    outer->addStretch(1);

    column->addWidget(MaterialIcons::label(m_spec.glyph, scaled(56), s.primary, holder), 0, Qt::AlignHCenter);
    auto* intro = textLabel(m_spec.intro, 15, holder);
    intro->setObjectName(m_spec.introKey);
    intro->setAlignment(Qt::AlignHCenter);
    column->addWidget(intro);

    // Reset before the login check, so a guest ends up with a count of 0.
    m_cards = 0;
    if (const std::optional<QString> userId = AuthController::instance().currentUserId()) {
        FeedbackChannel* channel = FeedbackChannel::instance();
        const std::vector<FeedbackItem> items = channel->mine(*userId, m_spec.category);
        const auto* central = dynamic_cast<const HttpFeedbackChannel*>(channel);
        // Only an HttpFeedbackChannel can be without an address; any other channel counts as able
        // to send.
        const bool sendable = !central || central->isSetUp();
        // Items still only on this device come first, under a heading of
        // their own: they are not among what the user has sent.
        std::vector<const FeedbackItem*> unsent, sent;
        // The two groups hold pointers into items, so that vector must stay alive and unchanged
        // until the cards are built.
        for (const FeedbackItem& item : items)
            (item.isAnswered() || item.deliveredAt ? sent : unsent).push_back(&item);
        // An empty group adds neither heading nor spacing. The index runs on across the groups:
        // two unsent and three sent items give cards 0 to 1 and 2 to 4.
        const auto group = [&](const QString& title, const QString& key, const std::vector<const FeedbackItem*>& of) {
            if (of.empty())
                return;
            column->addSpacing(12);
            auto* heading = textLabel(title, 16, holder);
            heading->setObjectName(key);
            TextScale::setFont(heading, 16, QFont::DemiBold);
            column->addWidget(heading);
            for (const FeedbackItem* item : of)
                column->addWidget(feedbackCard(*item, m_cards++, sendable, m_spec, holder));
        };
        group(sendable ? QStringLiteral("Gönderilmeyi bekleyenler") : QStringLiteral("Gönderilmeyenler"),
              m_spec.unsentHeadingKey, unsent);
        if (!m_spec.sentHeadingKey.isEmpty())
            group(QStringLiteral("Gönderdikleriniz"), m_spec.sentHeadingKey, sent);
    }
    column->addStretch(1);

    // The old body is taken out first because setWidget() would delete it at once. With
    // deleteLater() it survives until control is back in the event loop, so a rebuild may be
    // started from one of its own widgets. On the first build there is none.
    QWidget* old = takeWidget();
    setWidget(content);
    if (old)
        old->deleteLater();
}

} // namespace rudo
