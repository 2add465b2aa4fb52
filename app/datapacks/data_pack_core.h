#pragma once
// The data-pack formats and the operations on whole branches of the menu tree.
//
// The manifest is one JSON object naming the current full pack, the deltas that
// lead to it, the extra packs that each fill one branch of the menu tree, and
// the publisher's announcements, events and application-version notices. A
// pack file is gzip-compressed UTF-8 with one JSON object per line: a header
// line, then record lines {"k": kind, "v": value}.
//
// Every failure here is a FormatError whose Turkish text is shown as it stands.
#include "central/pharma_event.h"
#include "core/record.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

namespace rudo {

class Box;

// A delta: the pack that leads from one installed version to the manifest's.
struct DataPackDelta {
    QString from; // the installed version it starts from
    QString file; // absolute, or relative to the manifest's address
    qint64 bytes = 0;
    QString sha256; // lower case

    // Nothing when the value is not a map, a required text is missing or not
    // text, or "bytes" is not a number above 0.
    static std::optional<DataPackDelta> tryParse(const Record& value);
};

// An extra pack: fills the branch under the menu node `root`.
struct DataPackExtra {
    QString id;
    QString title;
    QString file;
    qint64 bytes = 0;
    QString sha256; // lower case
    QString root;
    QString version;
    bool bundled = true;                  // the pack ships inside the application
    std::optional<QString> contentSha256; // lower case
    qint64 lazyFileCount = 0;             // documents fetched on demand
    qint64 lazyFileBytes = 0;
    std::optional<QString> parent; // the extra inside whose branch this one lies

    // Nothing when the value is not a map or a required text is missing or not
    // text; an optional key of the wrong type throws FormatError.
    static std::optional<DataPackExtra> tryParse(const Record& value);
};

enum class DataPackAnnouncementLevel { info, warning };

struct DataPackAnnouncement {
    QString id;
    QString title;
    QString text;
    DataPackAnnouncementLevel level = DataPackAnnouncementLevel::info;
    std::optional<QDateTime> date;
    std::optional<QDateTime> until;

    // "id", "title", "text", "level", and "date" and "until" as "yyyy-MM-dd"
    // only when present.
    Record toMap() const;
};

inline constexpr int kMaxAnnouncements = 20;

// At most 20 announcements of a decoded list; id, title and text trimmed and
// cut to 64, 120 and 1000 characters, none empty, ids unique. Never fails.
std::vector<DataPackAnnouncement> parseAnnouncementsLenient(const Record& value);

// The first line of a pack file.
struct DataPackHeader {
    QString version;
    qint64 menus = 0;
    qint64 contents = 0;
    qint64 drugs = 0;
    qint64 codes = 0;
    qint64 files = 0;
    bool filesCounted = false;   // "counts" has the key "files"
    std::optional<QString> id;   // of an extra pack
    std::optional<QString> root; // of an extra pack

    // Throws FormatError when a key has the wrong type.
    static DataPackHeader fromMap(const Record& map);
};

struct DataPackManifest {
    QString version;
    QString file;
    qint64 bytes = 0;
    QString sha256; // lower case
    std::vector<DataPackAnnouncement> announcements;
    std::vector<PharmaEvent> events; // at most 300, read by parseEventsLenient
    std::vector<DataPackExtra> extras;
    std::optional<QString> noticeAppVersion;
    std::optional<QString> noticeMinAppVersion;
    std::optional<QString> appUrl;
    std::vector<DataPackDelta> deltas;
    std::optional<QString> filesBaseUrl; // ends with "/"

    // Throws FormatError for a text that is not a manifest or has a key of the
    // wrong type.
    static DataPackManifest parse(const QString& text);

    // The first delta from the installed version that is less than half the
    // full pack's size; nothing without an installed version or the full
    // pack's size.
    std::optional<DataPackDelta> deltaFor(const std::optional<QString>& installedVersion) const;

private:
    static std::optional<QString> baseUrlOrNull(const Record& value);
    static std::optional<QString> versionOrNull(const Record& value);
};

struct AppVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
};

// The three whole numbers of "a.b.c" (a build suffix after "+" ignored).
std::optional<AppVersion> parseAppVersion(const QString& text);
// a's component minus b's at the first that differ, 0 when equal; a text that
// does not parse counts as 0.0.0.
int compareAppVersions(const QString& a, const QString& b);
// Data-pack versions compare as plain text; any version is newer than none.
bool isNewerDataPackVersion(const QString& candidate, const std::optional<QString>& installed);

// A JSON number as a whole number, truncated toward zero (clamped to 64 bits).
qint64 wholeNumber(const Record& value);

// ---- Branches of the menu tree ----
//
// The menu store is the menu box or the read-only view of a released one. A
// branch is a root's descendants; the root itself belongs to it only when the
// parent links lead back to it.

QSet<QString> menuDescendants(const Box& menus, const QString& rootId);
// The menus marked as not published, with their descendants.
QSet<QString> localDraftMenus(const Box& menus);

struct SubtreeSize {
    int menus = 0;
    int contents = 0;
    int codeTexts = 0; // two per code-list entry
};

// The menus, content items and code-list texts under a root, the root's own
// items and code list not counted. Contents are counted over
// `contentMenuIds` (the "menuNodeId" of every item) when given, else over
// `contents`; code-list texts over `codeLists` when given, else over
// `codeListLengths`, else 0.
SubtreeSize subtreeSize(const Box& menus, const Box* contents, const Box* codeLists, const QString& rootId,
                        const QHash<QString, int>* codeListLengths = nullptr,
                        const std::vector<QString>* contentMenuIds = nullptr);

// Deletes a root's branch: its content items, code lists and menus. The root,
// its own items and its own code list stay. Yields the number of menus deleted.
int removeSubtree(Box* codeLists, Box& contents, Box& menus, const QString& rootId);

inline constexpr qsizetype kDataPackChunkBytes = 65536;

// The bytes of a pack file, piece by piece, in order.
class DataPackChunkSource {
public:
    virtual ~DataPackChunkSource() = default;
    // The next piece, valid until the next call; nothing at the end.
    virtual std::optional<QByteArrayView> next() = 0;
};

// Views of 65,536 bytes (the last one shorter) over an array that must outlive
// them, handed out in order without copying.
class ByteChunks : public DataPackChunkSource {
public:
    explicit ByteChunks(QByteArrayView bytes) : m_bytes(bytes) {}
    // The next view; nothing at the end and after stop().
    std::optional<QByteArrayView> next() override;
    void stop() { m_stopped = true; }

private:
    QByteArrayView m_bytes;
    qsizetype m_offset = 0;
    bool m_stopped = false;
};

inline ByteChunks chunkedBytes(const QByteArray& bytes) { return ByteChunks(bytes); }
// The views would outlive a temporary array.
ByteChunks chunkedBytes(QByteArray&& bytes) = delete;

} // namespace rudo
