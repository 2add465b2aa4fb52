#pragma once
// The viewer of field notes ("§§LAB§§": laboratory parameters, library works,
// court cases): a list of named fields, prose in led paragraphs, runs of like
// fields and bullet rows as tables, pictures, note links and the search words
// marked; with copy, print, PDF, feedback and the attached document.
#include "notes/note_links.h"
#include "notes/note_table.h"
#include "notes/ui/note_link_spans.h"
#include "reference/content_item.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QWidget>

class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace rudo {

class AppBar;

// A value over 900 characters shown without search words: clipped to 150 px
// with a fade, and "Tamamını göster" / "Kısalt".
class CollapsibleValue : public QWidget {
    Q_OBJECT
public:
    explicit CollapsibleValue(QWidget* child, QWidget* parent = nullptr);
    static constexpr int kCollapsedHeight = 150;
    bool expanded() const { return m_expanded; }
    QToolButton* toggleButton() const { return m_button; }
    void setExpanded(bool expanded);

private:
    class FadeClip* m_clip;
    QToolButton* m_button;
    bool m_expanded = false;
};

class LabParamViewScreen : public QWidget {
    Q_OBJECT
public:
    LabParamViewScreen(ContentItem item, QStringList highlight = {}, QWidget* parent = nullptr);
    ~LabParamViewScreen() override;

    const ContentItem& item() const { return m_item; }
    const QStringList& highlight() const { return m_highlight; }
    const std::vector<NoteField>& fields() const { return m_fields; }
    bool hasTables() const { return m_hasTables; }
    bool tableView() const { return m_tableView; }
    void setTableView(bool on);
    // The segments shown now, and the index the list opened at.
    const std::vector<FieldSegment>& segments() const { return m_segments; }
    int initialSegment() const { return m_initial; }
    // The segment's frame, filled or not yet.
    QWidget* segmentFrame(int index) const;
    // Fills every segment's frame (tests and pictures of the whole list).
    void fillAll();
    QScrollArea* list() const { return m_list; }
    AppBar* appBar() const { return m_appBar; }
    QToolButton* viewSwitch() const { return m_switch; }
    QWidget* documentBar() const { return m_documentBar; }
    // The case brief above the fields, or null for a note that is no case.
    QWidget* caseBrief() const { return m_brief; }
    int linkTapCount() const { return m_taps.size(); }

    // The title, "\n\n" and the note's plain text.
    QString plainText() const;
    QCoro::Task<QByteArray> pdfBytes() const;
    void copyText();
    QCoro::Task<> printAsPdf();
    QCoro::Task<> sharePdf();
    QCoro::Task<> openDocument();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildList();
    void fillVisible();
    // Scrolls to the first segment with a search word once the list is laid out.
    void jumpToInitial();
    void fill(int index);
    QWidget* buildField(const NoteField& field, QWidget* parent);
    void addTextBlock(const QStringList& lines, QVBoxLayout* column, QWidget* parent);
    QWidget* paragraph(const std::optional<QString>& lead, const QString& text, QWidget* parent);
    void notify(const QString& text, int ms);
    void recordFailure(const QString& message, const QString& where);

    ContentItem m_item;
    QStringList m_highlight;
    QString m_text;
    std::vector<NoteField> m_fields;
    bool m_hasTables = false;
    bool m_tableView = true;
    NoteLinkTaps m_taps;
    std::vector<FieldSegment> m_segments;
    std::vector<QWidget*> m_frames;
    std::vector<bool> m_filled;
    int m_initial = 0;
    bool m_pendingJump = false;
    AppBar* m_appBar = nullptr;
    QToolButton* m_switch = nullptr;
    QWidget* m_documentBar = nullptr;
    QScrollArea* m_list = nullptr;
    QWidget* m_listBody = nullptr;
    QWidget* m_brief = nullptr;
    QVBoxLayout* m_listColumn = nullptr;
};

} // namespace rudo
