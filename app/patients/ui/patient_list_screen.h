#pragma once
// The home of the open patient section: search, follow-type chips, the card of
// due follow-ups and the patients. It owns the section's automatic lock: after
// 300 s without activity (checked every 15 s), when the application is hidden
// or suspended, the main window minimised, the desktop session locked or the
// system about to sleep, the key is forgotten and every page above the first
// is closed. Leaving the list in any way locks the section too.
#include "patients/patient_records.h"
#include "patients/patient_repository.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <vector>

class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QVBoxLayout;

namespace rudo {

// The code shown in a patient's badge: its last 4 characters when longer than 5.
QString patientBadgeText(const QString& code);

class PatientListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { Badge = Qt::UserRole + 1, Subtitle, Passive, PatientId };
    using QAbstractListModel::QAbstractListModel;
    // Shows the matched patients, in the list's order.
    void setMatches(PatientMatches matches);
    const Patient& patient(int row) const { return (*m_matches.list)[size_t(m_matches.rows[size_t(row)])]; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    PatientMatches m_matches;
};

class PatientListScreen : public QWidget {
    Q_OBJECT
public:
    explicit PatientListScreen(QWidget* parent = nullptr);
    ~PatientListScreen() override;

    // Lists alive (the gate forgets a key held without one).
    static int liveCount();
    // The idle check's interval and limit (15 s, 300 s).
    static constexpr int kIdleCheckMs = 15000;
    static constexpr qint64 kIdleLimitMs = 300000;

    PatientListModel* model() const { return m_model; }
    QListView* view() const { return m_view; }
    // Forgets the key, drops the caches and closes every page above the first.
    void lockNow();
    // The idle check (the timer's tick).
    void checkIdle();
    // Reads the patients again: the follow-type chips, then the matches.
    void reload();
    QCoro::Task<> openDetail(QString patientId);
    QCoro::Task<> openForm();
    QCoro::Task<> printDefaults();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The patients of the search, the chosen follow type and the passive
    // switch, and the due card while nothing narrows the list: what a typed
    // character does.
    void showMatches();
    void rebuildChips(const QSet<QString>& used);
    void rebuildDue(const std::vector<Patient>& due);
    void showMenu();

    QTimer m_idle;
    QLineEdit* m_search;
    QWidget* m_chipRow;
    QHBoxLayout* m_chips;
    QFrame* m_dueCard;
    QVBoxLayout* m_dueLines;
    QLabel* m_noMatch;
    QListView* m_view;
    PatientListModel* m_model;
    QLabel* m_empty;
    QPushButton* m_add;
    QPushButton* m_menuButton;
    std::optional<QString> m_followType;
    bool m_showInactive = false;
    bool m_watchingWindow = false;
};

} // namespace rudo
