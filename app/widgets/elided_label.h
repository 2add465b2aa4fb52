#pragma once
// A one-line label that cuts its text with an ellipsis when it does not fit;
// it can shrink to nothing, so a row of labels never pushes its window wider.
#include <QLabel>

namespace rudo {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);

    void setTextColor(const QColor& color);
    // The text as drawn at the current width.
    QString shownText() const;
    bool isElided() const { return shownText() != text(); }

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace rudo
