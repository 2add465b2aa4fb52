#pragma once
// A recognised note table: a fixed-width first column, the others sharing the
// spare width (at least 150 each), a horizontal scroll bar when the table is
// wider than the room, and note links in the cells. Also the read-only span
// text the field-notes viewer draws its names, paragraphs and cells with.
#include "notes/note_table.h"
#include "notes/ui/note_link_spans.h"

#include <QScrollArea>
#include <QTextBrowser>

class QGridLayout;

namespace rudo {

// Selectable read-only text of spans (inserted as plain text, never parsed as
// mark-up) as tall as its wrapped text; a click on a link anchor goes to taps.
class NoteSpanText : public QTextBrowser {
    Q_OBJECT
public:
    NoteSpanText(const std::vector<NoteSpan>& spans, NoteLinkTaps* taps, double lineHeight, QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

class NoteTableView : public QScrollArea {
    Q_OBJECT
public:
    explicit NoteTableView(NoteTable table, QWidget* parent = nullptr);

    static constexpr int kFirstColumn = 150;
    static constexpr int kOtherColumn = 190;
    // Natural width: 190 per further column and 150 for the first.
    static int naturalWidth(int columns);
    // The columns' widths in an area this wide.
    static std::vector<int> columnWidths(int columns, int available);

    const NoteTable& table() const { return m_table; }
    std::vector<int> currentColumnWidths() const { return m_widths; }
    // The cell's widget (row 0 is the header).
    QWidget* cell(int row, int column) const;
    NoteLinkTaps& linkTaps() { return m_taps; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut(int available);
    int bodyHeight() const;

    NoteTable m_table;
    int m_columns;
    NoteLinkTaps m_taps;
    QWidget* m_body;
    QGridLayout* m_grid;
    std::vector<std::vector<QWidget*>> m_cells;
    std::vector<int> m_widths;
};

} // namespace rudo
