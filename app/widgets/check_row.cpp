/*
 * Builds a check box with a separate, wrapping text label beside it and makes a click on that
 * label toggle the box. The box alone holds the state; the caller receives the row and, through
 * the out pointer, the box.
 */
#include "widgets/check_row.h"

#include "widgets/app_theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace rudo {
namespace {

// The text of a check row: a click on it toggles the box.
class CheckText : public QLabel {
public:
    CheckText(const QString& text, QCheckBox* box, QWidget* parent) : QLabel(text, parent), m_box(box)
    {
        setWordWrap(true);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The release must still be over the text, so dragging away cancels the click. toggle()
        // emits toggled but not clicked, so callers should listen to toggled.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_box->isEnabled())
            m_box->toggle();
        QLabel::mouseReleaseEvent(event);
    }

private:
    QCheckBox* m_box;
};

} // namespace

// box must not be null, as it is written without a check. The row owns the box.
QWidget* checkRow(const QString& text, const QString& key, QCheckBox** box, QWidget* parent, double textSize)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    *box = new QCheckBox(row);
    (*box)->setObjectName(key);
    (*box)->setAccessibleName(text);
    (*box)->setCursor(Qt::PointingHandCursor);
    auto* label = new CheckText(text, *box, row);
    TextScale::setFont(label, textSize);
    // The box beside the first line of the text.
    auto* boxColumn = new QVBoxLayout;
    boxColumn->setContentsMargins(0, 3, 0, 0);
    boxColumn->addWidget(*box);
    boxColumn->addStretch(1);
    layout->addLayout(boxColumn);
    layout->addWidget(label, 1);
    return row;
}

} // namespace rudo
