#pragma once
// The stored versions of one note ("Değişiklikler"): a chip per version, newest
// first, and the diff of the selected version against the text that replaced
// it (the note's current text for the newest, the next newer version else).
#include "reference/content_item.h"
#include "reference/note_versions.h"
#include "widgets/text_diff_view.h"

#include <QList>
#include <QWidget>

#include <vector>

class QButtonGroup;
class QPushButton;
class QVBoxLayout;

namespace rudo {

class NoteVersionsScreen : public QWidget {
    Q_OBJECT
public:
    // The versions are read once, here. diff: computeDiff when empty.
    explicit NoteVersionsScreen(ContentItem item, TextDiffView::DiffFunction diff = {}, QWidget* parent = nullptr);

    const ContentItem& item() const { return m_item; }
    const std::vector<NoteVersion>& versions() const { return m_versions; }
    int selectedIndex() const { return m_selected; }
    // The text that replaced version index.
    QString afterText(int index) const;
    // Selects a version (the selected one stays selected) and rebuilds the diff.
    void select(int index);
    QList<QPushButton*> chips() const;
    // The diff of the selection; null without versions.
    TextDiffView* diffView() const { return m_diff; }

private:
    void showDiff();

    ContentItem m_item;
    TextDiffView::DiffFunction m_diffFunction;
    std::vector<NoteVersion> m_versions;
    int m_selected = 0;
    QButtonGroup* m_chips = nullptr;
    QVBoxLayout* m_column = nullptr;
    TextDiffView* m_diff = nullptr;
};

} // namespace rudo
