/*
 * Remembers the heights QLabel gave for up to eight widths. heightForWidth() drops them all when
 * the text, font, margins or another part of the key differs, and changeEvent() drops them on a
 * style or font change.
 */
#include "widgets/wrapping_label.h"

#include <QEvent>

namespace rudo {

WrappingLabel::WrappingLabel(QWidget* parent) : QLabel(parent) {}

WrappingLabel::WrappingLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

WrappingLabel::Key WrappingLabel::currentKey() const
{
    return {text(), font(), contentsMargins(), margin(), indent(), alignment(), textFormat(), wordWrap()};
}

int WrappingLabel::heightForWidth(int width) const
{
    // The key holds no pixmap, so its height is not remembered.
    if (!pixmap().isNull())
        return QLabel::heightForWidth(width);
    Key key = currentKey();
    if (!(key == m_key)) {
        m_key = std::move(key);
        m_heights.fill({});
    }
    for (const Entry& entry : m_heights) {
        if (entry.width == width)
            return entry.height;
    }
    const int height = QLabel::heightForWidth(width);
    m_heights[m_next] = {width, height};
    // The slots form a ring, 7 being followed by 0, so a ninth width replaces the oldest.
    m_next = (m_next + 1) % m_heights.size();
    return height;
}

void WrappingLabel::changeEvent(QEvent* event)
{
    // A new style may measure the same font and margins otherwise.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        m_heights.fill({});
    QLabel::changeEvent(event);
}

} // namespace rudo
