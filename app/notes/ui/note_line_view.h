#pragma once
// The lines of a note in a read-only text view: one block per line, laid out
// only when shown. The formats of a line (heads, links, search marks) come from
// a span function and are applied just before the line is first painted, so a
// long note opens without formatting every line. Selection runs across lines
// and copies the plain text.
#include "notes/ui/note_link_spans.h"

#include <QPlainTextEdit>

#include <functional>
#include <vector>

class QVariantAnimation;

namespace rudo {

class NoteLineView : public QPlainTextEdit {
    Q_OBJECT
public:
    // The spans of a line; their texts together are the line.
    using SpanFunction = std::function<std::vector<NoteSpan>(int line)>;

    explicit NoteLineView(QWidget* parent = nullptr);

    void setLines(const QString& visibleText, SpanFunction spans);
    // Every line is formatted again when it is next painted.
    void invalidateFormats();

    // The scroll value that puts the line's top `alignment` of the way down
    // the viewport (as close as whole text lines allow).
    int scrollValueFor(int line, double alignment);
    void jumpToLine(int line, double alignment);
    // The same with an ease-out animation.
    void scrollToLine(int line, double alignment, int ms = 250);
    QVariantAnimation* scrollAnimation() const { return m_animation; }
    // The top of the line in viewport coordinates (lays it out).
    double lineTop(int line);

    // The anchor href of the character at a viewport point, empty when none.
    QString anchorAtPoint(const QPoint& point);

signals:
    void anchorClicked(const QString& href);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void formatVisibleLines();
    void formatLine(const QTextBlock& block);

    SpanFunction m_spans;
    std::vector<int> m_formatted; // the generation each line was formatted for
    int m_generation = 1;
    QPoint m_pressPos;
    bool m_pressed = false;
    QVariantAnimation* m_animation;
};

} // namespace rudo
