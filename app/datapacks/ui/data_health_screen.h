#pragma once
// "Veri Sağlığı": on one page, whether backups are taken and complete, whether
// the personal boxes are encrypted, whether the reference tree has empty
// branches, whether long notes cite a source, whether any stored record is
// unreadable and how large the database is; one button compacts the menu and
// content boxes. A page for the navigation stack, without arguments.
#include "datapacks/data_health.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QTimer;
class QToolButton;

namespace rudo {

class DataHealthScreen : public QWidget {
    Q_OBJECT
public:
    // The size of the database folder given the menu box's file (runs on a worker thread).
    using Measurer = std::function<qint64(QString)>;
    using Compactor = std::function<QCoro::Task<>()>;

    explicit DataHealthScreen(QWidget* parent = nullptr);
    ~DataHealthScreen() override;

    // The evaluation, then the size measurement and, when the backup line
    // depends on it, the keychain's answer (neither awaited).
    void refresh();
    // Reads the inputs and computes the six checks with the keychain's last answer.
    void evaluate();
    // Measures the size and stores the storage row; a failed or zero measurement changes nothing.
    QCoro::Task<> measure();
    // Compacts the reference boxes, reports the space won and evaluates again.
    QCoro::Task<> compact();

    const std::vector<HealthCheck>& checks() const { return m_checks; }
    const std::optional<HealthCheck>& storageRow() const { return m_storage; }
    bool isCompacting() const { return m_compacting; }
    // Tests replace the measurement and the compaction.
    void setMeasurer(Measurer measurer) { m_measurer = std::move(measurer); }
    void setCompactor(Compactor compactor) { m_compactor = std::move(compactor); }

    QToolButton* refreshButton() const { return m_refresh; }
    QWidget* summaryCard() const { return m_summaryCard; }
    QLabel* summaryHeading() const { return m_heading; }
    QLabel* lastBackupLabel() const { return m_lastBackup; }
    QPushButton* compactButton() const { return m_compactButton; }
    // The cards in order (six checks, then the storage row): shown, and the texts they show.
    int visibleCardCount() const;
    QString cardTitleText(int index) const;
    QString cardDetailText(int index) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Card {
        QWidget* frame = nullptr;
        QLabel* icon = nullptr;
        QLabel* title = nullptr;
        QLabel* detail = nullptr;
    };
    void redraw();
    void redrawButton();
    void drawCard(Card& card, const HealthCheck* check);
    QCoro::Task<qint64> measureBytes();
    // Asks the keychain whether it can keep the backup password, then evaluates again.
    QCoro::Task<> askKeychain();

    std::vector<HealthCheck> m_checks;
    std::optional<QDateTime> m_lastBackupAt;
    bool m_asksKeychain = false;
    std::optional<bool> m_keychainUsable; // none until the keychain answers
    bool m_compacting = false;
    std::optional<HealthCheck> m_storage;
    Measurer m_measurer;
    Compactor m_compactor;

    QToolButton* m_refresh = nullptr;
    QWidget* m_summaryCard = nullptr;
    QLabel* m_summaryIcon = nullptr;
    QLabel* m_heading = nullptr;
    QLabel* m_lastBackup = nullptr;
    std::vector<Card> m_cards;
    QPushButton* m_compactButton = nullptr;
    QTimer* m_spin = nullptr;
    int m_spinAngle = 0;
};

} // namespace rudo
