#pragma once
// The chip of the record lists that tells how many days are left to a
// deadline: the text of deadlineStatus in bold 12 in its colour, on a pill of
// the same colour at 15 % opacity. The pill's painting is shared with the
// list rows (RecordRowDelegate), which draw chips without widgets.
#include "personal/deadline_status.h"

#include <QWidget>

namespace rudo {

class DeadlineChip : public QWidget {
    Q_OBJECT
public:
    // The limits in the same order as deadlineStatus: warning, then critical.
    DeadlineChip(const QDateTime& date, int warnDays, int criticalDays, QWidget* parent = nullptr);

    const DeadlineStatus& status() const { return m_status; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DeadlineStatus m_status;
};

// The font, size and painting of a chip's pill (in chipFont() unless given).
QFont chipFont();
QSize chipSize(const QString& text, const QFont& font = chipFont());
void paintChip(QPainter* painter, const QRect& rect, const QString& text, const QColor& color,
               const QFont& font = chipFont());

} // namespace rudo
