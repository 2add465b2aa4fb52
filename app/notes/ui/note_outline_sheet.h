#pragma once
// The table of contents of a long note ("İçindekiler"): a modal panel across
// the foot of the window at 70 % of its height, one row per heading indented
// by level. A chosen row closes it with that heading's line.
#include "notes/note_outline.h"

#include <QCoro/QCoroTask>
#include <QDialog>

#include <optional>
#include <vector>

class QVBoxLayout;

namespace rudo {

class NoteOutlineSheet : public QDialog {
    Q_OBJECT
public:
    explicit NoteOutlineSheet(const std::vector<NoteOutlineEntry>& entries, QWidget* parent = nullptr);

    std::optional<int> chosenLine() const { return m_chosen; }
    // The row widgets, in order (object names "outline-row-<index>").
    QList<QWidget*> rows() const { return m_rows; }
    void choose(int index);

    // Fits the panel to the foot of the parent window.
    void place();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::vector<NoteOutlineEntry> m_entries;
    QList<QWidget*> m_rows;
    std::optional<int> m_chosen;
};

// Shows the sheet over the context's window; yields the chosen line, nothing
// when it was closed otherwise.
QCoro::Task<std::optional<int>> showNoteOutlineSheet(QWidget* context, std::vector<NoteOutlineEntry> entries);

} // namespace rudo
