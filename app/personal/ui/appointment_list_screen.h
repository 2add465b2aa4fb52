#pragma once
// "Randevularım": general and doctor appointments in one list. The upcoming
// ones first (the earliest first), the past ones below on request (the latest
// first, dimmed); chips filter by kind, the search matches title, person,
// hospital and doctor. Rows open their form, "Sil" asks and deletes, and a
// coming general appointment has "Ertele" (1 hour, 24 hours, 7 days, or
// clearing a stored snooze).
#include "personal/appointment.h"
#include "personal/ui/combined_record_list.h"
#include "personal/ui/entity_list_scaffold.h"

#include <QSet>

#include <optional>

namespace rudo {

class ExpandCard;

class AppointmentListScreen : public EntityListScaffold {
    Q_OBJECT
public:
    explicit AppointmentListScreen(QWidget* parent = nullptr);

    std::optional<RandevuTuru> selectedKind() const { return m_kind; }
    // As the chips do: selects the kind (nothing: "Tümü") and reloads.
    void selectKind(std::optional<RandevuTuru> kind);
    bool showsPast() const { return m_showPast; }
    // As the past card does.
    void setShowPast(bool show);
    ExpandCard* pastCard() const { return m_pastCard; }
    QWidget* header() const { return m_header; }

    // What a row shows, on `now`; `past` when it is among the past rows.
    static RecordRow rowFor(const RandevuKaydi& row, bool past, const QDateTime& now);
    // Whether a coming row is urgent on `now`: within the hour for a general
    // appointment, within three whole hours for a doctor appointment.
    static bool isUrgent(const RandevuKaydi& row, const QDateTime& now);

    // The add flow: the selected kind's form, or the kind dialog first.
    QCoro::Task<> addFlow();
    QCoro::Task<> editFlow(RandevuKaydi row);
    // The snooze dialog, then the write and a reload.
    QCoro::Task<> snoozeFlow(Appointment appointment);

private:
    static EntityListSpec<RandevuKaydi> listSpec(AppointmentListScreen* self);
    std::vector<RandevuKaydi> loadRows();
    void updateHeader(bool anyRow, int pastOfKind);

    std::optional<RandevuTuru> m_kind;
    bool m_showPast = false;
    QSet<QString> m_pastIds; // reminder ids of the past rows of the selected kind
    QWidget* m_header;
    std::optional<RecordKindChips> m_chips;
    ExpandCard* m_pastCard;
};

} // namespace rudo
