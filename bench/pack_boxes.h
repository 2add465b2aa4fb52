#pragma once
// Shared by the pack benchmarks: the boxes a data-pack install writes, fresh
// and empty, in a folder of their own, and the texts of the packs' items.
#include "drugs/drug_boxes.h"
#include "reference/reference_boxes.h"
#include "storage/box_file.h"
#include "storage/document_blob_store.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <string>

namespace rudo::bench {

// The id of menu i of a pack.
inline QString menuId(int i) { return QStringLiteral("menu-%1").arg(i, 5, 10, QLatin1Char('0')); }

// A note text of about 2,000 characters, different for each i.
inline QString noteText(int i)
{
    QString t = QStringLiteral("Not %1: ").arg(i);
    int k = 0;
    while (t.size() < 2000)
        t += QStringLiteral("Etken madde %1, doz, yan etki ve etkileşim bilgisi; ").arg((i * 7 + k++) % 997);
    return t;
}

struct PackBoxes {
    QTemporaryDir dir;
    std::shared_ptr<Box> menus, contents, codes, drugs, drugMeta, versions, files;

    // In a new folder made from `dirTemplate` (by default in the system's
    // temporary folder).
    explicit PackBoxes(const QString& dirTemplate = QDir::tempPath() + QStringLiteral("/rudo_bench_XXXXXX"))
        : dir(dirTemplate)
    {
        const QString d = dir.path();
        menus = BoxFile::open(kMenuBox, d, {});
        contents = BoxFile::open(kContentBox, d, {});
        codes = BoxFile::open(kCodeListBox, d, {});
        drugs = BoxFile::open(kPaidDrugsBox, d, {});
        drugMeta = BoxFile::open(kPaidDrugMetaBox, d, {});
        versions = BoxFile::open(kContentVersionsBox, d, {});
        files = BoxFile::open(kContentFilesBox, d, {});
    }
    ~PackBoxes()
    {
        for (const auto& box : {menus, contents, codes, drugs, drugMeta, versions, files})
            box->close();
    }
    PackBoxes(const PackBoxes&) = delete;
    PackBoxes& operator=(const PackBoxes&) = delete;

    // The box of a pack line kind: "m", "c", "x", else the drugs.
    Box& boxOf(const char* kind) const
    {
        const std::string k(kind);
        return k == "m" ? *menus : k == "c" ? *contents : k == "x" ? *codes : *drugs;
    }
    void flushAll() const
    {
        for (const auto& box : {menus, contents, drugs, drugMeta, codes, versions, files})
            box->flush();
    }
    QString documentsFolder() const { return dir.path() + QStringLiteral("/belgeler"); }
    DocumentBlobStore blobs() const { return DocumentBlobStore(files, documentsFolder()); }
};

} // namespace rudo::bench
