#include "reference/document_sweep.h"

#include "core/run_heavy.h"
#include "core/service_registry.h"
#include "reference/reference_boxes.h"
#include "storage/box_files.h"
#include "system/system_boxes.h"

#include <QFileInfo>
#include <algorithm>

namespace rudo {

namespace {

// The key of be_settings listing the files of the documents folder that
// moved legacy items named.
const QString kMovedLegacyFilesKey = QStringLiteral("documentsFolderLegacyFiles");

QSet<QString>& cutBoxes()
{
    static QSet<QString> names = [] {
        ServiceRegistry::add(QStringLiteral("ReferenceBoxCuts"), [] { cutBoxes().clear(); });
        return QSet<QString>();
    }();
    return names;
}

std::shared_ptr<Box> settingsBoxIfOpen()
{
    return BoxStore::isBoxOpen(kSettingsBox) ? BoxStore::box(kSettingsBox) : nullptr;
}

} // namespace

void noteReferenceBoxCut(const QString& boxName) { cutBoxes().insert(boxName); }

bool referenceBoxDamaged(const QString& boxName)
{
    if (cutBoxes().contains(boxName))
        return true;
    return hasDamagedCopy(BoxStore::directory(), boxName);
}

namespace {

// The remembered names of moved legacy files; nothing when they cannot be
// read: be_settings cut short at this opening or a damaged copy of it kept
// (the list may have lost names), or a stored value that is not a list of
// texts. A closed be_settings remembers nothing.
std::optional<QSet<QString>> rememberedLegacyFiles()
{
    if (referenceBoxDamaged(kSettingsBox))
        return std::nullopt;
    QSet<QString> names;
    const std::shared_ptr<Box> settings = settingsBoxIfOpen();
    if (!settings)
        return names;
    std::optional<Record> stored;
    try {
        stored = settings->get(kMovedLegacyFilesKey);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!stored)
        return names;
    if (!stored->is_array())
        return std::nullopt;
    for (const Record& name : *stored) {
        if (!name.is_string())
            return std::nullopt;
        names.insert(QString::fromStdString(name.get<std::string>()));
    }
    return names;
}

// legacyFileInFolder with the folder's canonical path.
std::optional<QString> legacyFileInCanonical(const QString& path, const QString& folder)
{
    if (folder.isEmpty() || path.isEmpty())
        return std::nullopt;
    // The path as written (a link in the folder), else where it leads.
    const QFileInfo given(path);
    if (QFileInfo(given.absolutePath()).canonicalFilePath() == folder)
        return given.fileName();
    const QString canonical = given.canonicalFilePath();
    if (!canonical.isEmpty() && QFileInfo(canonical).absolutePath() == folder)
        return QFileInfo(canonical).fileName();
    return std::nullopt;
}

// Adds what the record names in the folder (canonical); false when the record
// might name any file.
bool addNamedFiles(const Record& record, const QString& folder, ContentFileNames& names)
{
    if (!record.is_object())
        return false;
    const auto fileId = record.find("fileId");
    if (fileId != record.end() && !fileId->is_null()) {
        if (!fileId->is_string())
            return false;
        if (!fileId->get_ref<const std::string&>().empty())
            names.documentIds.insert(QString::fromStdString(fileId->get<std::string>()));
    }
    const auto path = record.find("filePath");
    if (path == record.end() || path->is_null())
        return true;
    if (!path->is_string())
        return false;
    if (const auto name = legacyFileInCanonical(QString::fromStdString(path->get<std::string>()), folder))
        names.legacyNames.insert(*name);
    return true;
}

// Adds the remembered legacy names, or marks them lost.
ContentFileNames withRemembered(ContentFileNames names)
{
    if (const std::optional<QSet<QString>> remembered = rememberedLegacyFiles())
        names.legacyNames.unite(*remembered);
    else
        names.legacyNamesLost = true;
    return names;
}

// The content box and the documents folder that a walk reads.
struct ContentWalk {
    std::shared_ptr<const Box> contents;
    QString folder;
};

// What the content box's records name, one record at a time; a record that
// cannot be read might name any file. Touches no other box: safe on a worker
// for a box that reads under its own lock (one that tracks its revision).
std::optional<ContentFileNames> walkContentBox(const ContentWalk& walk)
{
    ContentFileNames names;
    const QString canonical = QFileInfo(walk.folder).canonicalFilePath();
    try {
        for (const BoxKey& key : walk.contents->keys()) {
            const std::optional<Record> record = walk.contents->get(key);
            if (record && !addNamedFiles(*record, canonical, names))
                return std::nullopt;
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return names;
}

// Whether the document box or the content box might hold records nobody can
// read, or the document box is closed.
bool sweepBlocked(const DocumentBlobStore& store)
{
    return !store.box()->isOpen() || referenceBoxDamaged(store.box()->name()) || referenceBoxDamaged(kContentBox);
}

// Sweeps with what `named` keeps; `current` tells right before the deletion
// whether it still holds.
QCoro::Task<int> sweepNamed(DocumentBlobStore store, std::optional<ContentFileNames> named,
                            std::function<bool()> current)
{
    // A record that cannot be read might name any file of the folder: the
    // records a damaged box lost (kept only in its damaged copy), and content
    // records that cannot be read.
    if (!named || sweepBlocked(store))
        co_return 0;
    UnnamedFileKeeps keeps;
    keeps.names = std::move(named->legacyNames);
    keeps.ids = std::move(named->documentIds);
    // Without the remembered names, any file may be a moved legacy one, and
    // a legacy file's name may be any: "rapor.pdf" is also a name the store
    // could give the document "rapor.pdf". So the narrowest rule that loses no
    // legacy file keeps every file that no readable document record owns;
    // what goes is only what is the store's beyond doubt: the files of a
    // record's id that the record does not name (older versions) and their
    // temporary files, which cut writes and installs leave. The rest waits
    // until the names can be read again. (A document box that lost records
    // does not get here: sweepBlocked.)
    keeps.unowned = named->legacyNamesLost;
    keeps.current = std::move(current);
    try {
        QCoro::Task<int> sweeping = removeUnnamedFiles(std::move(store), std::move(keeps));
        co_return co_await std::move(sweeping);
    } catch (const std::exception&) {
        co_return 0; // tried again at the next start
    }
}

} // namespace

std::optional<QString> legacyFileInFolder(const QString& path, const QString& documentsFolder)
{
    return legacyFileInCanonical(path, QFileInfo(documentsFolder).canonicalFilePath());
}

std::optional<ContentFileNames> contentFileNames(const std::vector<Record>& contentRecords, const QString& folder)
{
    ContentFileNames names;
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    for (const Record& record : contentRecords)
        if (!addNamedFiles(record, canonical, names))
            return std::nullopt;
    return withRemembered(std::move(names));
}

void rememberLegacyFiles(const QSet<QString>& names)
{
    const std::shared_ptr<Box> settings = settingsBoxIfOpen();
    if (names.isEmpty() || !settings)
        return;
    const std::optional<Record> stored = settings->get(kMovedLegacyFilesKey);
    Record list = Record::array();
    if (stored && stored->is_array())
        list = *stored;
    else if (stored)
        list.push_back(*stored); // not a list: kept, so that the names still read as lost
    QSet<QString> present;
    for (const Record& name : list)
        if (name.is_string())
            present.insert(QString::fromStdString(name.get<std::string>()));
    QStringList added;
    for (const QString& name : names)
        if (!present.contains(name))
            added.push_back(name);
    if (added.isEmpty())
        return;
    std::sort(added.begin(), added.end());
    for (const QString& name : added)
        list.push_back(name.toStdString());
    settings->put(kMovedLegacyFilesKey, list);
}

QCoro::Task<int> sweepDocumentsFolder(DocumentBlobStore store, std::optional<ContentFileNames> named)
{
    std::function<bool()> always;
    QCoro::Task<int> sweeping = sweepNamed(std::move(store), std::move(named), std::move(always));
    co_return co_await std::move(sweeping);
}

QCoro::Task<int> sweepDocumentsFolder(DocumentBlobStore store, std::shared_ptr<Box> contents)
{
    if (!contents || sweepBlocked(store))
        co_return 0;
    ContentWalk walk{contents, store.folder().value_or(QString())};
    // A box that gives a new revision at every call cannot tell a change,
    // nor is it known to read safely off this thread: read here.
    const bool tracked = contents->revision() == contents->revision();
    std::optional<ContentFileNames> named;
    uint64_t revision = 0;
    constexpr int kWalkTries = 3;
    for (int tries = 0; tries < kWalkTries; ++tries) {
        revision = contents->revision();
        QCoro::Task<std::optional<ContentFileNames>> walking = runHeavy(&walkContentBox, walk, tracked);
        named = co_await std::move(walking);
        if (!tracked || contents->revision() == revision)
            break;
        named.reset(); // records were written while it read: what they name is not known
    }
    if (named)
        named = withRemembered(std::move(*named));
    // A record written after the walk might name a file that the walk found
    // named by nothing: then nothing goes.
    std::function<bool()> current;
    if (tracked)
        current = [contents, revision] { return contents->revision() == revision; };
    QCoro::Task<int> sweeping = sweepNamed(std::move(store), std::move(named), std::move(current));
    co_return co_await std::move(sweeping);
}

} // namespace rudo
