#pragma once
// "Nöbetçi Eczaneler": today's pharmacies on duty of a supported province,
// starting with the province of the member's profile; a district filter, a
// search, and per pharmacy a call button, directions and a copy action. A
// stored list stands in, with a notice, when the download fails.
#include "central/duty_pharmacy.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace rudo {

namespace agenda_ui {
class BatchedColumn;
}

class DutyPharmacyScreen : public QWidget {
    Q_OBJECT
public:
    explicit DutyPharmacyScreen(QWidget* parent = nullptr);

    const DutyProvider* provider() const { return m_provider; }
    bool isLoading() const { return m_running > 0; }
    const std::optional<DutyLoad>& shownLoad() const { return m_result; }
    const std::optional<QString>& errorText() const { return m_error; }
    // The last load found no address of the chosen province's source.
    bool isSourceNotSetUp() const { return m_sourceUnset; }
    // The pharmacies that pass the district and search filters, sorted.
    std::vector<DutyPharmacy> shownRows() const;

    // Chooses the province's provider, clears the list and the district and
    // loads (not forced).
    void pick(const DutyProvider* provider);
    // Loads the chosen provider's list; the result is shown when this is still
    // the latest load started.
    QCoro::Task<> load(bool force);
    void chooseDistrict(const std::optional<QString>& district);

    // The address of the web map's search for the pharmacy.
    static QUrl directionsUrl(const DutyPharmacy& pharmacy, const QString& province);
    // Name, address, then district and phone when not empty, one per line.
    static QString copyText(const DutyPharmacy& pharmacy);

private:
    void rebuild();
    void rebuildHeader();
    void rebuildRows();
    QWidget* buildCard(const DutyPharmacy& pharmacy, int position, QWidget* parent);
    void open(const QUrl& url);
    // "e-Devlet'te sorgula (tüm iller)", opening the gateway's duty-pharmacy query.
    void addEDevletButton(QWidget* host);

    const DutyProvider* m_provider = nullptr;
    std::optional<DutyLoad> m_result;
    std::optional<QString> m_error;
    bool m_sourceUnset = false;
    int m_running = 0;
    int m_latest = 0;
    QString m_search;
    std::optional<QString> m_district;

    QToolButton* m_refresh = nullptr;
    QVBoxLayout* m_header = nullptr;
    QLineEdit* m_searchField = nullptr;
    QWidget* m_districts = nullptr;
    QLabel* m_empty = nullptr;
    QLabel* m_footer = nullptr;
    agenda_ui::BatchedColumn* m_list = nullptr;
};

} // namespace rudo
