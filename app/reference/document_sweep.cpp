#include "reference/document_sweep.h"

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

QSet<QString> rememberedLegacyFiles()
{
    QSet<QString> names;
    const std::shared_ptr<Box> settings = settingsBoxIfOpen();
    if (!settings)
        return names;
    const std::optional<Record> stored = settings->get(kMovedLegacyFilesKey);
    if (!stored || !stored->is_array())
        return names;
    for (const Record& name : *stored)
        if (name.is_string())
            names.insert(QString::fromStdString(name.get<std::string>()));
    return names;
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

// Adds the name the record's legacy path gives in the folder (canonical); false
// when the record might name any file.
bool addLegacyName(const Record& record, const QString& folder, QSet<QString>& names)
{
    if (!record.is_object())
        return false;
    const auto path = record.find("filePath");
    if (path == record.end() || path->is_null())
        return true;
    if (!path->is_string())
        return false;
    if (const auto name = legacyFileInCanonical(QString::fromStdString(path->get<std::string>()), folder))
        names.insert(*name);
    return true;
}

} // namespace

std::optional<QString> legacyFileInFolder(const QString& path, const QString& documentsFolder)
{
    return legacyFileInCanonical(path, QFileInfo(documentsFolder).canonicalFilePath());
}

std::optional<QSet<QString>> legacyFileNames(const std::vector<Record>& contentRecords, const QString& folder)
{
    QSet<QString> names = rememberedLegacyFiles();
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    for (const Record& record : contentRecords)
        if (!addLegacyName(record, canonical, names))
            return std::nullopt;
    return names;
}

std::optional<QSet<QString>> legacyFileNames(const Box& contents, const QString& folder)
{
    QSet<QString> names = rememberedLegacyFiles();
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    for (const BoxKey& key : contents.keys()) {
        const std::optional<Record> record = contents.get(key);
        if (record && !addLegacyName(*record, canonical, names))
            return std::nullopt;
    }
    return names;
}

void rememberLegacyFiles(const QSet<QString>& names)
{
    const std::shared_ptr<Box> settings = settingsBoxIfOpen();
    if (names.isEmpty() || !settings)
        return;
    QSet<QString> all = rememberedLegacyFiles();
    if (all.contains(names))
        return;
    all.unite(names);
    QStringList sorted(all.begin(), all.end());
    std::sort(sorted.begin(), sorted.end());
    Record list = Record::array();
    for (const QString& name : sorted)
        list.push_back(name.toStdString());
    settings->put(kMovedLegacyFilesKey, list);
}

QCoro::Task<int> sweepDocumentsFolder(DocumentBlobStore store, std::optional<QSet<QString>> legacyNames)
{
    // A record that cannot be read might name any file of the folder: the
    // records a damaged box lost (kept only in its damaged copy), and legacy
    // paths of content records that cannot be read.
    if (!legacyNames || !store.box()->isOpen() || referenceBoxDamaged(store.box()->name())
        || referenceBoxDamaged(kContentBox))
        co_return 0;
    try {
        co_return co_await removeUnnamedFiles(std::move(store), std::move(*legacyNames));
    } catch (const std::exception&) {
        co_return 0; // tried again at the next start
    }
}

} // namespace rudo
