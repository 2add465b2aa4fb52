#pragma once
// Note links drawn inside one line of text. A span is a piece of plain text
// with its character format; a link piece carries its tap key as the anchor
// href ("tap:" + key), which the viewer resolves through its NoteLinkTaps when
// the anchor under the pointer is clicked. Note text is data: spans are only
// ever inserted as plain text (insertNoteSpans), never parsed as mark-up.
#include "notes/note_links.h"

#include <QColor>
#include <QHash>
#include <QString>
#include <QTextCharFormat>

#include <functional>
#include <memory>
#include <vector>

class QTextCursor;

namespace rudo {

struct NoteSpan {
    QString text;
    QTextCharFormat format;
};

// Marks a link piece that has a tap handler: the viewer shows the pointing
// hand over it (QTextCharFormat has no cursor of its own).
inline constexpr int kNoteLinkCursorProperty = QTextFormat::UserProperty + 1;

// One link occurrence's tap handler: it keeps the first ref given for its key.
class NoteLinkTap {
public:
    NoteLinkTap(QString key, QString ref, std::function<void(const QString&)> open)
        : m_key(std::move(key)), m_ref(std::move(ref)), m_open(std::move(open))
    {}
    const QString& key() const { return m_key; }
    const QString& ref() const { return m_ref; }
    QString anchor() const { return QStringLiteral("tap:") + m_key; }
    void tap() const;

private:
    QString m_key;
    QString m_ref;
    std::function<void(const QString&)> m_open;
};

// The tap handlers of one screen, by tap key (a key identifies one link
// occurrence, e.g. line index ":" start). Owners clear it whenever they
// rebuild their link index.
class NoteLinkTaps {
public:
    // open: called with the ref of a tapped link (usually openNoteLink with
    // the owner as context).
    explicit NoteLinkTaps(std::function<void(const QString& ref)> open) : m_open(std::move(open)) {}

    // The key's handler, made on first use; a key keeps its first ref.
    const NoteLinkTap* of(const QString& key, const QString& ref);
    // Runs the handler of an anchor href "tap:" + key; false when the anchor is
    // not one of ours or its key is unknown (e.g. cleared since).
    bool tapAnchor(const QString& href) const;
    void clear() { m_taps.clear(); }
    int size() const { return static_cast<int>(m_taps.size()); }

private:
    std::function<void(const QString&)> m_open;
    QHash<QString, std::shared_ptr<NoteLinkTap>> m_taps;
};

struct NoteLinkColours {
    QColor link;
    QColor missing;
};

// The theme's primary colour for links and its outline colour (on-surface
// when it has none) for links whose target is missing.
NoteLinkColours noteLinkColoursOfTheme();

// The spans of one line with its links (in the line's own offsets) cut out as
// link pieces: the span's format with the link colour and an underline in it
// when `resolves` says so, otherwise the missing colour, no underline and the
// tool tip label + " (bulunamadı)"; the tap handler from `tapOf` (may be
// empty or yield nullptr) as anchor. A link across two spans becomes one
// piece per span with the same handler. Without links the spans come back.
std::vector<NoteSpan> applyNoteLinks(const std::vector<NoteSpan>& spans, const std::vector<NoteLink>& links,
                                     const std::function<bool(const NoteLink&)>& resolves,
                                     const NoteLinkColours& colours,
                                     const std::function<const NoteLinkTap*(const NoteLink&)>& tapOf);

// Inserts the spans at the cursor as plain text with their formats.
void insertNoteSpans(QTextCursor& cursor, const std::vector<NoteSpan>& spans);

} // namespace rudo
