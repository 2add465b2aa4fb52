/*
 * Shows a note's headings as a modal list and hands back the line of the heading that was picked.
 * The sheet builds one clickable row per entry, and the row's callback passes its index to
 * choose(), which turns it into a line number and accepts the dialog. Rows fit their own text to
 * two lines on each resize, and the sheet sets its own size and position each time it is shown.
 * showNoteOutlineSheet() wraps this in a coroutine that waits for the dialog, reads the result and
 * then disposes of the sheet.
 */
#include "notes/ui/note_outline_sheet.h"

#include "widgets/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/material_icons.h"
#include "widgets/tappable_frame.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace rudo {
namespace {

// One heading row: up to two lines of text, the whole row clickable.
class OutlineRow : public TappableFrame {
public:
    OutlineRow(const NoteOutlineEntry& entry, std::function<void()> onChoose, QWidget* parent)
        : TappableFrame(parent, std::move(onChoose))
    {
        // Has Qt repaint the row when the pointer enters or leaves, which the QFrame:hover
        // background set by the sheet depends on.
        setAttribute(Qt::WA_Hover);
        auto* row = new QHBoxLayout(this);
        // Each level moves the text 14 px further in, so level 0 starts at 16 px and level 2 at 16
        // + 28 = 44 px.
        row->setContentsMargins(16 + 14 * entry.level, 8, 16, 8);
        m_label = new QLabel(this);
        m_label->setTextFormat(Qt::PlainText);
        m_label->setWordWrap(true);
        TextScale::setFont(m_label, entry.level == 0 ? 14 : 13, entry.level <= 1 ? QFont::Bold : QFont::Normal);
        // The uncut title is kept apart from the label, whose text elide() may shorten; the tool
        // tip also carries the full title.
        m_full = entry.title;
        m_label->setText(entry.title);
        m_label->setToolTip(entry.title);
        row->addWidget(m_label);
    }
    QLabel* label() const { return m_label; }

protected:
    // The base class runs first, then the text is fitted again, since the wrap depends on the
    // row's new width.
    void resizeEvent(QResizeEvent* event) override
    {
        TappableFrame::resizeEvent(event);
        elide();
    }

private:
    // At most two lines, the second cut with an ellipsis.
    void elide()
    {
        // Measuring starts from m_full and not from the label's present text, so a row that grows
        // wider gets its cut words back.
        const int width = m_label->contentsRect().width();
        if (width <= 0)
            return;
        const QFontMetrics fm(m_label->font());
        QString shown = m_full;
        if (fm.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, m_full).height() > 2 * fm.lineSpacing()) {
            int lo = 0;
            int hi = int(m_full.size());
            // Binary search for the longest prefix that still fits in two lines with the ellipsis
            // added. mid is rounded up because lo = mid must make progress: with lo = 4 and hi = 5
            // it tries 5, whereas rounding down would try 4 again and loop for ever. If no prefix
            // fits, lo stays 0 and the ellipsis alone is shown.
            while (lo < hi) {
                const int mid = (lo + hi + 1) / 2;
                const QString candidate = m_full.left(mid).trimmed() + QStringLiteral("…");
                if (fm.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, candidate).height()
                    <= 2 * fm.lineSpacing())
                    lo = mid;
                else
                    hi = mid - 1;
            }
            shown = m_full.left(lo).trimmed() + QStringLiteral("…");
        }
        // Setting a label's text asks for a new layout, so an unchanged text is not set again
        // during a resize.
        if (shown != m_label->text())
            m_label->setText(shown);
    }

    QLabel* m_label;
    QString m_full;
};

} // namespace

NoteOutlineSheet::NoteOutlineSheet(const std::vector<NoteOutlineEntry>& entries, QWidget* parent)
    : QDialog(parent), m_entries(entries)
{
    setObjectName(QStringLiteral("outline-sheet"));
    setWindowTitle(QStringLiteral("İçindekiler"));
    setModal(true);
    const ColorScheme& s = AppTheme::current().scheme;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 8, 0, 0);
    root->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 8, 16, 8);
    header->setSpacing(8);
    auto* icon = new QLabel(this);
    icon->setPixmap(MaterialIcons::pixmap(QStringLiteral("list"), 22, s.primary, devicePixelRatioF()));
    header->addWidget(icon);
    auto* title = new QLabel(QStringLiteral("İçindekiler"), this);
    title->setObjectName(QStringLiteral("outline-title"));
    TextScale::setFont(title, 16, QFont::ExtraBold);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(s.primary.name()));
    header->addWidget(title, 1);
    auto* count = new QLabel(QString::number(entries.size()) + QStringLiteral(" başlık"), this);
    count->setObjectName(QStringLiteral("outline-count"));
    TextScale::setFont(count, 12);
    count->setStyleSheet(QStringLiteral("color: %1;").arg(s.onSurfaceVariant.name()));
    header->addWidget(count);
    root->addLayout(header);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(s.outlineVariant.name()));
    root->addWidget(divider);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 4, 0, 8);
    column->setSpacing(0);
    for (int i = 0; i < int(entries.size()); ++i) {
        auto* row = new OutlineRow(
            entries[std::size_t(i)], [this, i] { choose(i); }, list);
        row->setObjectName(QStringLiteral("outline-row-%1").arg(i));
        row->setStyleSheet(QStringLiteral("QFrame:hover { background: %1; }").arg(s.surfaceContainerHigh.name()));
        column->addWidget(row);
        m_rows << row;
    }
    column->addStretch(1);
    scroll->setWidget(list);
    root->addWidget(scroll, 1);
}

// Records the line before accept(), so the result is in place when the waiting coroutine resumes.
// An index outside the entries leaves the sheet open; closing the sheet without a choice leaves
// m_chosen empty.
void NoteOutlineSheet::choose(int index)
{
    if (index < 0 || index >= int(m_entries.size()))
        return;
    m_chosen = m_entries[std::size_t(index)].line;
    accept();
}

// Centres the panel horizontally at no more than 720 px wide. In a 1280 x 800 window at the origin
// it becomes 720 x 560 at x = 280, y = 240. QRect::bottom() is top + height - 1, here 799, hence
// the + 1 that makes the panel end flush with the window. Without a parent the size and position
// are left alone.
void NoteOutlineSheet::place()
{
    QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    if (!window)
        return;
    const QRect area = window->geometry();
    const int width = std::min(area.width(), 720);
    const int height = int(area.height() * 0.7);
    setFixedSize(width, height);
    move(area.left() + (area.width() - width) / 2, area.bottom() - height + 1);
}

void NoteOutlineSheet::showEvent(QShowEvent* event)
{
    // Placed before the base class handles the event, using the parent window's geometry at this
    // moment and not that of construction time.
    place();
    QDialog::showEvent(event);
}

QCoro::Task<std::optional<int>> showNoteOutlineSheet(QWidget* context, std::vector<NoteOutlineEntry> entries)
{
    // The QPointer turns null if the sheet is destroyed along with its parent during the wait; the
    // result is then empty and there is nothing left to delete.
    QPointer<NoteOutlineSheet> sheet = new NoteOutlineSheet(entries, dialogParent(context));
    co_await showDialog(sheet.data());
    std::optional<int> chosen;
    if (sheet) {
        chosen = sheet->chosenLine();
        sheet->deleteLater();
    }
    co_return chosen;
}

} // namespace rudo
