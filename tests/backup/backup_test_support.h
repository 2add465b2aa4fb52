#pragma once
// Shared set-up of the backup tests: every box a backup reads or a restore
// writes, opened as start-up opens them (the personal boxes encrypted under a
// key in the test keychain), record builders, and readers of built archives.
#include "backup/backup_boxes.h"
#include "backup/backup_writer.h"
#include "backup/restore_journal.h"
#include "central/central_boxes.h"
#include "common/print_qstring.h"
#include "common/test_support.h"
#include "core/app_paths.h"
#include "core/service_registry.h"
#include "patients/patient_boxes.h"
#include "reference/document_store.h"
#include "reference/reference_boxes.h"
#include "storage/box.h"
#include "storage/box_files.h"
#include "storage/document_blob_store.h"
#include "system/personal_boxes.h"
#include "system/system_boxes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <functional>

#include <zip.h>

namespace rudo::test {

inline const QString kTestDataPackMetaBox = QStringLiteral("data_pack_meta");

// Opens the boxes; the personal ones through PersonalBoxes (encrypted).
inline void openBackupTestBoxes()
{
    BoxStore::init(AppPaths::documentsDir());
    openMainReferenceBoxes();
    openCentralBoxes();
    openBackupBoxes();
    runTask(PersonalBoxes::open(AppPaths::documentsDir()));
    openSettingsBox();
    openPlainBox(kTestDataPackMetaBox);
    openCodeListBox();
    openUsageBoxes();
    openContentVersionsBox();
    DocumentStore::setDocumentsFolder(AppPaths::documentsDir() + QStringLiteral("/rudo_belgeler"));
}

inline void closeBackupTestBoxes()
{
    BoxStore::closeAll();
    PersonalBoxes::discardPlaceholders();
}

// Flips a byte near the end of each named box's file and opens the boxes
// again, as the next start finds them: each stands locked as damaged.
inline void reopenWithDamagedFiles(const QStringList& boxes)
{
    closeBackupTestBoxes();
    for (const QString& name : boxes)
        ASSERT_TRUE(flipFileByte(AppPaths::documentsDir() + QLatin1Char('/') + name + QStringLiteral(".hive"), -6));
    openBackupTestBoxes();
}

inline std::shared_ptr<Box> box(const QString& name) { return BoxStore::box(name); }

inline Record menuNode(const std::string& id, const Record& parent = nullptr, const Record& published = Record())
{
    Record r{{"id", id}, {"title", "Menü " + id}, {"parentId", parent}, {"sortOrder", 0}};
    if (!published.is_null())
        r["isPublished"] = published;
    return r;
}

inline Record contentItem(const std::string& id, const Record& menuId, const std::string& fileId = {})
{
    Record r{{"id", id}, {"menuNodeId", menuId}, {"title", "İçerik " + id}, {"noteText", "not"}};
    if (!fileId.empty())
        r["fileId"] = fileId;
    return r;
}

inline void putRecord(const QString& boxName, const Record& record)
{
    box(boxName)->put(QString::fromStdString(record["id"].get<std::string>()), record);
}

// Writes a file below documents/rudo_files.
inline void writePickedFile(const QString& relative, const QByteArray& bytes)
{
    const QString path = AppPaths::documentsDir() + QStringLiteral("/rudo_files/") + relative;
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

// Every regular file below documents/rudo_files: relative path → bytes.
inline QMap<QString, QByteArray> pickedFiles()
{
    QMap<QString, QByteArray> out;
    const QString root = AppPaths::documentsDir() + QStringLiteral("/rudo_files");
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        out.insert(QDir(root).relativeFilePath(path), f.readAll());
    }
    return out;
}

// Byte arrays as lists of numbers, so that a stored record and its restored
// copy compare equal.
inline Record plain(const Record& value)
{
    if (value.is_binary()) {
        Record list = Record::array();
        for (const std::uint8_t b : value.get_binary())
            list.push_back(b);
        return list;
    }
    if (value.is_object()) {
        Record out = Record::object();
        for (auto it = value.begin(); it != value.end(); ++it)
            out[it.key()] = plain(it.value());
        return out;
    }
    if (value.is_array()) {
        Record out = Record::array();
        for (const Record& e : value)
            out.push_back(plain(e));
        return out;
    }
    return value;
}

// Every box a restore may write (the data-pack state among them), the
// documents and the picked files, as text.
inline std::string snapshot()
{
    Record all = Record::object();
    QStringList names = backupAllowedBoxNames();
    names << kMenuBox << kContentBox << kCodeListBox << kFeedbackBox << kCannedRepliesBox << kTestDataPackMetaBox;
    for (const QString& name : names)
        if (BoxStore::isBoxOpen(name))
            all[name.toStdString()] = plain(dumpBox(name));
    const DocumentBlobStore blobs = DocumentStore::blobs();
    for (const QString& id : blobs.keys()) {
        const auto doc = blobs.read(id);
        all["docs"][id.toStdString()] = (*doc)["name"];
        all["docBytes"][id.toStdString()] = QCryptographicHash::hash(*bytesFromValue((*doc)["bytes"]),
                                                                     QCryptographicHash::Sha256)
                                                .toHex()
                                                .toStdString();
    }
    for (auto [path, bytes] : pickedFiles().asKeyValueRange())
        all["files"][path.toStdString()] =
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
    return all.dump();
}

// A device holding something in every kind of store.
inline void fillDevice()
{
    putRecord(kMenuBox, menuNode("m1"));
    putRecord(kMenuBox, menuNode("m2", "m1", false));
    putRecord(kContentBox, contentItem("c1", "m2"));
    box(kCodeListBox)->put(QStringLiteral("m1"), Record::array({"A01", "Bir", "A02", "İki", "tek"}));
    putRecord(kFeedbackBox, Record{{"id", "f1"}, {"text", "öneri"}});
    box(kCannedRepliesBox)->put(QStringLiteral("r1"), "Teşekkürler");
    box(QStringLiteral("be_banks"))->put(QStringLiteral("b1"), Record{{"id", "b1"}, {"ad", "Ziraat"}, {"n", 2.5}});
    box(QStringLiteral("be_attachments"))
        ->put(QStringLiteral("a1"), Record{{"id", "a1"}, {"bytes", Record::binary({0, 7, 255})}, {"size", 3}});
    box(kSettingsBox)->put(QStringLiteral("themeMode"), "dark");
    box(QStringLiteral("be_access"))->put(QStringLiteral("market"), true);
    box(kSavedPasswordsBox)->put(QStringLiteral("s1"), Record{{"id", "s1"}, {"value", "enc1:xyz"}});
    box(kPatientsBox)->put(QStringLiteral("p1"), Record{{"id", "p1"}, {"ad", "enc1:abc"}});
    putRecord(kContentVersionsBox, Record{{"id", "v1"}, {"text", "eski"}});
    box(kUserActivityBox)->put(QStringLiteral("2026-03-01"), Record{{"sec", 30}});
    DocumentStore::put(QByteArray("belge-içeriği"), QStringLiteral("ruhsat.pdf"));
    writePickedFile(QStringLiteral("x/resim.png"), QByteArray("png"));
}

// Empties every store a restore writes and leaves one other picked file.
inline void wipeDevice()
{
    QStringList names = backupAllowedBoxNames();
    names << kMenuBox << kContentBox << kCodeListBox << kFeedbackBox << kCannedRepliesBox;
    for (const QString& name : names)
        if (BoxStore::isBoxOpen(name))
            box(name)->clear();
    const DocumentBlobStore blobs = DocumentStore::blobs();
    for (const QString& id : blobs.keys())
        DocumentStore::remove(id);
    QDir(AppPaths::documentsDir() + QStringLiteral("/rudo_files")).removeRecursively();
    writePickedFile(QStringLiteral("sonradan.txt"), QByteArray("yeni"));
}

struct ZipEntryRead {
    QString name;
    QByteArray bytes;
    bool encrypted = false;
    quint16 method = 0;
};

// The entries of an archive, read with libzip (and the password, when given);
// an entry that cannot be read comes back without bytes and the call fails.
inline std::vector<ZipEntryRead> readZip(const QString& path, const QByteArray& password = {}, bool* ok = nullptr)
{
    std::vector<ZipEntryRead> out;
    int error = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (ok)
        *ok = za != nullptr;
    if (!za)
        return out;
    if (!password.isEmpty())
        zip_set_default_password(za, password.constData());
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
        ZipEntryRead e;
        e.name = QString::fromUtf8(st.name);
        e.encrypted = st.encryption_method != ZIP_EM_NONE;
        e.method = st.comp_method;
        if (zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0)) {
            QByteArray buf(static_cast<qsizetype>(st.size), Qt::Uninitialized);
            const zip_int64_t got = zip_fread(f, buf.data(), st.size);
            zip_fclose(f);
            if (got == static_cast<zip_int64_t>(st.size))
                e.bytes = buf;
            else if (ok)
                *ok = false;
        } else if (ok) {
            *ok = false;
        }
        out.push_back(e);
    }
    zip_discard(za);
    return out;
}

inline QStringList entryNames(const std::vector<ZipEntryRead>& entries)
{
    QStringList names;
    for (const auto& e : entries)
        names << e.name;
    return names;
}

// data.json of an archive, decoded (keeps member order).
inline Record readDataJson(const QString& path, const QByteArray& password = {})
{
    for (const auto& e : readZip(path, password))
        if (e.name == QStringLiteral("data.json"))
            return Record::parse(e.bytes.toStdString());
    return Record();
}

// The message of the AppError a task throws; empty when it throws none.
template <typename T>
QString errorOfTask(QCoro::Task<T> task)
{
    try {
        runTask(std::move(task));
    } catch (const AppError& e) {
        return e.message();
    }
    return {};
}

// Whether no work folder is left behind.
inline bool noWorkFolderLeft()
{
    const QDir root(AppPaths::cacheDir() + QStringLiteral("/backup-work"));
    return !root.exists() || root.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty();
}

// Whether no restore journal and no staging folder is left behind, once the
// removals this process started after its restores have ended.
inline bool noRestoreLeftovers()
{
    waitForRestoreCleanup();
    const QString documents = AppPaths::documentsDir();
    for (const char* name : {"rudo_restore_journal.json", "rudo_restore_journal.json.yeni", "rudo_restore_staging",
                             "rudo_files_restore_staging", "rudo_restore_trash"})
        if (QFileInfo::exists(documents + QLatin1Char('/') + QLatin1String(name)))
            return false;
    return true;
}

// The refusal of an archive another program packed again with AES entries of
// the kind AE-2.
inline const QString kRepackedArchiveRefusal = QStringLiteral(
    "Bu yedek başka bir programla yeniden paketlenmiş (AE-2 şifreleme); RUDO bu türü açamaz. RUDO'nun yazdığı asıl "
    "yedek dosyasını seçin.");

// Clears the CRC-32 of the AES entries whose names `pick` accepts, in both of
// their headers, and sets their AES field's version: 2 makes them AE-2, as
// another program packs them; 1 keeps them AE-1.
inline void rewriteAesEntries(const QString& path, const std::function<bool(const QByteArray&)>& pick, char version = 2)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    const auto u16 = [&bytes](qsizetype at) {
        return static_cast<quint16>(static_cast<quint8>(bytes[at]) | static_cast<quint8>(bytes[at + 1]) << 8);
    };
    const auto u32 = [&](qsizetype at) {
        return static_cast<quint32>(u16(at) | static_cast<quint32>(u16(at + 2)) << 16);
    };
    const auto header = [&](qsizetype at, qsizetype crcAt, qsizetype nameLengthAt, qsizetype extraStart) {
        bytes.replace(at + crcAt, 4, QByteArray(4, '\0'));
        const qsizetype extra = at + extraStart + u16(at + nameLengthAt);
        ASSERT_EQ(u16(extra), 0x9901);
        bytes[extra + 4] = version;
    };
    const qsizetype end = bytes.lastIndexOf(QByteArray("PK\x05\x06", 4));
    ASSERT_GT(end, 0);
    qsizetype central = u32(end + 16);
    int picked = 0;
    for (int i = 0; i < u16(end + 10); ++i) {
        const qsizetype next = central + 46 + u16(central + 28) + u16(central + 30) + u16(central + 32);
        if (pick(bytes.mid(central + 46, u16(central + 28)))) {
            ++picked;
            header(u32(central + 42), 14, 26, 30);
            header(central, 16, 28, 46);
        }
        central = next;
    }
    ASSERT_GT(picked, 0);
    f.seek(0);
    f.write(bytes);
}

// What 7-Zip makes of a backup encrypted with `password`: every entry AE-2.
// False when 7-Zip (p7zip-full) is not installed.
inline bool repackWithSevenZip(const QString& path, const QString& password)
{
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("7z"));
    if (exe.isEmpty())
        return false;
    const QString out = QFileInfo(path).path() + QStringLiteral("/icerik");
    QDir(out).removeRecursively();
    QProcess run;
    run.start(exe, {"x", "-y", "-p" + password, "-o" + out, path});
    run.waitForFinished(60000);
    QFile::remove(path);
    run.setWorkingDirectory(out);
    run.start(exe, {"a", "-tzip", "-mem=AES256", "-p" + password, "-r", path, "."});
    run.waitForFinished(60000);
    return run.exitCode() == 0 && QFileInfo::exists(path);
}

} // namespace rudo::test
