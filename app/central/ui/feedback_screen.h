#pragma once
// "Geri Bildirimler": how to send feedback about a content item.
#include <QWidget>

namespace rudo {

class FeedbackScreen : public QWidget {
    Q_OBJECT
public:
    explicit FeedbackScreen(QWidget* parent = nullptr);
};

} // namespace rudo
