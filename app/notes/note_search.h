#pragma once
// The note body index: finds content items by the words inside their note
// texts and the extracted texts of their stored documents, and the helpers of
// its results (plain text, query tokens, excerpts, highlight ranges).
#include "core/substring_index.h"
#include "reference/content_item.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace rudo {

// What a reader sees of a note as text: marker lines ("§§LAB§§",
// "§§ILACDB§§") and the "recete=" lines of a drug-database note dropped, image
// marks reduced to their captions, note links to their labels, a field line
// "name | value" of a field note to "name: value", blank lines dropped and
// trailing whitespace removed.
QString plainNoteText(const QString& noteText);

// The lowered tokens of a query split at whitespace, or none when every piece
// is a single character ("d vitamini" gives two tokens, "a b" none).
QStringList searchTokens(const QString& query);

using ContentList = std::shared_ptr<const std::vector<ContentItem>>;
// Stored document id → its extracted text.
using DocumentTexts = QHash<QString, QString>;

// What a build needs; a plain value that a worker thread can take.
struct NoteIndexSource {
    std::vector<QString> texts; // a note's raw mark-up or a document's extracted text
    std::vector<uint8_t> kinds; // 1 = note text, 0 = document text
    qint64 totalLength = 0;     // UTF-16 units of all texts
};

// What to install after a build.
struct NoteIndexPlan {
    NoteIndexSource source;
    ContentList contents;           // the list planned for, kept for the identity test
    std::vector<ContentItem> items; // the chosen items, in document order
    std::vector<int32_t> positions; // each chosen item's place in `contents`
    uint32_t stamp = 0;
    int documentTextCount = 0;
};

// The result of a build; handed back from a worker by move.
struct NoteIndexData {
    SubstringIndex index;
    std::vector<int32_t> lengths; // per document: its lowered plain text's length
};

struct NoteSearchHit {
    ContentItem item;
    double score = 0;
};

// The heavy part: plain text (notes only), lowering and the substring index.
NoteIndexData buildNoteIndexData(const NoteIndexSource& source);

// The merged [start, end) ranges of the text where the tokens occur.
std::vector<std::pair<int, int>> highlightRanges(const QString& text, const QStringList& tokens);

class NoteSearchIndex {
public:
    NoteSearchIndex();

    // Nothing when the index is ready for these contents, else what to build.
    std::optional<NoteIndexPlan> plan(const ContentList& contents, const DocumentTexts& documentTexts) const;
    // Decided without reading a text: the list's identity, the size of the
    // document-text map (an empty map never makes the index unready) and a
    // stamp over the note lengths.
    bool isReady(const ContentList& contents, const DocumentTexts& documentTexts) const;
    // Takes over the plan and the data built from its source, in one step.
    void install(NoteIndexPlan plan, NoteIndexData data);
    // Plans and, when needed, builds and installs on the calling thread.
    void ensure(const ContentList& contents, const DocumentTexts& documentTexts);

    // The items holding every token, best first (equal scores by title); only
    // the first `keep` of them when fewer are wanted (a screen showing 60 asks
    // for 61 to know whether there are more), so that thousands of hits of a
    // common word are neither fully ordered nor copied.
    std::vector<NoteSearchHit> search(const ContentList& contents, const QStringList& tokens,
                                      const DocumentTexts& documentTexts,
                                      const std::function<bool(const ContentItem&)>& accept,
                                      std::size_t keep = std::size_t(-1));
    // search, with the filter asked by the item's place in `contents` (a
    // look-up in a list the caller keeps, where the item itself would need
    // its texts compared). `checkReady` false skips the readiness check (a
    // pass over every item): only for a caller that has just searched the
    // same, unchanged list.
    std::vector<NoteSearchHit> searchAt(const ContentList& contents, const QStringList& tokens,
                                        const DocumentTexts& documentTexts,
                                        const std::function<bool(std::size_t position)>& acceptAt,
                                        std::size_t keep = std::size_t(-1), bool checkReady = true);

    // An excerpt of the plain form of a note or document text around the
    // earliest token found, or nothing.
    static std::optional<QString> snippet(const QString& text, const QStringList& tokens);

    const std::vector<ContentItem>& items() const { return m_items; }
    const NoteIndexData& data() const { return m_data; }

private:
    // Both searches: `acceptItem(i)` filters the i-th indexed item.
    template <typename Accept>
    std::vector<NoteSearchHit> searchWith(const ContentList& contents, const QStringList& tokens,
                                          const DocumentTexts& documentTexts, const Accept& acceptItem,
                                          std::size_t keep, bool checkReady);

    ContentList m_builtFrom;
    int64_t m_stamp = -1;
    int m_documentTextCount = 0;
    std::vector<ContentItem> m_items;
    std::vector<int32_t> m_positions; // per item, its place in m_builtFrom
    NoteIndexData m_data;
};

} // namespace rudo
