#pragma once
// The only reader and writer of be_pharmacy_data: one stored dataset per kind
// (the Excel sales reports one per kind and period), purchase and invoice lines
// merged over time, the analysis thresholds ("ayarlar") and the stale-data
// reminder's snooze ("veriHatirlatma"). Stateless: create one where needed.
//
// The box counts only when it is open as itself: while the personal boxes are
// locked (closed, or an empty placeholder whose writes would vanish at exit)
// reads find nothing and writes throw StorageError (lockedMessage()).
#include "pharmacy_import/pharmacy_data.h"
#include "pharmacy_import/pharmacy_settings.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace rudo {

// The summary of one stored dataset.
struct PharmacyDataset {
    QString key;
    PharmacyDataKind kind = PharmacyDataKind::products;
    QDateTime importedAt; // the epoch when the stored time is missing or no integer
    std::optional<QDateTime> from;
    std::optional<QDateTime> to;
    int rowCount = 0;
};

// The change counter: raised by one after every save, settings save, delete
// and snooze. Its value means nothing; watchers rebuild on `changed`.
class PharmacyDataChanges : public QObject {
    Q_OBJECT
public:
    int value() const { return m_value; }
    void bump();

signals:
    void changed(int value);

private:
    int m_value = 0;
};

class PharmacyDataRepository {
public:
    // The process-wide counter (registered with the ServiceRegistry; a reset
    // makes a fresh one).
    static PharmacyDataChanges& changes();
    // "Kayıt kutusu açık değil; kişisel veriler bu oturumda kilitli."
    static QString lockedMessage();

    // Whether be_pharmacy_data is open and not a placeholder.
    bool available() const;

    // Every stored dataset, by the kind's index, then the newest import first.
    std::vector<PharmacyDataset> datasets() const;
    // The newest import after the epoch, or nothing.
    std::optional<QDateTime> lastImportedAt() const;
    // The sales periods to choose from: the calendar years and the last twelve
    // months of the monthly sales file, else the periods of the Excel sales
    // reports (latest end first).
    std::vector<DateSpan> salesPeriods() const;
    // Everything stored, with the sales of the period (the first of
    // salesPeriods when none is given).
    PharmacyData load(std::optional<DateSpan> period = std::nullopt) const;
    // Every stored purchase line.
    std::vector<PurchaseRow> purchases() const;

    // Stores the file under its kind's key: purchase and invoice lines merge
    // with the stored ones by date span, other kinds replace their dataset.
    // Excel sales reports need both dates (ArgumentError "Satış verisi için
    // dönem gerekli." otherwise, with nothing written). Raises the counter.
    // Throws StorageError when the box is locked or the write fails (the
    // stored dataset then stays as it was).
    void save(const ParsedPharmacyFile& file, const QString& fileName, const std::optional<QDateTime>& from,
              const std::optional<QDateTime>& to) const;
    // Removes the key (absent ones too) and raises the counter.
    void remove(const QString& key) const;

    PharmacySettings settings() const;
    void saveSettings(const PharmacySettings& settings) const;
    std::optional<QDateTime> reminderSnoozedUntil() const;
    void snoozeReminderUntil(const QDateTime& until) const;

    static inline const QString kSettingsKey = QStringLiteral("ayarlar");
    static inline const QString kReminderKey = QStringLiteral("veriHatirlatma");

private:
    // The periods of the Excel sales reports, latest end first.
    std::vector<DateSpan> excelSalesPeriods() const;
};

} // namespace rudo
