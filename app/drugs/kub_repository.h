#pragma once
// The medicines agency's leaflet and summary documents of the reimbursed drugs:
// "Kısa Ürün Bilgisi" (KÜB) and "Kullanma Talimatı" (KT). A built-in index maps
// barcodes to the agency's product rows with the addresses of both documents; a
// document is downloaded from the agency on its first opening and kept as a
// file under the support folder ("kub/<SHA-1 of the address>.pdf"), from then
// on opened without the network. Files are never deleted.
//
// The index asset "assets/data/rudo_kub.json.gz" is gzip-compressed UTF-8 JSON:
//   "ilac": { barcode: [row, kind?] }   row counted from 0; kind "ad" when absent
//   "kub": [ [name, -, extra, kubDate, ktDate, kubUrl, ktUrl], ... ]
//   "kaynak", "kaynakTarihi" (ISO date): the source line under the card;
//   "inceleme" (text), "eslesen", "ilacSayisi" (numbers): accepted, not used.
// Cells are read by their text form; null, missing and empty cells are absent.
#include "core/app_errors.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoro/QCoroTask>
#include <QDate>
#include <QHash>
#include <QString>
#include <QUrl>
#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace rudo {

// The documents of one drug.
struct KubBelgesi {
    QString urunAdi; // the product's name at the agency
    QString ekBilgi; // a further product text
    std::optional<QDate> kubTarihi;
    std::optional<QDate> ktTarihi;
    std::optional<QString> kubUrl;
    std::optional<QString> ktUrl;
    QString eslesme; // the match kind: "ad", "olcu_etken", "marka", "olcu" or another

    // The match is loose enough for the user to check the product ("olcu", "marka").
    bool kontrolEdilmeli() const;
    // What the user is told about the match (the text after " — eşleşme: ").
    QString eslesmeMetni() const;
};

// The index's source line.
struct KubKunyesi {
    QString kaynak;
    std::optional<QDate> kaynakTarihi;
};

// A failed download: the Turkish text shown to the user, and whether the user
// is offered the agency's search page.
class KubIndirmeHatasi : public AppError {
public:
    KubIndirmeHatasi(const QString& mesaj, bool aramaOner) : AppError(mesaj), m_aramaOner(aramaOner) {}
    const QString& mesaj() const { return message(); }
    bool aramaOner() const { return m_aramaOner; }

private:
    bool m_aramaOner;
};

// The index as read from its JSON text.
class KubIndeksi {
public:
    // Reads the JSON text of an index; throws FormatError naming what is wrong
    // (not UTF-8, not JSON, a member of the wrong type).
    static KubIndeksi fromJson(QByteArrayView utf8);
    // The same for the gzip-compressed asset bytes.
    static KubIndeksi fromAsset(QByteArrayView gzipBytes);

    bool isEmpty() const { return m_ilac.isEmpty(); }
    qsizetype barcodeCount() const { return m_ilac.size(); }
    qsizetype rowCount() const { return qsizetype(m_kub.size()); }
    const std::optional<KubKunyesi>& kunye() const { return m_kunye; }
    // The documents of the trimmed barcode; nothing without an entry, with an
    // empty entry, or when the entry's row lies outside the rows.
    std::optional<KubBelgesi> forBarcode(const QString& barcode) const;
    // Every barcode of the index (the asset tool checks them).
    QList<QString> barcodes() const { return m_ilac.keys(); }

private:
    struct Giris {
        std::optional<qint64> satir;
        QString tur;
    };
    using Satir = std::array<std::optional<QString>, 7>;

    QHash<QString, Giris> m_ilac;
    std::vector<Satir> m_kub;
    std::optional<KubKunyesi> m_kunye;
};

class KubRepository {
public:
    static inline const QString kAssetPath = QStringLiteral("assets/data/rudo_kub.json.gz");
    static inline const QString kUserAgent = QStringLiteral("RUDO (eczaci odasi) KUB");
    static inline const QString kJob = QStringLiteral("kub");
    static constexpr qint64 kMaxBytes = 64LL * 1024 * 1024;
    static constexpr std::chrono::milliseconds kTimeout{60000};

    static KubRepository& instance();

    // Completes when the index is read. The first call starts the reading; every
    // call waits for that one reading. An unreadable or missing asset gives an
    // empty index; the task never fails.
    QCoro::Task<> ensureLoaded();
    bool isLoaded() const;
    // True while no barcode is known (before loading, or an unreadable asset).
    bool isEmpty() const;
    std::optional<KubBelgesi> forBarcode(const QString& barcode) const;
    std::optional<KubKunyesi> kunye() const;

    // The stored file of the address when it exists and begins like a PDF
    // (a file cut short is downloaded again); nothing otherwise.
    std::optional<QString> cihazdaki(const QString& address) const;
    // 40 lower-case hex digits of the SHA-1 of the address's UTF-8 bytes, ".pdf".
    static QString dosyaAdi(const QString& address);
    // The folder of the stored documents: "kub" under the support folder.
    static QString klasor();
    // Downloads the document and stores it; yields the stored file's path.
    // Throws KubIndirmeHatasi for a refused address and for every network or
    // server failure (nothing is stored then), StorageError when the file
    // cannot be written. A second call for an address that is being downloaded
    // waits for the first one and shares its outcome.
    QCoro::Task<QString> indir(QString address);
    // More than 4 bytes, the first four "%PDF".
    static bool pdfMi(QByteArrayView bytes);
    // Whether an address may be fetched: https (plain http only on the loopback
    // host) on the agency's host or one of its subdomains.
    static bool belgeAdresiMi(const QUrl& address);
    static bool belgeAdresiMi(const QString& address);

    // The largest body accepted, counted while reading (tests lower it).
    qint64 maxBytes() const;
    void setMaxBytes(qint64 bytes);

    struct State;

private:
    KubRepository();
    std::shared_ptr<State> m_state;
};

} // namespace rudo
