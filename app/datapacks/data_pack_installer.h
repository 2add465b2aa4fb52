#pragma once
// The data-pack installer: streams one pack file into the reference, drug,
// note-version and document boxes.
//
// Three modes: full (the pack replaces the reference base, except the local
// draft menus and the branches under the kept roots), delta (changed records
// and the ids to delete, for one installed version only) and extra (fills the
// branch under one menu and deletes only inside it). Every menu and content
// record the installer writes carries its pack mark. Records of every kind are
// written as they arrive, in batches that reach the disk together at the end
// (one sync per box); a document file is written and forced to disk on a
// worker, and its name made durable, before the batch naming it is written.
// The files in the documents folder that no record names are deleted first
// (sweepDocumentsFolder). A document file takes a name that no file has, so the
// file a replaced record names stays as it was until the install is on the
// disk. Stale records are deleted only after the whole stream was read and
// its record numbers agree with the header, and their document files (and
// the replaced ones) only once the install is on the disk. Stale menus go
// after the code lists and contents whose removal their presence decided, so
// that an install cut short after any write is finished by running it again.
// The installer records no version and refreshes no cache: its callers run it
// inside the reference stores' bulk job.
#include "datapacks/data_pack_core.h"
#include "storage/document_blob_store.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QFile;

namespace rudo {

class Box;

// Reads a pack file in pieces of 65,536 bytes. The file is opened on the first
// call; a failure to open or read throws StorageError.
class FileChunks : public DataPackChunkSource {
public:
    explicit FileChunks(QString path);
    ~FileChunks() override;
    std::optional<QByteArrayView> next() override;

private:
    QString m_path;
    std::unique_ptr<QFile> m_file;
    QByteArray m_buffer;
    bool m_done = false;
};

struct DataPackInstallSummary {
    DataPackHeader header;
    // Distinct menu ids, content ids and barcodes of the pack.
    qint64 menus = 0;
    qint64 contents = 0;
    qint64 drugs = 0;
    // The names of the boxes the install rewrote whole: after a full install
    // the reference and document boxes (and the note versions when their box
    // was given), the drug list when the pack carries drugs, and its meta
    // when the pack carries drugs or the meta's record; after a delta only
    // the drug list's meta, when the delta carries its record (the box holds
    // that one record). An extra install rewrites none whole.
    QStringList rewrittenBoxes;
};

// Called with (record lines read, records expected).
using DataPackProgress = std::function<void(qint64 read, qint64 expected)>;

// At most one is given: deltaFrom (the installed version) makes a delta
// install, scopeRoot (the extra's root menu id) an extra install; neither a
// full install.
struct DataPackInstallMode {
    std::optional<QString> deltaFrom;
    std::optional<QString> scopeRoot;
    // Called once, right before the install's first write to a box (may be
    // empty); a pack refused before it writes anything never calls it. A
    // failure it throws ends the install before that write.
    std::function<void()> beforeFirstWrite;
    // For an install the pharmacist did not confirm (full or extra mode): the
    // menu and content records the pharmacist made or changed (those without
    // a fitting pack mark, see reference/pack_mark.h) are neither replaced nor
    // deleted, nor are the menus above them, their code lists, any note
    // versions or any document; a pack's code-list entry that the pharmacist
    // turned into a note of its own is left out.
    bool keepLocal = false;

    static DataPackInstallMode full() { return {}; }
    static DataPackInstallMode delta(QString from)
    {
        DataPackInstallMode m;
        m.deltaFrom = std::move(from);
        return m;
    }
    static DataPackInstallMode extra(QString root)
    {
        DataPackInstallMode m;
        m.scopeRoot = std::move(root);
        return m;
    }
};

// Installs the pack read from `source`. Every box must be open; `versions` may
// be null (the note-version box is not open). `keptRoots` are the roots whose
// branches a full or delta install keeps, or the roots of the nested extras an
// extra install leaves alone. Fails with a FormatError carrying the Turkish
// message of the failed check, or with the error of a lower layer (GzipError,
// FormatError for bad UTF-8 or a field of the wrong type, StorageError).
// Runs on the calling (main) thread; only lines of 262,144 characters or more
// are decoded, and document files written, on a worker thread.
QCoro::Task<DataPackInstallSummary> installDataPack(std::unique_ptr<DataPackChunkSource> source,
                                                    std::shared_ptr<Box> codeLists, std::shared_ptr<Box> contents,
                                                    std::shared_ptr<Box> drugs, std::shared_ptr<Box> drugMeta,
                                                    DocumentBlobStore blobs, std::shared_ptr<Box> menus,
                                                    DataPackProgress progress, QSet<QString> keptRoots,
                                                    std::shared_ptr<Box> versions, DataPackInstallMode mode = {});

// Lines of this many characters (UTF-16 code units) or more are decoded on a
// worker thread.
inline constexpr qsizetype kLargeLineChars = 262144;
// Records per kind written with one put-all.
inline constexpr int kInstallBatch = 400;
// Progress is reported every this many record lines.
inline constexpr qint64 kProgressEvery = 500;

// A long line decoded on a worker: the value and, for a document line with its
// "b64" text, the decoded bytes and their lower-case hex SHA-256 ("b64" is
// removed from the value).
struct LargeLine {
    Record value;
    bool failed = false; // not valid JSON
    std::optional<QByteArray> bytes;
    QByteArray sha256;
};

// Decodes one long line, UTF-8 text (run on a worker). Throws FormatError for
// bad base64.
LargeLine decodeLargeLine(const QByteArray& line);

} // namespace rudo
