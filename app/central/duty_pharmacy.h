#pragma once
// Today's pharmacies on duty of a province, read from the open-data services
// that two metropolitan municipalities publish (İzmir, Kayseri). Each is a
// DutyProvider that knows its province, its endpoint, the day an answer
// belongs to and how to read its rows. DutyPharmacyService downloads a
// provider's list, keeps the last one per provider in be_settings
// ("duty:<id>"), serves it without a request while it is fresh and stands in
// with it, with a warning, when a download fails.
#include "core/duty_sites.h"
#include "core/record.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace rudo {

struct DutyPharmacy {
    QString name;
    QString district;
    QString neighborhood; // always empty from İzmir
    QString address;
    QString phone;             // formatTrPhone of the cleaned source text
    QString note;              // the duty region (İzmir) or the kind of duty (Kayseri)
    std::optional<double> lat; // both coordinates or none
    std::optional<double> lon;

    // "name", "district", "neighborhood", "address", "phone", "note", "lat", "lon".
    Record toMap() const;
    // Missing or null texts read as empty, numbers widened; a pair with one
    // coordinate missing reads as none.
    static DutyPharmacy fromMap(const Record& map);

    bool operator==(const DutyPharmacy&) const = default;
};

struct DutyList {
    QString providerId;
    QString province;
    std::optional<QDate> date; // the day the list belongs to
    QDateTime fetchedAt;       // local time of the download
    std::vector<DutyPharmacy> items;

    // "providerId", "province", "date" (local midnight, no zone, or null),
    // "fetchedAt" (local, no zone), "items".
    Record toMap() const;
    // Nothing unless a map with a readable "fetchedAt" and an "items" list;
    // items that are not maps are skipped.
    static std::optional<DutyList> tryFrom(const Record& value);
    bool isForDay(const QDate& day) const { return date && *date == day; }
    // The trimmed districts, distinct and non-empty, in UTF-16 code-unit order.
    QStringList districts() const;
};

struct DutyLoad {
    DutyList dutyList;
    // Why a stored list stands in for a new one; none for a fresh or new list.
    std::optional<QString> fallbackWarning;
};

class DutyProvider {
public:
    virtual ~DutyProvider() = default;
    virtual QString id() const = 0;
    virtual QString province() const = 0;
    virtual QString sourceLabel() const = 0;
    // The address of the list: the open-data host and the fixed path.
    virtual QString endpoint() const = 0;
    // The day of the answer's first row that names one. Both readers throw
    // FormatError "Beklenen liste gelmedi." for an answer that is not a list.
    virtual std::optional<QDate> listDate(const Record& answer) const = 0;
    // The rows with a name, in order.
    virtual std::vector<DutyPharmacy> parse(const Record& answer) const = 0;
};

class IzmirDutyProvider : public DutyProvider {
public:
    static const QString kPath; // "/api/ibb/nobetcieczaneler"
    QString id() const override { return QStringLiteral("izmir"); }
    QString province() const override { return QStringLiteral("İzmir"); }
    QString sourceLabel() const override { return QStringLiteral("İzmir Büyükşehir Belediyesi Açık Veri"); }
    QString endpoint() const override;
    std::optional<QDate> listDate(const Record& answer) const override;
    std::vector<DutyPharmacy> parse(const Record& answer) const override;
};

class KayseriDutyProvider : public DutyProvider {
public:
    static const QString kPath; // "/api/kbb/eczane"
    QString id() const override { return QStringLiteral("kayseri"); }
    QString province() const override { return QStringLiteral("Kayseri"); }
    QString sourceLabel() const override { return QStringLiteral("Kayseri Büyükşehir Belediyesi Açık Veri"); }
    QString endpoint() const override;
    std::optional<QDate> listDate(const Record& answer) const override;
    std::vector<DutyPharmacy> parse(const Record& answer) const override;
};

// İzmir, then Kayseri.
const std::vector<const DutyProvider*>& dutyProviders();
// The provider whose province folds equal to the text; none for a missing,
// blank or unknown province.
const DutyProvider* dutyProviderFor(const std::optional<QString>& province);

// 11 digits starting "0" → "0232 123 45 67"; 10 digits → "0" prefixed in the
// same form; anything else the input trimmed.
QString formatTrPhone(const QString& text);

// Latitude and longitude from a pair of values (numbers, or texts of
// numbers), swapped when only the swapped order fits Türkiye; none otherwise.
std::optional<std::pair<double, double>> dutyCoordinates(const Record* first, const Record* second);

class DutyPharmacyService {
public:
    static const QString kFormatChangedWarning; // "Kaynağın yanıt biçimi değişmiş olabilir."
    static const QString kUnreadableMessage;    // "Kaynağın yanıt biçimi beklenenden farklı; liste okunamadı."
    static const QString kEmptyAnswerWarning;   // "Kaynak boş liste döndürdü."
    static constexpr qint64 kFreshMs = qint64(3) * 60 * 60 * 1000;

    static DutyPharmacyService& instance();
    // "duty:" followed by the provider's id.
    static QString settingsKey(const DutyProvider& provider);

    // The stored list of the provider, or none.
    std::optional<DutyList> cached(const DutyProvider& provider) const;
    // The stored list while it is for today and less than 3 h old (unless
    // forced), else a new download. A failed download stands in with the
    // stored list and a warning; without one it throws HttpFetchException.
    // A failed write (StorageError) reaches the caller.
    QCoro::Task<DutyLoad> load(const DutyProvider* provider, bool force = false);

private:
    DutyPharmacyService() = default;
};

} // namespace rudo
