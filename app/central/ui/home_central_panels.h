#pragma once
// The home screen's views of the central services: the application-update
// band, the legal-cases panel, the notices panel, the duty-pharmacy panel and
// the chamber panel (home_cases_panel.h, home_chamber_panel.h). A view with
// nothing to show takes no space.
#include "central/ui/home_cases_panel.h"
#include "central/ui/home_chamber_panel.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace rudo {

struct DutyList;

// A band when the application is outdated or no longer supported (the
// remote notices' appUpdate), with "Güncelle" for a safe download address.
class AppUpdateBand : public QWidget {
    Q_OBJECT
public:
    explicit AppUpdateBand(QWidget* parent = nullptr);
    void rebuild();

private:
    QVBoxLayout* m_column;
};

// The stale pharmacy-data reminder shown in the notice panel. Its owner (the
// pharmacy-data import) registers a provider of the card, which yields nullptr
// while no reminder is due, and calls notify() when that may have changed.
class HomeStaleReminder : public QObject {
    Q_OBJECT
public:
    using CardProvider = std::function<QWidget*(QWidget* parent)>;
    // Created on first use, registered with the ServiceRegistry.
    static HomeStaleReminder& instance();
    void setProvider(CardProvider provider);
    // The due reminder's card, or nullptr.
    QWidget* card(QWidget* parent) const;
    void notify() { emit changed(); }

signals:
    void changed();

private:
    HomeStaleReminder() = default;
    CardProvider m_provider;
};

// Up to three announcements of the data server, each with a close button;
// with showDataPack also the data-pack offer (busy, ask or update card) and the
// stale pharmacy-data reminder.
class HomeNoticePanel : public QWidget {
    Q_OBJECT
public:
    HomeNoticePanel(bool showDataPack, int spacing, QWidget* parent = nullptr);

    bool showsPackUpdates() const { return m_showPackUpdates; }
    void rebuild();

private:
    bool m_showPackUpdates;
    QVBoxLayout* m_column;
};

// One line on today's duty pharmacies of the member's province: the stored
// list at once, then the loaded one (once per provider; failures ignored). A
// tap opens the duty-pharmacy screen.
class HomeDutyPanel : public QWidget {
    Q_OBJECT
public:
    explicit HomeDutyPanel(QWidget* parent = nullptr);
    void rebuild();
    // The summary line ("Yükleniyor…", "5 eczane · A, B…").
    QString summaryText() const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QCoro::Task<> loadList(QString providerId);

    QVBoxLayout* m_column;
    std::optional<QString> m_askedFor;
    std::shared_ptr<const DutyList> m_list;
    QString m_summary;
    // The province's source has no address: with no stored list there is nothing to show.
    bool m_sourceUnset = false;
};

} // namespace rudo
