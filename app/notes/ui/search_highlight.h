#pragma once
// Marking the search words in a text: the pieces of the text in a base format,
// the places where the words occur set yellow, black and bold; and a view that
// draws such pieces as plain text over a few lines, cut with an ellipsis.
#include <QString>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextLayout>
#include <QWidget>

#include <vector>

namespace rudo {

// The background of a mark (Material yellow).
inline constexpr QRgb kHighlightColor = 0xFFFFEB3B;

struct HighlightSpan {
    QString text;
    QTextCharFormat format;
    bool marked = false;
};

// The text in pieces over highlightRanges: unmarked pieces in the base format,
// marks in the base format with the yellow background, black and bold (700).
// Without ranges the whole text is one piece.
std::vector<HighlightSpan> highlightSpans(const QString& text, const QStringList& tokens,
                                          const QTextCharFormat& baseFormat);

// Draws pieces as plain text (never as mark-up), wrapped at word boundaries
// over at most maxLines lines; a longer text ends its last line with "…".
class HighlightedText : public QWidget {
    Q_OBJECT
public:
    explicit HighlightedText(std::vector<HighlightSpan> spans, int maxLines = 3, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    const std::vector<HighlightSpan>& spans() const { return m_spans; }
    // Whether the text needs more lines than it may show at this width.
    bool isCut() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Lays the text out at the width; fills the lines to draw (the last one
    // shortened for the ellipsis when cut) and tells whether it was cut.
    bool layOut(QTextLayout& layout, int width) const;

    std::vector<HighlightSpan> m_spans;
    QString m_text;
    QList<QTextLayout::FormatRange> m_formats;
    int m_maxLines;
};

} // namespace rudo
