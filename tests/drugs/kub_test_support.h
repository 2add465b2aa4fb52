#pragma once
// Small KÜB/KT indexes for the tests: built as JSON, gzip-compressed into a test
// asset folder that the asset store is pointed at, with document addresses on
// a local server that stands in for the agency.
#include "common/local_http_server.h"
#include "core/titck_site.h"
#include "drugs/drug_test_support.h"
#include "drugs/kub_repository.h"

#include <QDir>
#include <QFile>

namespace rudo::test {

// Writes the bytes as the built-in KÜB index of a test asset folder.
inline void installKubAsset(const QByteArray& fileBytes)
{
    const QString root = tempDir() + QStringLiteral("/assets");
    QDir().mkpath(root + QStringLiteral("/data"));
    QFile f(root + QStringLiteral("/data/rudo_kub.json.gz"));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(fileBytes);
    f.close();
    AssetStore::setRootOverride(root);
}

inline void installKubIndex(const nlohmann::json& index)
{
    installKubAsset(gzipBytes(QByteArray::fromStdString(index.dump())));
}

// An index of 13 rows (0 … 12) under the base address:
//   "8690000000012": row 12, kind "marka" (to be checked), both documents
//   "8690000000029": row 3 only ("ad"), both documents, an extra product text
//   "8690000000036": row 13 (equal to the row count: no documents)
//   "8690000000043": row 4, "olcu_etken", an empty KÜB address, a KT address
//   "8690000000050": row 5, kind "olcu", KÜB only, unreadable dates
//   "8690000000067": an empty list
// Rows 0 … 2 and 6 … 11 are fillers without addresses.
inline nlohmann::json sampleKubIndex(const QString& base)
{
    const auto url = [&base](const char* path) { return (base + QString::fromUtf8(path)).toStdString(); };
    nlohmann::json rows = nlohmann::json::array();
    for (int i = 0; i < 13; ++i)
        rows.push_back({"DOLGU ÜRÜN " + std::to_string(i), nullptr, "", nullptr, nullptr, nullptr, nullptr});
    rows[3] = {"DENEME İLAÇ 10 MG 30 TABLET", 1, "Deneme Firma", "2024-03-05", "2024-03-06", url("/belge/kub-3.pdf"),
               url("/belge/kt-3.pdf")};
    rows[4] = {"ÖRNEK ŞURUP 100 ML", nullptr, "", "2023-11-20", "2023-11-21", "", url("/belge/kt-4.pdf")};
    rows[5] = {"SINAMA KREM 50 G", nullptr, nullptr, "tarih değil", 20240101, url("/belge/kub-5.pdf")};
    rows[12] = {"MARKA ÜRÜN 5 MG 28 TABLET", nullptr, "", "2022-01-31", nullptr, url("/belge/kub-12.pdf"),
                url("/belge/kt-12.pdf")};
    return {
        {"ilac",
         {{"8690000000012", {12, "marka"}},
          {"8690000000029", {3}},
          {"8690000000036", {13}},
          {"8690000000043", {4, "olcu_etken"}},
          {"8690000000050", {5, "olcu"}},
          {"8690000000067", nlohmann::json::array()}}},
        {"kub", rows},
        {"kaynak", "Deneme KÜB/KT listesi"},
        {"kaynakTarihi", "2025-01-15"},
        {"inceleme", "elle"},
        {"eslesen", 5},
        {"ilacSayisi", 6},
    };
}

// The sample index with its documents on the server, which also stands in for
// the agency's site.
inline void installSampleKubIndex(const LocalHttpServer& server)
{
    TitckSite::setBase(server.url(QString()));
    installKubIndex(sampleKubIndex(server.url(QString())));
}

inline QByteArray samplePdf() { return QByteArrayLiteral("%PDF-1.4\n% deneme belgesi\n%%EOF\n"); }

// The files stored under the support folder's "kub".
inline QStringList storedKubFiles() { return QDir(KubRepository::klasor()).entryList(QDir::Files | QDir::Hidden); }

inline HttpAnswer answerWith(int status, QByteArray body = {})
{
    HttpAnswer a;
    a.status = status;
    a.chunks = {std::move(body)};
    return a;
}

inline PaidDrug drugWithBarcode(const char* barcode)
{
    PaidDrug drug;
    drug.barcode = QString::fromUtf8(barcode);
    drug.name = QStringLiteral("DENEME");
    return drug;
}

} // namespace rudo::test
