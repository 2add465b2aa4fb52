/*
 * Puts an app bar above a FeedbackList and fills in the spec that makes the list show content
 * feedback. Reading the items, reacting to a login change and counting the cards are all left to
 * the list.
 */
#include "central/ui/feedback_screen.h"

#include "central/ui/feedback_list.h"
#include "widgets/app_bar.h"

#include <QVBoxLayout>

#include <utility>

namespace rudo {

FeedbackScreen::FeedbackScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("feedbackScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(QStringLiteral("Geri Bildirimler"), this));
    // The note viewer keeps the entry in its "Diğer" menu; the laboratory
    // parameter viewer has a button of its own in its bar.
    FeedbackListSpec spec;
    spec.glyph = QStringLiteral("forum");
    spec.intro = QStringLiteral("Bir not, kanun veya belge görüntülerken sağ üstteki ⋮ (Diğer) menüsünden \"Geri "
                                "bildirim gönder\"i seçerek o içerik hakkında geri bildirim gönderebilirsiniz. "
                                "Laboratuvar parametrelerinde bu, üst çubuktaki \"Geri Bildirim Gönder\" düğmesidir.");
    spec.introKey = QStringLiteral("feedbackText");
    spec.category = FeedbackCategory::content;
    spec.cardKey = QStringLiteral("feedback");
    // sentHeadingKey stays empty, so the list leaves out delivered and answered items and
    // cardCount() covers the unsent ones alone.
    spec.unsentHeadingKey = QStringLiteral("feedback-unsent-heading");
    // The spec is moved into the list, so every field has to be set before this point.
    m_list = new FeedbackList(std::move(spec), this);
    m_list->setObjectName(QStringLiteral("feedbackList"));
    root->addWidget(m_list, 1);
}

int FeedbackScreen::cardCount() const { return m_list->cardCount(); }

} // namespace rudo
