#pragma once
// The height of a text wrapped at a width (QFontMetrics::boundingRect with
// Qt::TextWordWrap), for lists that measure tens of thousands of rows: laying
// a text out costs some microseconds, but a text whose characters the font
// itself has and whose advances add up to well within the width takes one
// line, whose height is known once. Other texts are laid out.
#include <QFont>
#include <QFontMetrics>
#include <QString>

#include <array>
#include <cstdint>

namespace rudo {

class WrappedTextHeight {
public:
    explicit WrappedTextHeight(const QFont& font);

    // The same as the metrics' boundingRect(QRect(0, 0, width, …), Qt::TextWordWrap, text).height().
    int of(const QString& text, int width);

private:
    int laidOut(const QString& text, int width) const;

    QFontMetrics m_metrics;
    int m_lineHeight = 0;
    // Per character of Latin, Greek and Cyrillic: its advance, kUnknown, or
    // kOther (a control character, a mark, or one from another font).
    std::array<int16_t, 0x600> m_advances;
};

} // namespace rudo
