/*
 * Cuts the styled pieces of a text at the borders of its links and gives the link pieces their
 * colour, underline and anchor. An anchor carries a key, not the target itself; when it is
 * clicked, the key finds the cached handler, which passes its ref to the open callback.
 */
#include "notes/ui/note_link_spans.h"

#include "widgets/app_theme.h"

#include <QTextCursor>

#include <algorithm>

namespace rudo {
namespace {

const QString kTapPrefix = QStringLiteral("tap:");

NoteSpan linkPiece(const QString& text, const QTextCharFormat& base, const NoteLink& link, bool found,
                   const NoteLinkColours& colours, const NoteLinkTap* tap)
{
    // Starts from the piece's own format, so a search mark or bold head stays visible under the
    // link.
    QTextCharFormat f = base;
    f.setForeground(found ? colours.link : colours.missing);
    f.setFontUnderline(found);
    if (found)
        f.setUnderlineColor(colours.link);
    else
        f.setToolTip(link.label + QStringLiteral(" (bulunamadı)"));
    if (tap) {
        f.setAnchor(true);
        f.setAnchorHref(tap->anchor());
        f.setProperty(kNoteLinkCursorProperty, int(Qt::PointingHandCursor));
    }
    return {text, f};
}

} // namespace

void NoteLinkTap::tap() const
{
    if (m_open)
        m_open(m_ref);
}

// The ref is read when the key is first seen; later calls with that key return the same handler
// with its first ref.
const NoteLinkTap* NoteLinkTaps::of(const QString& key, const QString& ref)
{
    auto it = m_taps.find(key);
    if (it == m_taps.end())
        it = m_taps.insert(key, std::make_shared<NoteLinkTap>(key, ref, m_open));
    return it->get();
}

bool NoteLinkTaps::tapAnchor(const QString& href) const
{
    // False tells the caller that the href is not one of these anchors or that its key is unknown.
    if (!href.startsWith(kTapPrefix))
        return false;
    const auto it = m_taps.constFind(href.mid(kTapPrefix.size()));
    if (it == m_taps.constEnd())
        return false;
    // A copy keeps the handler alive should the open callback clear the cache.
    const std::shared_ptr<NoteLinkTap> tap = *it;
    tap->tap();
    return true;
}

NoteLinkColours noteLinkColoursOfTheme()
{
    const ColorScheme& scheme = AppTheme::current().scheme;
    return {scheme.primary, scheme.outline.isValid() ? scheme.outline : scheme.onSurface};
}

// Link offsets count through the joined texts of all spans, and links must come in ascending
// order. With spans "See ab" and "cd now" and a link from 4 to 8, the result is "See ", "ab", "cd"
// and " now", where "ab" and "cd" share one handler.
std::vector<NoteSpan> applyNoteLinks(const std::vector<NoteSpan>& spans, const std::vector<NoteLink>& links,
                                     const std::function<bool(const NoteLink&)>& resolves,
                                     const NoteLinkColours& colours,
                                     const std::function<const NoteLinkTap*(const NoteLink&)>& tapOf)
{
    if (links.empty())
        return spans;
    // Each link is resolved and given its handler once, whatever the number
    // of pieces it is cut into.
    std::vector<int> found(links.size(), -1);
    std::vector<const NoteLinkTap*> taps(links.size(), nullptr);
    // A separate flag is needed because null is a valid answer from tapOf.
    std::vector<bool> tapAsked(links.size(), false);

    std::vector<NoteSpan> out;
    int a = 0;
    for (const NoteSpan& span : spans) {
        const int b = a + static_cast<int>(span.text.size());
        int c = a;
        for (std::size_t k = 0; k < links.size(); ++k) {
            const NoteLink& link = links[k];
            // A blank label shows nothing and is left out.
            if (link.end <= c || link.start >= b || link.start == link.end)
                continue;
            // c marks how far the span has been written out; a link begun in an earlier span, or
            // overlapping the one before, continues from there.
            const int e = std::max(link.start, c);
            const int d = std::min(link.end, b);
            if (c < e)
                out.push_back({span.text.mid(c - a, e - c), span.format});
            c = d;
            if (found[k] < 0)
                found[k] = (!resolves || resolves(link)) ? 1 : 0;
            if (!tapAsked[k]) {
                tapAsked[k] = true;
                taps[k] = tapOf ? tapOf(link) : nullptr;
            }
            out.push_back(linkPiece(span.text.mid(e - a, d - e), span.format, link, found[k] == 1, colours, taps[k]));
        }
        if (c < b)
            out.push_back({span.text.mid(c - a, b - c), span.format});
        a = b;
    }
    return out;
}

void insertNoteSpans(QTextCursor& cursor, const std::vector<NoteSpan>& spans)
{
    for (const NoteSpan& span : spans)
        cursor.insertText(span.text, span.format);
}

} // namespace rudo
