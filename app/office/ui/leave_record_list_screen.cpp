/*
 * Lists the leave records and opens the leave form and the staff list from there. Each load
 * computes the texts of all rows at once and keeps them in a Rows object, which the callbacks of
 * the spec share through a shared_ptr. The row, search and label callbacks then look texts up by
 * record id, so they depend on a load having run and fall back when an id is unknown. Adding,
 * editing and tapping go through openForm, while deleting goes straight to the repository.
 */
#include "office/ui/leave_record_list_screen.h"

#include "core/background_tasks.h"
#include "core/tr_date.h"
#include "office/office_boxes.h"
#include "office/staff_repository.h"
#include "office/ui/leave_record_form_screen.h"
#include "office/ui/staff_list_screen.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"

#include <QHash>
#include <QPointer>
#include <QToolButton>

namespace rudo {

// The texts of the last load, by record id.
struct LeaveRecordListScreen::Rows {
    LeaveListRows rows;
    // Maps a record id to its position in `rows`; the two must be replaced together.
    QHash<QString, int> index;

    // Gives null for an id the last load did not contain. The pointer leads into `rows`, so it
    // must not be kept across a load.
    const LeaveRowTexts* of(const LeaveRecord& r) const
    {
        const auto it = index.constFind(r.id);
        return it == index.constEnd() ? nullptr : &rows.at(*it);
    }
};

namespace {

EntityListTexts leaveListTexts()
{
    return {QStringLiteral("Personel İzin Takibi"), QStringLiteral("Henüz izin kaydı eklenmedi."),
            QStringLiteral("Yeni İzin Kaydı"), QStringLiteral("Personele, izin türüne veya nota göre ara")};
}

} // namespace

RecordRow LeaveRecordListScreen::leaveRow(const LeaveRecord& record, const LeaveRowTexts& texts)
{
    RecordRow row;
    row.key = QStringLiteral("kayit-") + record.id;
    row.glyph = QStringLiteral("event_busy");
    row.title = texts.title;
    // Wrapped, so that a narrow window or a large text shows every figure.
    row.lines.push_back({texts.dates, QColor(), false, true});
    row.lines.push_back({texts.returnLine, QColor(), false, true});
    // Without a year line the row is one line shorter rather than showing a blank.
    if (texts.yearLine)
        row.lines.push_back({*texts.yearLine, QColor(), false, true});
    return row;
}

EntityListSpec<LeaveRecord> LeaveRecordListScreen::listSpec(LeaveRecordListScreen* self, std::shared_ptr<Rows> rows)
{
    EntityListSpec<LeaveRecord> spec;
    // The staff box names the rows and gives the members a new record is for.
    spec.boxes = {kLeaveRecordsBox, kStaffBox};
    spec.load = [rows] {
        std::vector<LeaveRecord> records = LeaveRecordRepository::all();
        // One lookup table of the members and one pass over the records per load.
        rows->rows = LeaveListRows(records, StaffRepository::all(), TrClock::now());
        // Ids deleted since the last load must go, or their old positions would lead to another
        // record's texts.
        rows->index.clear();
        rows->index.reserve(static_cast<qsizetype>(records.size()));
        // Relies on the texts having the order of `records`: the record at position 3 is stored as
        // 3, and of() reads rows.at(3). Do not reorder the vector in between.
        for (int i = 0; i < static_cast<int>(records.size()); ++i)
            rows->index.insert(records[static_cast<size_t>(i)].id, i);
        return records;
    };
    spec.row = [rows](const LeaveRecord& r) {
        const LeaveRowTexts* texts = rows->of(r);
        return texts ? leaveRow(r, *texts) : RecordRow{};
    };
    // Shared by search and label, so both use the title the row displays. Without loaded texts it
    // is made from the leave type alone.
    auto title = [rows](const LeaveRecord& r) {
        const LeaveRowTexts* texts = rows->of(r);
        return texts ? texts->title : leaveRowTitle(nullptr, r.leaveType);
    };
    spec.searchText = [title](const LeaveRecord& r) {
        return title(r) + QLatin1Char(' ') + r.note.value_or(QString());
    };
    spec.label = [title](const LeaveRecord& r) { return title(r) + QStringLiteral(" izin kaydı"); };
    // `self` is only captured here: listSpec runs before the base class is constructed, so the
    // screen cannot be used yet.
    spec.onAdd = [self] { return self->openForm(std::nullopt); };
    spec.onEdit = [self](LeaveRecord r) { return self->openForm(std::move(r)); };
    spec.onTap = spec.onEdit;
    spec.onDelete = [](const LeaveRecord& r) { LeaveRecordRepository::remove(r.id); };
    return spec;
}

LeaveRecordListScreen::LeaveRecordListScreen(QWidget* parent)
    : EntityListScaffold(leaveListTexts(), listSpec(this, std::make_shared<Rows>()), parent)
{
    setObjectName(QStringLiteral("leaveRecordList"));
    QToolButton* staff = appBarGlyphButton(QStringLiteral("badge"), QStringLiteral("Personel Listesi"),
                                           QStringLiteral("personel-listesi"), this);
    connect(staff, &QToolButton::clicked, this,
            [this] { startDetached(openStaffList(), QStringLiteral("LeaveRecordListScreen.openStaffList")); });
    addAppBarAction(staff);
}

// Does nothing without a shell. The screen is not touched after the co_await, so no guard is
// needed.
QCoro::Task<> LeaveRecordListScreen::openForm(std::optional<LeaveRecord> existing)
{
    if (AppShell* shell = AppShell::of(this))
        co_await shell->push(new LeaveRecordFormScreen(std::move(existing)));
    // The list reloads after its add or edit.
}

QCoro::Task<> LeaveRecordListScreen::openStaffList()
{
    QPointer<LeaveRecordListScreen> self(this);
    AppShell* shell = AppShell::of(this);
    if (!shell)
        co_return;
    auto* list = new StaffListScreen(false);
    co_await shell->push(list);
    // Members may have changed in the staff list, and the row titles come from them. The screen
    // itself may be gone by now, hence the guard.
    if (self)
        self->reload();
}

} // namespace rudo
