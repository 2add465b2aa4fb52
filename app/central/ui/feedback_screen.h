#pragma once
// "Geri Bildirimler": how to send feedback about a content item, and the
// logged-in user's feedback that is still only on this device.
#include <QWidget>

namespace rudo {

class FeedbackList;

class FeedbackScreen : public QWidget {
    Q_OBJECT
public:
    explicit FeedbackScreen(QWidget* parent = nullptr);

    // The number of listed items.
    int cardCount() const;

private:
    FeedbackList* m_list;
};

} // namespace rudo
