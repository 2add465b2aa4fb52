#pragma once
// The latest news of one chamber: a header with a refresh button, the first
// entries of its stored news (a tap hands the link to the host's opener), a
// note when the site offers no feed, and a button that opens the chamber's
// site. It loads (without force) when it starts and when it is given another
// chamber; the shown entries stay while a refresh runs.
#include "central/chamber_news.h"

#include <QCoro/QCoroTask>
#include <QFrame>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace rudo {

class FeedSpinner;

class ChamberNewsCard : public QFrame {
    Q_OBJECT
public:
    using Opener = std::function<void(const QString& address)>;

    ChamberNewsCard(Chamber chamber, Opener onOpen, int limit, QWidget* parent = nullptr);

    const Chamber& chamber() const { return m_chamber; }
    // Shows another chamber; one of another name loads its news.
    void setChamber(const Chamber& chamber);
    // Loads the chamber's news (a forced load searches whatever the age).
    void load(bool force = false);

    bool isLoading() const { return m_loading; }
    const std::optional<ChamberNewsCache>& shownCache() const { return m_cache; }

private:
    QCoro::Task<> runLoad(bool force);
    void showCache();

    Chamber m_chamber;
    Opener m_onOpen;
    int m_limit;
    std::optional<ChamberNewsCache> m_cache;
    bool m_loading = true;
    int m_generation = 0;

    QLabel* m_title;
    FeedSpinner* m_spinner;
    QToolButton* m_refresh;
    QWidget* m_entryHost;
    QVBoxLayout* m_entries;
    QLabel* m_message;
    QPushButton* m_site;
};

} // namespace rudo
