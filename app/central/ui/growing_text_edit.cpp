#include "central/ui/growing_text_edit.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

namespace rudo {

GrowingTextEdit::GrowingTextEdit(int minLines, int maxLines, QWidget* parent)
    : QPlainTextEdit(parent), m_minLines(minLines), m_maxLines(std::max(minLines, maxLines))
{
    setTabChangesFocus(true);
    connect(document(), &QTextDocument::contentsChanged, this, [this] { fit(); });
    // Wrapped lines count too: a new width may change the line count.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] { fit(); });
    fit();
}

void GrowingTextEdit::showEvent(QShowEvent* event)
{
    QPlainTextEdit::showEvent(event);
    // Once shown, the frame around the text is known exactly.
    QTimer::singleShot(0, this, [this] { fit(); });
}

void GrowingTextEdit::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        QTimer::singleShot(0, this, [this] { fit(); });
}

void GrowingTextEdit::fit()
{
    // The plain-text layout measures the document in lines.
    const int lines = static_cast<int>(document()->documentLayout()->documentSize().height());
    const int shown = std::clamp(lines, m_minLines, m_maxLines);
    setVerticalScrollBarPolicy(lines > m_maxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    const int text = shown * fontMetrics().lineSpacing() + 2 * static_cast<int>(document()->documentMargin());
    // The frame, the style's padding and the margins: measured once shown,
    // estimated before.
    const int frame = isVisible() && viewport()->height() > 0 ? height() - viewport()->height() : 2 * frameWidth() + 24;
    const int wanted = text + frame;
    if (height() != wanted || minimumHeight() != wanted)
        setFixedHeight(wanted);
}

} // namespace rudo
