// Backups: a device of 20,000 records (2,000 menus, 10,000 notes of about
// 1 KB, 8,000 personal records), 300 documents of 200 KB and 500 picked files
// of 50 KB. BackupBuild builds the archive plain (0) and AES-256 encrypted (1);
// its baseline LibzipZip zips the same files (data.json, the document files,
// the picked files) with libzip at the same deflate level, AES-256 when
// encrypted. BackupRestore restores the archive; its baseline
// LibzipExtractParse extracts every entry with libzip, parses data.json with
// nlohmann and, since a restore must be on disk before it reports success,
// forces every extracted file and their folder to disk in one batch at the end
// (writeback of all started first, then each waited for), as the restore does.
// The restore's time ends when it returns; the removal of the files it
// replaced runs after that and is waited for outside the measured time.
// BackupRestore/2 restores an older program's backup of the same device whose
// menus and notes came from a pack (they carry pack marks), with the
// data-pack state open: the archive does not say which pack its records came
// from, so the restore tells it from them (the program's packs read once).
// Targets: build at most 1.5x, restore at most 1x its baseline.
#include "backup/backup_boxes.h"
#include "backup/backup_restore.h"
#include "backup/backup_writer.h"
#include "backup/restore_journal.h"
#include "central/central_boxes.h"
#include "core/app_paths.h"
#include "datapacks/carried_packs.h"
#include "datapacks/data_pack_boxes.h"
#include "reference/document_store.h"
#include "reference/pack_mark.h"
#include "reference/reference_boxes.h"
#include "storage/box.h"
#include "storage/box_files.h"
#include "system/system_boxes.h"

#include "bench_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <zip.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>

using namespace rudo;

namespace {

constexpr int kMenus = 2000;
constexpr int kNotes = 10000;
constexpr int kPersonal = 8000;
constexpr int kDocuments = 300;
constexpr int kDocumentBytes = 200 * 1024;
constexpr int kPicked = 500;
constexpr int kPickedBytes = 50 * 1024;
constexpr int kLevel = 6;
const char* const kPassword = "Bench2024";

// Text of common words: compressible about as much as real documents.
QByteArray wordText(int size, quint32 seed)
{
    static const char* const words[] = {"eczane", "ilaç", "reçete", "doz",  "tablet", "şurup", "hasta", "fatura",
                                        "SGK",    "stok", "miat",   "depo", "kutu",   "etken", "madde", "günlük"};
    QRandomGenerator rng(seed);
    QByteArray out;
    out.reserve(size + 16);
    while (out.size() < size) {
        out += words[rng.bounded(16)];
        out += rng.bounded(10) == 0 ? '\n' : ' ';
        if (rng.bounded(8) == 0)
            out += QByteArray::number(rng.bounded(100000));
    }
    out.resize(size);
    // A character cut at the end is blanked: records hold whole UTF-8 texts.
    qsizetype start = size;
    while (start > 0 && (static_cast<uchar>(out[start - 1]) & 0xC0) == 0x80)
        --start;
    if (start > 0 && static_cast<uchar>(out[start - 1]) >= 0xC0) {
        const uchar lead = static_cast<uchar>(out[start - 1]);
        const qsizetype need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (size - (start - 1) < need)
            for (qsizetype i = start - 1; i < size; ++i)
                out[i] = ' ';
    }
    return out;
}

// One device in a folder of its own, filled once for every benchmark.
struct Device {
    QTemporaryDir dir;
    QString plainArchive;
    QString encryptedArchive;
    QString olderArchive;           // plain, of marked records, without the packs' member
    QString dataJson;               // data.json of the plain archive
    std::vector<QString> sameFiles; // data.json, document files, picked files

    Device()
    {
        AppPaths::setDocumentsDir(dir.path() + QStringLiteral("/documents"));
        AppPaths::setCacheDir(dir.path() + QStringLiteral("/cache"));
        QDir().mkpath(AppPaths::documentsDir());
        BoxStore::init(AppPaths::documentsDir());
        openMainReferenceBoxes();
        openCentralBoxes();
        openBackupBoxes();
        openSettingsBox();
        openCodeListBox();
        openUsageBoxes();
        openContentVersionsBox();
        for (const char* name : {"be_expiry", "be_pharmacy_tasks", "be_pharmacy_task_done", "be_annotations"})
            openPlainBox(QString::fromLatin1(name));
        DocumentStore::setDocumentsFolder(AppPaths::documentsDir() + QStringLiteral("/rudo_belgeler"));

        std::vector<std::pair<BoxKey, Record>> batch;
        const auto flush = [&batch](const QString& box) {
            BoxStore::box(box)->putAll(batch);
            batch.clear();
        };
        for (int i = 0; i < kMenus; ++i) {
            const std::string id = "menu-" + std::to_string(i);
            batch.emplace_back(QString::fromStdString(id),
                               Record{{"id", id},
                                      {"title", "Menü " + std::to_string(i)},
                                      {"parentId", i < 10 ? Record(nullptr) : Record("menu-" + std::to_string(i / 10))},
                                      {"sortOrder", i % 10},
                                      {"isPublished", i % 3 != 0}});
        }
        flush(kMenuBox);
        for (int i = 0; i < kNotes; ++i) {
            const std::string id = "item-" + std::to_string(i);
            Record item{{"id", id},
                        {"menuNodeId", "menu-" + std::to_string(i % kMenus)},
                        {"title", "Not " + std::to_string(i)},
                        {"noteText", wordText(1000, i).toStdString()},
                        {"sortOrder", i}};
            if (i < kDocuments) {
                const QString doc = DocumentStore::put(wordText(kDocumentBytes, 100000 + i),
                                                       QStringLiteral("belge%1.pdf").arg(i));
                item["fileId"] = doc.toStdString();
                item["menuNodeId"] = "menu-" + std::to_string(3 * (i % 600)); // unpublished: backed up
            }
            batch.emplace_back(QString::fromStdString(id), item);
            if (batch.size() == 1000)
                flush(kContentBox);
        }
        flush(kContentBox);
        const char* const personal[] = {"be_expiry", "be_pharmacy_tasks", "be_pharmacy_task_done", "be_annotations"};
        for (int i = 0; i < kPersonal; ++i) {
            const std::string id = "rec-" + std::to_string(i);
            batch.emplace_back(QString::fromStdString(id), Record{{"id", id},
                                                                  {"name", "Kayıt " + std::to_string(i)},
                                                                  {"note", wordText(200, 500000 + i).toStdString()},
                                                                  {"amount", i * 1.25},
                                                                  {"date", "2026-03-01T09:00:00.000"}});
            if (batch.size() == kPersonal / 4)
                flush(QString::fromLatin1(personal[i / (kPersonal / 4)]));
        }
        for (int i = 0; i < kPicked; ++i) {
            const QString path = AppPaths::documentsDir()
                                 + QStringLiteral("/rudo_files/%1/resim%2.png").arg(i % 20).arg(i);
            QDir().mkpath(QFileInfo(path).path());
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(wordText(kPickedBytes, 900000 + i));
        }

        plainArchive = dir.path() + QStringLiteral("/duz.zip");
        encryptedArchive = dir.path() + QStringLiteral("/sifreli.zip");
        bench::run(build(plainArchive, {}));
        bench::run(build(encryptedArchive, QString::fromLatin1(kPassword)));
        olderArchive = dir.path() + QStringLiteral("/eski.zip");
        buildOlder(olderArchive);

        // The same files for the baseline: the archive's data.json, the
        // document files and the picked files.
        dataJson = dir.path() + QStringLiteral("/data.json");
        int error = 0;
        zip_t* za = zip_open(QFile::encodeName(plainArchive).constData(), ZIP_RDONLY, &error);
        zip_stat_t st;
        zip_stat(za, "data.json", 0, &st);
        QByteArray bytes(static_cast<qsizetype>(st.size), Qt::Uninitialized);
        zip_file_t* zf = zip_fopen(za, "data.json", 0);
        zip_fread(zf, bytes.data(), st.size);
        zip_fclose(zf);
        zip_discard(za);
        QFile out(dataJson);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        out.close();
        sameFiles.push_back(dataJson);
        for (const QString& folder : {DocumentStore::documentsFolder(), AppPaths::documentsDir() + "/rudo_files"}) {
            QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                sameFiles.push_back(it.next());
        }
    }

    // The archive of the same device with its menus and notes marked as a
    // pack's (the boxes are put back as they were afterwards).
    static void buildOlder(const QString& target)
    {
        std::vector<std::pair<QString, std::vector<std::pair<BoxKey, Record>>>> originals;
        for (const QString& name : {kMenuBox, kContentBox}) {
            const std::shared_ptr<Box> box = BoxStore::box(name);
            std::vector<std::pair<BoxKey, Record>> records;
            std::vector<std::pair<BoxKey, Record>> marked;
            for (const BoxKey& key : box->keys()) {
                Record value = *box->get(key);
                records.emplace_back(key, value);
                setPackMark(value);
                marked.emplace_back(key, std::move(value));
            }
            box->putAll(marked);
            originals.emplace_back(name, std::move(records));
        }
        bench::run(build(target, {}));
        for (const auto& [name, records] : originals)
            BoxStore::box(name)->putAll(records);
    }

    // Errors end the program: an awaited failure would leave the event loop waiting.
    static QCoro::Task<> build(QString target, std::optional<QString> password)
    {
        try {
            co_await buildBackupFile(target, password, BackupScope::full);
        } catch (const std::exception& e) {
            qFatal("Yedek alınamadı: %s", e.what());
        }
    }
};

Device& device()
{
    static Device d;
    return d;
}

void BackupBuild(benchmark::State& state)
{
    Device& d = device();
    const bool encrypted = state.range(0) == 1;
    const QString target = d.dir.path() + QStringLiteral("/olcum.zip");
    for (auto _ : state) {
        bench::run(Device::build(target, encrypted ? std::optional(QString::fromLatin1(kPassword)) : std::nullopt));
        QFile::remove(target);
    }
}
BENCHMARK(BackupBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void LibzipZip(benchmark::State& state)
{
    Device& d = device();
    const bool encrypted = state.range(0) == 1;
    const QString target = d.dir.path() + QStringLiteral("/libzip.zip");
    const QString root = d.dir.path() + QStringLiteral("/");
    for (auto _ : state) {
        int error = 0;
        zip_t* za = zip_open(QFile::encodeName(target).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        for (const QString& file : d.sameFiles) {
            zip_source_t* src = zip_source_file(za, QFile::encodeName(file).constData(), 0, -1);
            const QByteArray name = file.mid(root.size()).toUtf8();
            const zip_int64_t index = zip_file_add(za, name.constData(), src, ZIP_FL_ENC_UTF_8);
            zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, kLevel);
            if (encrypted)
                zip_file_set_encryption(za, static_cast<zip_uint64_t>(index), ZIP_EM_AES_256, kPassword);
        }
        if (zip_close(za) != 0)
            state.SkipWithError("libzip could not write the archive");
        QFile::remove(target);
    }
}
BENCHMARK(LibzipZip)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

QCoro::Task<> restore(QString archive, std::optional<QString> password)
{
    try {
        co_await restoreFromBackupFile(archive, password);
    } catch (const std::exception& e) {
        qFatal("Geri yüklenemedi: %s", e.what());
    }
}

void BackupRestore(benchmark::State& state)
{
    Device& d = device();
    const bool encrypted = state.range(0) == 1;
    const bool older = state.range(0) == 2;
    if (older) {
        openPlainBox(kDataPackMetaBox);
        useCarriedPacksInRestores();
    }
    const QString archive = older ? d.olderArchive : encrypted ? d.encryptedArchive : d.plainArchive;
    for (auto _ : state) {
        bench::run(restore(archive, encrypted ? std::optional(QString::fromLatin1(kPassword)) : std::nullopt));
        // The replaced files are removed after the restore has returned: the
        // next run starts once they are gone.
        state.PauseTiming();
        waitForRestoreCleanup();
        state.ResumeTiming();
    }
    if (older) {
        // The records were read to tell their pack: what came is counted.
        if (!BoxStore::box(kDataPackMetaBox)->containsKey(pack_state::kRestoredRecordsKey))
            state.SkipWithError("the restore did not tell the pack from the records");
        setCarriedPacksSource({});
        BoxStore::closeBox(kDataPackMetaBox);
    }
}
BENCHMARK(BackupRestore)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void LibzipExtractParse(benchmark::State& state)
{
    Device& d = device();
    const bool encrypted = state.range(0) == 1;
    const QString archive = encrypted ? d.encryptedArchive : d.plainArchive;
    for (auto _ : state) {
        QTemporaryDir out(d.dir.path() + QStringLiteral("/cikar_XXXXXX"));
        int error = 0;
        zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
        if (encrypted)
            zip_set_default_password(za, kPassword);
        const zip_int64_t n = zip_get_num_entries(za, 0);
        QByteArray buffer(65536, Qt::Uninitialized);
        std::vector<QByteArray> written;
        for (zip_int64_t i = 0; i < n; ++i) {
            zip_file_t* zf = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
            written.push_back(QFile::encodeName(out.path() + QStringLiteral("/e%1").arg(i)));
            QFile file(QFile::decodeName(written.back()));
            file.open(QIODevice::WriteOnly);
            zip_int64_t got = 0;
            while ((got = zip_fread(zf, buffer.data(), buffer.size())) > 0)
                file.write(buffer.constData(), got);
            zip_fclose(zf);
        }
        zip_discard(za);
        std::ifstream in(QFile::encodeName(out.path() + QStringLiteral("/e0")).toStdString(), std::ios::binary);
        const nlohmann::json data = nlohmann::json::parse(in);
        benchmark::DoNotOptimize(data.size());
        for (const QByteArray& path : written) {
            const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
            ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
            ::close(fd);
        }
        bool synced = true;
        for (const QByteArray& path : written) {
            const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
            synced = ::fdatasync(fd) == 0 && synced;
            ::close(fd);
        }
        const int dir = ::open(QFile::encodeName(out.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        synced = ::fsync(dir) == 0 && synced;
        ::close(dir);
        if (!synced)
            state.SkipWithError("the extracted files could not be forced to disk");
    }
}
BENCHMARK(LibzipExtractParse)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
