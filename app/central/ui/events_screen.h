#pragma once
// "Etkinlik Takvimi": the merged events list grouped by month, filtered by
// place, kind, past events and a search text, with a countdown and a
// verification mark on each card. A card opens the detail dialog, from which
// the event's page opens or its data is copied; a user who may publish also
// edits and deletes local copies there.
#include "central/pharma_event.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QWidget>

#include <optional>
#include <vector>

class QCheckBox;
class QDialog;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace rudo {

namespace agenda_ui {
class BatchedColumn;
}

class EventsScreen : public QWidget {
    Q_OBJECT
public:
    // The place filter, in chip order.
    enum class Scope { all, domestic, abroad, online };

    explicit EventsScreen(QWidget* parent = nullptr);

    // "6 Ekim 2026", "6–8 Ekim 2026", "31 Mart 2027 – 4 Nisan 2027".
    static QString rangeLabel(const PharmaEvent& event);
    // "Sona erdi", "Devam ediyor", "Yarın" or "<n> gün kaldı".
    static QString countdownLabel(const PharmaEvent& event, const QDateTime& now);
    // The events that pass the filters, in the order shown.
    std::vector<PharmaEvent> shownEvents() const { return m_shown; }

    // Builds the list again from the events service.
    void rebuild();
    // Opens the detail dialog of the event and carries out what it asks for
    // (edit, delete) after it closes.
    QCoro::Task<> openDetails(PharmaEvent event);

private:
    QWidget* buildCard(const PharmaEvent& event, int position, const QDateTime& now, QWidget* parent);
    QWidget* buildMonthHeader(const QString& text, QWidget* parent);
    QDialog* buildDetails(const PharmaEvent& event, bool local, bool canPublish);
    QCoro::Task<> edit(PharmaEvent event);
    void deleteLocal(const QString& id);
    void openPage(const QString& url, QWidget* context);
    void updateChips();

    Scope m_scope = Scope::all;
    std::optional<EventKind> m_kind;
    bool m_showPast = false;
    QString m_search;

    QLineEdit* m_searchField = nullptr;
    std::vector<std::pair<Scope, QToolButton*>> m_scopeChips;
    std::vector<std::pair<EventKind, QToolButton*>> m_kindChips;
    QCheckBox* m_pastSwitch = nullptr;
    QLabel* m_empty = nullptr;
    agenda_ui::BatchedColumn* m_list = nullptr;
    std::vector<PharmaEvent> m_shown;
};

} // namespace rudo
