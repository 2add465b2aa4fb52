#pragma once
// The scrolling body that the suggestions page and the feedback page share: a
// centred head (an icon in the primary colour and the intro text), then the
// logged-in user's feedback items of one category as cards, read from the
// feedback store every time it is built. The items still only on this device
// come first under a heading of their own; the delivered and the answered
// ones follow under "Gönderdikleriniz" where the page lists them. A guest's
// items are stored under a guest id and never listed.
#include "central/feedback_item.h"

#include <QScrollArea>
#include <QString>

namespace rudo {

// "öneri adresi" or "geri bildirim adresi": the address that an item of the
// category is delivered to, as the texts that say it is not set name it.
QString feedbackAddressName(FeedbackCategory category);

struct FeedbackListSpec {
    QString glyph;
    QString intro;
    QString introKey;
    FeedbackCategory category = FeedbackCategory::content;
    // The cards are named key-card-N and hold key-about, key-message,
    // key-reply, key-pending and key-unanswered.
    QString cardKey;
    QString unsentHeadingKey;
    // Empty: the delivered items are not listed.
    QString sentHeadingKey;
    // Room under the last card (for a floating button).
    int bottomMargin = 24;
};

class FeedbackList : public QScrollArea {
public:
    explicit FeedbackList(FeedbackListSpec spec, QWidget* parent = nullptr);

    // Reads the items again and rebuilds the body; also when the logged-in
    // user changes.
    void rebuild();
    // The number of cards shown.
    int cardCount() const { return m_cards; }

private:
    FeedbackListSpec m_spec;
    int m_cards = 0;
};

} // namespace rudo
