#pragma once
// "Eczane Verisi Yükle": the pharmacist chooses the backup route (ten CSV files
// made from the pharmacy program's backup) or the Excel route (its reports),
// picks files, sees each one recognised or refused, sets the period of Excel
// sales reports, imports, and deletes stored data. Pops true after
// "Analize dön"; closed otherwise it yields nothing.
#include "pharmacy_import/pharmacy_data.h"
#include "pharmacy_import/pharmacy_data_repository.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace rudo {

// One expected input of a route.
struct PharmacyDataNeed {
    PharmacyDataKind kind;
    QString title;
    QString source; // the file name (backup route) or the report's name (Excel route)
    QString feeds;  // what it is used for
    bool required = false;
};

const std::vector<PharmacyDataNeed>& pharmacyBackupNeeds();
const std::vector<PharmacyDataNeed>& pharmacyExcelNeeds();

// "yüklü: N satır", the newest dataset's span (not for stock) and its import
// day, joined by " · ".
QString pharmacyLoadedText(const std::vector<PharmacyDataset>& datasets);

class PharmacyDataImportScreen : public QWidget {
    Q_OBJECT
public:
    // One picked file: exactly one of parsed and error is set.
    struct Picked {
        QString name;
        std::optional<ParsedPharmacyFile> parsed;
        QString error;
    };

    explicit PharmacyDataImportScreen(QWidget* parent = nullptr);
    ~PharmacyDataImportScreen() override;

    static QString title() { return QStringLiteral("Eczane Verisi Yükle"); }

    bool backupRoute() const { return m_backup; }
    // As the route control does: sets the route, empties the picks, clears the message.
    void chooseRoute(bool backup);
    const std::vector<PharmacyDataNeed>& needs() const;
    const std::vector<Picked>& picked() const { return m_picked; }
    bool isBusy() const { return m_busy; }
    const std::optional<QString>& resultMessage() const { return m_message; }
    QDateTime periodFrom() const { return m_from; }
    QDateTime periodTo() const { return m_to; }
    void setPeriod(const QDateTime& from, const QDateTime& to);
    // The number of picked files that can be imported.
    int readyCount() const;

    // The actions behind the buttons and rows.
    QCoro::Task<> pick(std::optional<PharmacyDataNeed> only = std::nullopt);
    QCoro::Task<> apply();
    QCoro::Task<> deleteDatasets(std::vector<PharmacyDataset> datasets, QString label);
    QCoro::Task<> pickPeriodDate(bool end);

signals:
    // The page was drawn afresh.
    void redrawn();

protected:
    void changeEvent(QEvent* event) override;

private:
    void refreshDatasets();
    void redraw();
    QWidget* stepCard(int number, const QString& title, QWidget* parent);
    QWidget* needRow(const PharmacyDataNeed& need, const std::vector<PharmacyDataset>& stored, QWidget* parent);
    QWidget* otherRow(const PharmacyDataset& dataset, QWidget* parent);
    std::optional<Picked> pickedFor(PharmacyDataKind kind) const;
    bool hasSales() const;
    std::vector<PharmacyDataNeed> missing() const;

    PharmacyDataRepository m_repository;
    std::vector<PharmacyDataset> m_datasets;
    bool m_backup = true;
    std::vector<Picked> m_picked;
    bool m_busy = false;
    std::optional<QString> m_message;
    QDateTime m_from;
    QDateTime m_to;

    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_column = nullptr;
    bool m_redrawQueued = false;
};

} // namespace rudo
