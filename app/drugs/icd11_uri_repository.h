#pragma once
// The ICD-11 MMS entity URI of a code, from the built-in table
// "assets/data/rudo_icd11_uri.tsv.gz" (gzip of UTF-8 lines "code<TAB>suffix";
// empty lines and lines beginning with "#" are skipped), loaded once per run.
// The suffix is the part of the entity URI after the release path.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>

namespace rudo {

// The WHO's host of ICD entity identifiers (shown as text) and of its ICD-11
// browser (opened as a link).
inline const QString kIcdIdentifierHost = QStringLiteral("http://id.who.int");
inline const QString kIcdBrowserHost = QStringLiteral("https://icd.who.int");

// The credit the classification's licence asks for beside its URIs.
inline const QString kIcd11Kaynak = QStringLiteral(
    "Kaynak: Dünya Sağlık Örgütü (WHO), ICD-11 MMS 2024-01 · Lisans: CC BY-ND 3.0 IGO");

class Icd11UriRepository {
public:
    static inline const QString kAssetPath = QStringLiteral("assets/data/rudo_icd11_uri.tsv.gz");

    static Icd11UriRepository& instance();

    // Completes when the table is loaded, successfully or not. The first call
    // starts the load; later calls wait for the same load.
    QCoro::Task<> ensureLoaded();
    bool isLoaded() const;

    // The suffix of the code (trimmed and upper-cased first); nothing while the
    // table is not loaded and for a code not in it.
    std::optional<QString> ek(const QString& code) const;

    // The table of the asset's bytes: empty for a damaged gzip stream or text
    // that is not valid UTF-8. Throws nothing.
    static QHash<QString, QString> parse(const QByteArray& gzipped);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

// "http://id.who.int/icd/release/11/mms/" followed by the suffix.
QString icd11Uri(const QString& ek);
// The ICD-11 browser's page of the entity: "…/mms/en#" + first segment, and
// "/mms/" + the other segments when the suffix has more than one.
QString icd11TarayiciBaglantisi(const QString& ek);

} // namespace rudo
