#pragma once
// "Dava Adayları (Danıştay)": keyword searches at the Council of State's
// public decision search, the candidate decisions with their court, numbers
// and date, and the ways to read one at the source, set it aside or turn it
// into a prefilled case record. The screen starts from the stored cache.
#include "central/case_candidates.h"
#include "central/legal_case.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <vector>

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace rudo {

class CaseCandidatesScreen : public QWidget {
    Q_OBJECT
public:
    explicit CaseCandidatesScreen(QWidget* parent = nullptr);

    // Searches the keywords of the field (split at commas, at most the first
    // four searched) over the chosen period; nothing when no keyword is left.
    QCoro::Task<> search();
    // Sets the candidate aside; false when storing that failed (the snack bar
    // shows why).
    bool ignore(const QString& key);
    // Sets it aside and opens the case form prefilled from it.
    void transfer(const QString& key);
    // Opens the decision at the search service in the browser.
    void open(const QString& key);

    int months() const { return m_months; }
    void setMonths(int months);
    bool isRunning() const { return m_running > 0; }
    const std::vector<CaseCandidate>& candidates() const { return m_candidates; }
    // The candidates shown: all of them, or the unseen ones while seen ones are hidden.
    std::vector<CaseCandidate> listed() const;

    // Local midnight of the day `months` months before `today` (same day
    // number, a day the month lacks running over into the next month).
    static QDate windowStart(const QDate& today, int months);
    // The form record of a candidate.
    static LegalCase recordOf(const CaseCandidate& candidate);

private:
    void redraw();
    const CaseCandidate* find(const QString& key) const;
    QWidget* card(const CaseCandidate& candidate, int index, bool isNew, QWidget* parent);

    std::vector<CaseCandidate> m_candidates;
    std::optional<QDateTime> m_lastScan;
    QList<QPair<QString, QString>> m_errors;
    int m_months = 12;
    int m_running = 0;
    bool m_showSeen = false;

    QLineEdit* m_keywords = nullptr;
    QList<QPushButton*> m_chips;
    QPushButton* m_search = nullptr;
    QProgressBar* m_progress = nullptr;
    QVBoxLayout* m_resultsColumn = nullptr;
    QWidget* m_results = nullptr;
};

} // namespace rudo
