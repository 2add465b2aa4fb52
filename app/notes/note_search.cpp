/*
 * Turns note mark-up and document texts into a searchable index, and queries into ranked hits,
 * excerpts and highlight ranges. A rebuild goes in three steps: plan picks the items that have
 * text, buildNoteIndexData reduces and lowers those texts without touching the index object, and
 * install swaps the result in; ensure runs all three in a row. Both public searches feed
 * searchWith, which ranks by occurrence counts damped by text length. Indexing, queries, excerpts
 * and highlights all lower text through searchLower, so their matches agree, and excerpts are cut
 * from the same plain form that notes are indexed in.
 */
#include "notes/note_search.h"

#include "core/turkish_text.h"
#include "notes/note_links.h"

#include <algorithm>
#include <cmath>

namespace rudo {
namespace {

const QString kSearchFieldMarker = QStringLiteral("§§LAB§§");
const QString kDrugMarker = QStringLiteral("§§ILACDB§§");
const QString kPrescriptionKey = QStringLiteral("recete=");
const QString kImageOpening = QStringLiteral("[[resim:");
const QString kSearchLinkOpening = QStringLiteral("[[bkz:");
const QString kLineBreakMark = QStringLiteral("  ·  ");
// Counted in UTF-16 units on each side of the matched token.
constexpr int kSnippetContext = 70;
// Caps what one token can add to a score, so a word repeated 200 times counts as 10 and cannot
// outweigh the other tokens.
constexpr int kMaxTokenCount = 10;
// The text length at which the score's divisor reaches 2, since log2(1 + 3000/3000) is 1.
constexpr double kLengthUnit = 3000.0;
// searchWith holds references to the index's cached count lists for up to this many tokens, so it
// must not exceed the number of lists the index keeps at once.
constexpr std::size_t kQueryCacheSize = 16;

QStringView searchTrimmedRight(QStringView text)
{
    qsizetype end = text.size();
    while (end > 0 && isSearchSpace(text[end - 1].unicode()))
        --end;
    return text.first(end);
}

// The result is a view into the caller's characters, so it must not outlive them; text that is all
// white space gives an empty view.
QStringView trimmed(QStringView text)
{
    text = searchTrimmedRight(text);
    qsizetype start = 0;
    while (start < text.size() && isSearchSpace(text[start].unicode()))
        ++start;
    return text.sliced(start);
}

// Every image mark "[[resim:file]]" or "[[resim:file::caption]]" (file and
// caption each as short as possible, the file at least one character) replaced
// by its caption, or removed when it has none.
QString withImageCaptions(QStringView line)
{
    QString out;
    qsizetype last = 0;
    qsizetype open = line.indexOf(kImageOpening);
    while (open >= 0) {
        // Searching from one past the file's start is what demands a file name of at least one
        // character. In "[[resim:a.png::Kalp]]" the file starts at 8, "::" is at 13 and "]]" at
        // 19, so the caption is the 4 units from 15.
        const qsizetype fileStart = open + kImageOpening.size();
        const qsizetype close = line.indexOf(u"]]", fileStart + 1);
        if (close < 0)
            break; // no later mark can close either
        const qsizetype separator = line.indexOf(u"::", fileStart + 1);
        out += line.sliced(last, open - last);
        // A "::" before the first "]]" ends the file name; the caption then
        // runs to that "]]" (it cannot start before it: ":]" is not "::").
        if (separator >= 0 && separator < close)
            out += line.sliced(separator + 2, close - separator - 2);
        last = close + 2;
        open = line.indexOf(kImageOpening, last);
    }
    // Each replaced mark moves `last` past its "]]", so zero means that nothing was replaced and
    // the line is returned as it stands.
    if (last == 0)
        return line.toString();
    out += line.sliced(last);
    return out;
}

// A cheap fingerprint of the list: the item count and the lengths of the non-empty notes, in
// order. Two items of which one has a note of 10 units give 2 * 131 = 262, then 262 * 31 + 10 =
// 8132. A null list gives 0, which still differs from the index's initial stamp of -1.
uint32_t contentsStamp(const ContentList& contents)
{
    if (!contents)
        return 0;
    uint32_t stamp = uint32_t(contents->size()) * 131u;
    for (const ContentItem& item : *contents) {
        if (item.noteText && !item.noteText->isEmpty())
            stamp = (stamp * 31u + uint32_t(item.noteText->size())) & 0x3fffffffu;
    }
    return stamp;
}

} // namespace

QString plainNoteText(const QString& noteText)
{
    const bool fieldNote = noteText.startsWith(kSearchFieldMarker);
    const bool drugNote = noteText.startsWith(kDrugMarker);
    // Most notes hold neither images nor links: look once, not on every line.
    const bool images = noteText.contains(kImageOpening);
    const bool links = noteText.contains(kSearchLinkOpening);
    QString out;
    out.reserve(noteText.size());
    bool written = false;
    const QStringView text(noteText);
    qsizetype start = 0;
    // The bound is inclusive so that the last line is handled even without a final line break;
    // after it `start` becomes size + 1, which ends the loop.
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        const QStringView raw = text.sliced(start, end - start);
        start = end + 1;

        if (raw == kSearchFieldMarker || raw == kDrugMarker)
            continue;
        if (drugNote && trimmed(raw).startsWith(kPrescriptionKey))
            continue;
        QString owned;
        QStringView line = raw;
        if (images && line.contains(kImageOpening)) {
            owned = withImageCaptions(line);
            line = owned;
        }
        // `images` is tested as well because removing an image mark can join the text on either
        // side into a link opening that the note did not contain before: "[[b[[resim:x]]kz:"
        // becomes "[[bkz:".
        if ((links || images) && line.contains(kSearchLinkOpening)) {
            QString stripped = parseNoteLinks(line.toString()).text;
            owned = std::move(stripped);
            line = owned;
        }
        if (fieldNote) {
            // Only the first bar separates, so "Na | 140 | mmol" becomes "Na: 140 | mmol". Image
            // marks are already gone here, so a bar inside an image's file name is not taken for
            // the separator.
            const qsizetype bar = line.indexOf(u'|');
            if (bar >= 0) {
                // Built in a string of its own because `line` may be a view into `owned`, which
                // must stay intact until both halves have been copied.
                QString field = trimmed(line.first(bar)).toString();
                field += QStringLiteral(": ");
                field += trimmed(line.sliced(bar + 1));
                owned = std::move(field);
                line = owned;
            }
        }
        // Tested after the replacements, so a line holding nothing but an image without a caption
        // disappears too.
        if (trimmed(line).isEmpty())
            continue;
        if (written)
            out += u'\n';
        out += searchTrimmedRight(line);
        written = true;
    }
    return out;
}

// Single-character pieces are kept as soon as one other piece has at least two UTF-16 units; a
// repeated word stays in the list as often as it was typed.
QStringList searchTokens(const QString& query)
{
    const QString lowered = searchLower(query);
    QStringList pieces;
    bool anyLong = false;
    const qsizetype n = lowered.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && isSearchSpace(lowered[i].unicode()))
            ++i;
        const qsizetype begin = i;
        while (i < n && !isSearchSpace(lowered[i].unicode()))
            ++i;
        if (i > begin) {
            pieces << lowered.sliced(begin, i - begin);
            anyLong = anyLong || i - begin >= 2;
        }
    }
    return anyLong ? pieces : QStringList();
}

// Reads nothing but its argument. `texts` and `kinds` are parallel lists, and a surplus in either
// is ignored.
NoteIndexData buildNoteIndexData(const NoteIndexSource& source)
{
    NoteIndexData data;
    const int count = int(std::min(source.texts.size(), source.kinds.size()));
    // Sized before the build because the callback writes each length into its slot by index while
    // the index asks for the texts.
    data.lengths.resize(std::size_t(count));
    data.index = SubstringIndex::build(count, [&](int i) {
        const QString& text = source.texts[std::size_t(i)];
        QString lowered = searchLower(source.kinds[std::size_t(i)] == 1 ? plainNoteText(text) : text);
        data.lengths[std::size_t(i)] = int32_t(lowered.size());
        return lowered;
    });
    return data;
}

std::vector<std::pair<int, int>> highlightRanges(const QString& text, const QStringList& tokens)
{
    std::vector<std::pair<int, int>> ranges;
    if (tokens.isEmpty() || text.isEmpty())
        return ranges;
    const QString lowered = searchLower(text);
    // Offsets found in the lowered text are applied to the original, which is meaningful only
    // while both have the same length; otherwise nothing is highlighted.
    if (lowered.size() != text.size())
        return ranges;
    for (const QString& token : tokens) {
        const QString t = searchLower(token);
        // An empty token would be found at every position without the search ever advancing.
        if (t.isEmpty())
            continue;
        for (qsizetype at = lowered.indexOf(t); at >= 0; at = lowered.indexOf(t, at + t.size()))
            ranges.emplace_back(int(at), int(at + t.size()));
    }
    std::sort(ranges.begin(), ranges.end());
    std::vector<std::pair<int, int>> merged;
    for (const auto& range : ranges) {
        // Relies on the sort by start. Overlapping and touching ranges are joined: "kal" and "alp"
        // in "kalp" give [0,3) and [1,4), merged to [0,4).
        if (!merged.empty() && range.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, range.second);
        else
            merged.push_back(range);
    }
    return merged;
}

// searchAt with a null list and `checkReady` false reaches the index before any install, so it
// starts out as the empty one.
NoteSearchIndex::NoteSearchIndex() { m_data.index = SubstringIndex::empty(); }

bool NoteSearchIndex::isReady(const ContentList& contents, const DocumentTexts& documentTexts) const
{
    // Compares the pointers, not the items: an equal list held in another object counts as new.
    // The stamp, which needs a pass over the list, is left until last.
    if (contents != m_builtFrom)
        return false;
    if (!documentTexts.isEmpty() && documentTexts.size() != m_documentTextCount)
        return false;
    return int64_t(contentsStamp(contents)) == m_stamp;
}

std::optional<NoteIndexPlan> NoteSearchIndex::plan(const ContentList& contents,
                                                   const DocumentTexts& documentTexts) const
{
    if (isReady(contents, documentTexts))
        return std::nullopt;
    NoteIndexPlan plan;
    plan.contents = contents;
    plan.stamp = contentsStamp(contents);
    plan.documentTextCount = int(documentTexts.size());
    // The plan for a null list is empty but still a plan; installing it clears the old items and
    // makes the index ready for null.
    if (!contents)
        return plan;
    NoteIndexSource& source = plan.source;
    for (std::size_t position = 0; position < contents->size(); ++position) {
        const ContentItem& item = (*contents)[position];
        if (item.type == ContentType::note) {
            if (!item.noteText || item.noteText->isEmpty())
                continue;
            source.texts.push_back(*item.noteText);
            source.kinds.push_back(1);
        } else if (item.type == ContentType::document && item.fileId) {
            const auto it = documentTexts.constFind(*item.fileId);
            if (it == documentTexts.constEnd() || it->isEmpty())
                continue;
            source.texts.push_back(*it);
            source.kinds.push_back(0);
        } else {
            continue;
        }
        source.totalLength += source.texts.back().size();
        // Each chosen item adds one entry to texts, kinds, items and positions, so the same number
        // identifies it in all four and later in the built index. Items without text get no entry
        // and can never be hits.
        plan.items.push_back(item);
        plan.positions.push_back(int32_t(position));
    }
    return plan;
}

void NoteSearchIndex::install(NoteIndexPlan plan, NoteIndexData data)
{
    m_items = std::move(plan.items);
    m_positions = std::move(plan.positions);
    m_data = std::move(data);
    // Holding the list also keeps it alive, so no new list can take its address and pass the
    // identity test in isReady.
    m_builtFrom = std::move(plan.contents);
    m_stamp = plan.stamp;
    m_documentTextCount = plan.documentTextCount;
}

void NoteSearchIndex::ensure(const ContentList& contents, const DocumentTexts& documentTexts)
{
    std::optional<NoteIndexPlan> p = plan(contents, documentTexts);
    if (!p)
        return;
    // The build must read the plan's source before the plan is moved into install.
    NoteIndexData data = buildNoteIndexData(p->source);
    install(std::move(*p), std::move(data));
}

std::vector<NoteSearchHit> NoteSearchIndex::search(const ContentList& contents, const QStringList& tokens,
                                                   const DocumentTexts& documentTexts,
                                                   const std::function<bool(const ContentItem&)>& accept,
                                                   std::size_t keep)
{
    // The filter looks up m_items only when called, after searchWith has done any rebuild, so the
    // number it gets refers to the current items.
    return searchWith(
        contents, tokens, documentTexts, [&](std::size_t i) { return !accept || accept(m_items[i]); }, keep, true);
}

std::vector<NoteSearchHit> NoteSearchIndex::searchAt(const ContentList& contents, const QStringList& tokens,
                                                     const DocumentTexts& documentTexts,
                                                     const std::function<bool(std::size_t position)>& acceptAt,
                                                     std::size_t keep, bool checkReady)
{
    return searchWith(
        contents, tokens, documentTexts,
        [&](std::size_t i) { return !acceptAt || acceptAt(std::size_t(m_positions[i])); }, keep, checkReady);
}

template <typename Accept>
std::vector<NoteSearchHit> NoteSearchIndex::searchWith(const ContentList& contents, const QStringList& tokens,
                                                       const DocumentTexts& documentTexts, const Accept& acceptItem,
                                                       std::size_t keep, bool checkReady)
{
    std::vector<NoteSearchHit> hits;
    if (tokens.isEmpty())
        return hits;
    // A different list is rebuilt for even when the caller waived the check, since the indexed
    // positions would not refer to it.
    if (checkReady || contents != m_builtFrom)
        ensure(contents, documentTexts);
    // A caller passing no document texts can still use an index built with them; the document hits
    // are then dropped below instead of rebuilding for notes alone.
    const bool notesOnly = documentTexts.isEmpty() && m_documentTextCount > 0;

    // A cached count list stays valid while at most 16 queries are asked;
    // beyond that the earlier lists are copied before they can be evicted.
    const bool copyCounts = std::size_t(tokens.size()) > kQueryCacheSize;
    std::vector<std::vector<uint8_t>> copies;
    std::vector<const std::vector<uint8_t>*> rows;
    // `rows` points into `copies`, so the full capacity is reserved first; a reallocation while
    // copying would leave the earlier pointers dangling.
    copies.reserve(copyCounts ? std::size_t(tokens.size()) : 0);
    rows.reserve(std::size_t(tokens.size()));
    for (const QString& token : tokens) {
        const std::vector<uint8_t>& counts = m_data.index.counts(token);
        if (copyCounts) {
            copies.push_back(counts);
            rows.push_back(&copies.back());
        } else {
            rows.push_back(&counts);
        }
    }

    const std::size_t count = std::min({m_items.size(), m_data.lengths.size(), std::size_t(m_data.index.docCount)});
    // Scores by item position first; the items are copied once, in order.
    std::vector<std::pair<double, int>> scored;
    for (std::size_t i = 0; i < count; ++i) {
        int sum = 0;
        bool all = true;
        for (const std::vector<uint8_t>* row : rows) {
            const int c = (*row)[i];
            // A zero count means the token is absent, and an item must hold every token.
            if (c == 0) {
                all = false;
                break;
            }
            sum += std::min(c, kMaxTokenCount);
        }
        if (!all)
            continue;
        if (notesOnly && m_items[i].type != ContentType::note)
            continue;
        // Asked last, so the caller's filter runs only for items that already match.
        if (!acceptItem(i))
            continue;
        const double length = m_data.lengths[i];
        // With a sum of 6, a text of 3000 units scores 6 / (1 + 1) = 3 and one of 9000 units 6 /
        // (1 + 2) = 2. An empty length gives a divisor of 1, so it is never zero.
        scored.emplace_back(sum / (1.0 + std::log2(1.0 + length / kLengthUnit)), int(i));
    }
    // The order is total (the position breaks ties), so the first `keep` are
    // the same as in a full sort.
    const auto better = [&](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first > b.first;
        const QString& ta = m_items[std::size_t(a.second)].title;
        const QString& tb = m_items[std::size_t(b.second)].title;
        return ta != tb ? ta < tb : a.second < b.second;
    };
    // The default `keep` is the largest size_t, which this reduces to the number of matches,
    // making the sort below a full one.
    const std::size_t kept = std::min(keep, scored.size());
    std::partial_sort(scored.begin(), scored.begin() + std::ptrdiff_t(kept), scored.end(), better);
    hits.reserve(kept);
    for (std::size_t k = 0; k < kept; ++k)
        hits.push_back({m_items[std::size_t(scored[k].second)], scored[k].first});
    return hits;
}

std::optional<QString> NoteSearchIndex::snippet(const QString& text, const QStringList& tokens)
{
    if (tokens.isEmpty())
        return std::nullopt;
    const QString plain = plainNoteText(text);
    const QString lowered = searchLower(plain);
    // Positions found in the lowered text are used to cut the plain one, so differing lengths mean
    // no excerpt.
    if (lowered.size() != plain.size())
        return std::nullopt;
    qsizetype start = -1;
    qsizetype end = -1;
    for (const QString& token : tokens) {
        const QString t = searchLower(token);
        if (t.isEmpty())
            continue;
        const qsizetype at = lowered.indexOf(t);
        // The comparison is strict, so of two tokens starting at the same place the one listed
        // first sets the end.
        if (at >= 0 && (start < 0 || at < start)) {
            start = at;
            end = at + t.size();
        }
    }
    if (start < 0)
        return std::nullopt;

    // A token at 100 to 105 gives the window 30 to 175, clipped to the text; an ellipsis is added
    // only on a side where text was cut off.
    const qsizetype from = std::max<qsizetype>(0, start - kSnippetContext);
    const qsizetype to = std::min<qsizetype>(plain.size(), end + kSnippetContext);
    const QStringView cut = QStringView(plain).sliced(from, to - from);
    QString out;
    if (from > 0)
        out += QStringLiteral("… ");
    // Each run of whitespace that holds a line break becomes one " · " mark.
    qsizetype i = 0;
    while (i < cut.size()) {
        if (!isSearchSpace(cut[i].unicode())) {
            out += cut[i++];
            continue;
        }
        const qsizetype runStart = i;
        bool lineBreak = false;
        while (i < cut.size() && isSearchSpace(cut[i].unicode()))
            lineBreak = lineBreak || cut[i++] == u'\n';
        if (lineBreak)
            out += kLineBreakMark;
        else
            out += cut.sliced(runStart, i - runStart);
    }
    if (to < plain.size())
        out += QStringLiteral(" …");
    return out;
}

} // namespace rudo
