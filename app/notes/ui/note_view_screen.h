#pragma once
// The full-screen viewer of a plain note, pushed or shown in the pane of a
// wide menu screen: the note line by line with its links, bold article heads
// and coloured clause subheadings, the search inside the note, the table of
// contents of long texts, the source banner, the user's annotation, the star,
// and the "Diğer" menu (link, text, PDF, versions, feedback).
#include "notes/note_links.h"
#include "notes/note_outline.h"
#include "notes/ui/note_link_spans.h"
#include "personal/annotation.h"
#include "reference/content_item.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace rudo {

class AnnotationCard;
class AppBar;
class NoteLineView;
class ProvenanceBanner;

// Whether a line is a clause subheading: trimmed, shorter than 91 characters,
// starting "(3)" or "b)" and ending with ":" or ";".
bool noteSubheading(const QString& line);

class NoteViewScreen : public QWidget {
    Q_OBJECT
public:
    // forceEdit and onSaved are taken for the callers; the viewer only reads.
    NoteViewScreen(ContentItem item, bool forceEdit = false, std::optional<QString> initialSearch = std::nullopt,
                   std::function<void()> onSaved = {}, QWidget* parent = nullptr);
    ~NoteViewScreen() override;

    const ContentItem& item() const { return m_item; }
    bool forceEdit() const { return m_forceEdit; }
    const std::optional<QString>& initialSearch() const { return m_initialSearch; }
    // "i:" and the item's id.
    QString deepLinkRef() const;

    // The view of the lines.
    NoteLineView* lineView() const { return m_view; }
    QPlainTextEdit* textView() const;
    const QStringList& lines() const { return m_lines; }
    // Built on first use; whether there is one is known from the start.
    const std::vector<NoteOutlineEntry>& outline() const;
    // The spans the line is drawn with (heads, links, search marks).
    std::vector<NoteSpan> spansForLine(int line) const;

    // In-note search.
    QWidget* searchBar() const { return m_searchBar; }
    QLineEdit* searchField() const { return m_searchField; }
    QLabel* counter() const { return m_counter; }
    QToolButton* previousButton() const { return m_prevButton; }
    QToolButton* nextButton() const { return m_nextButton; }
    const std::vector<int>& matches() const { return m_matches; }
    int currentMatch() const { return m_current; }
    // The line holding a match's offset.
    int lineOfMatch(int match) const;
    void toggleSearch();
    void runSearch();
    void nextMatch();
    void previousMatch();

    // The app bar's buttons (null when not shown).
    AppBar* appBar() const { return m_appBar; }
    QToolButton* outlineButton() const { return m_outlineButton; }
    QToolButton* annotationButton() const { return m_annotationButton; }
    QToolButton* searchButton() const { return m_searchButton; }
    QToolButton* moreButton() const { return m_moreButton; }
    ProvenanceBanner* banner() const { return m_banner; }
    AnnotationCard* annotationCard() const { return m_card; }
    const std::optional<Annotation>& annotation() const { return m_annotation; }

    // The "Diğer" menu as it would open now (the caller owns it); each
    // action's data is its value ("baglanti", "kopyala", ...).
    QMenu* buildMoreMenu(QWidget* parent);
    // Runs the menu entry of that value.
    void runMenuValue(const QString& value);

    QCoro::Task<> showOutline();
    QCoro::Task<> editAnnotation();
    QCoro::Task<> printAsPdf();
    QCoro::Task<> sharePdf();
    void copyText();
    void copyLink();
    // The note's PDF: the fill-in form for a petition template, else the note.
    QCoro::Task<QByteArray> pdfBytes();
    bool isDilekceSablonu() const;

private:
    void rebuildViewIndex();
    void appendPiece(std::vector<NoteSpan>& out, const QString& piece, int offset, QTextCharFormat format,
                     bool bold) const;
    void updateCounter();
    void updateSearchButton();
    void showAnnotation();
    void notify(const QString& text, int ms);
    void recordFailure(const QString& message, const QString& where);

    ContentItem m_item;
    bool m_forceEdit;
    std::optional<QString> m_initialSearch;
    std::function<void()> m_onSaved;
    QString m_text;

    // The view index, built once per text.
    QString m_visible;
    QStringList m_lines;
    std::vector<int> m_lineStarts;
    std::map<int, std::vector<NoteLink>> m_linksByLine;
    // The lowered text and the outline are built on first use: opening a
    // long note needs neither.
    mutable std::optional<QString> m_lowered;
    bool m_hasOutline = false;
    mutable std::optional<std::vector<NoteOutlineEntry>> m_outline;
    mutable QHash<QString, bool> m_resolves;
    mutable NoteLinkTaps m_taps;

    // Search state.
    std::vector<int> m_matches;
    int m_current = -1;
    int m_queryLength = 0;
    QTimer* m_searchTimer;

    bool m_annotationsAvailable = false;
    std::optional<Annotation> m_annotation;

    QVBoxLayout* m_root;
    AppBar* m_appBar;
    QToolButton* m_outlineButton = nullptr;
    QToolButton* m_annotationButton = nullptr;
    QToolButton* m_searchButton;
    QToolButton* m_moreButton;
    QWidget* m_searchBar;
    QLineEdit* m_searchField;
    QLabel* m_counter;
    QToolButton* m_prevButton;
    QToolButton* m_nextButton;
    QToolButton* m_closeButton;
    ProvenanceBanner* m_banner;
    QWidget* m_cardHost;
    AnnotationCard* m_card = nullptr;
    NoteLineView* m_view;
};

} // namespace rudo
