/*
 * Edits one chore. The constructor fills the fields from the given task or from defaults,
 * setRepeat shows the field the chosen recurrence needs, and saveTask adds or updates the record.
 * m_repeatValue and m_onDate hold the recurrence and the date, while the part of the day, weekday
 * and month day are read from the item data of their drop-downs on saving. m_existing tells a
 * stored task from a new one and is filled by the first successful add.
 */
#include "office/ui/pharmacy_task_form_screen.h"

#include "core/background_tasks.h"
#include "core/mask_home_dir.h"
#include "office/office_record_fields.h"
#include "office/pharmacy_task_repository.h"
#include "office/ui/office_form_parts.h"
#include "personal/ui/date_fields.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/delete_confirm.h"
#include "widgets/save_error.h"
#include "widgets/screen_layout.h"
#include "widgets/toggle_switch.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace rudo {

PharmacyTaskFormScreen::PharmacyTaskFormScreen(std::optional<PharmacyTask> existing, QWidget* parent)
    : EntityFormScaffold(existing ? QStringLiteral("İşi Düzenle") : QStringLiteral("Yeni İş"), parent),
      m_existing(std::move(existing))
{
    setObjectName(QStringLiteral("pharmacyTaskForm"));
    // A default task stands in for a missing one, so most fields fill without a branch. The
    // recurrence and the part of the day set their own defaults for a new task: workdays and day.
    const PharmacyTask start = m_existing.value_or(PharmacyTask{});
    m_repeatValue = m_existing ? m_existing->repeat : TaskRepeat::workdays;
    m_onDate = start.onDate;

    if (m_existing) {
        m_delete = appBarGlyphButton(QStringLiteral("delete_outline"), QStringLiteral("Sil"), QStringLiteral("is-sil"),
                                     appBar());
        appBar()->addAction(m_delete);
        // A slot can't await, so the coroutine is started detached under a task name.
        connect(m_delete, &QToolButton::clicked, this,
                [this] { startDetached(deleteTask(), QStringLiteral("GunlukIs.sil")); });
    }

    m_title = addTextField(QStringLiteral("İş *"), QStringLiteral("is-baslik"),
                           [](const QString& t) -> std::optional<QString> {
                               // Trimmed before the test, so a title of blanks is refused like an
                               // empty one.
                               if (t.trimmed().isEmpty())
                                   return QStringLiteral("İş adı gerekli.");
                               return std::nullopt;
                           });
    m_title->setPlaceholderText(QStringLiteral("Soğuk zincir ısı kaydı"));
    m_title->setText(start.title);
    m_note = addMultilineField(QStringLiteral("Not"), QStringLiteral("is-not"));
    m_note->setPlaceholderText(QStringLiteral("Nasıl yapılacağına dair kısa açıklama"));
    m_note->setMaximumHeight(m_note->minimumHeight()); // three lines
    m_note->setPlainText(start.note);

    addField(officeCaptionedCombo(QStringLiteral("Günün hangi bölümü"), QStringLiteral("is-bolum"), &m_time, this));
    for (const TaskTime t : kTaskTimes)
        m_time->addItem(taskTimeLabel(t), int(t));
    // The enumerator's number is used as the item index, so kTaskTimes has to list its values in
    // numeric order from 0. The same holds for kTaskRepeats below, where setRepeat also turns an
    // index back into a TaskRepeat.
    m_time->setCurrentIndex(int(m_existing ? m_existing->time : TaskTime::day));

    addField(officeCaptionedCombo(QStringLiteral("Ne sıklıkla"), QStringLiteral("is-tekrar"), &m_repeat, this));
    for (const TaskRepeat r : kTaskRepeats)
        m_repeat->addItem(taskRepeatLabelOf(r), int(r));
    m_repeat->setCurrentIndex(int(m_repeatValue));
    // activated fires for the user's choices and not for setCurrentIndex, so the call inside
    // setRepeat doesn't come back here.
    connect(m_repeat, &QComboBox::activated, this, [this](int index) { setRepeat(TaskRepeat(index)); });

    m_weekdayBox = officeCaptionedCombo(QStringLiteral("Hangi gün"), QStringLiteral("is-haftagun"), &m_weekday, this);
    // The item data holds the day number, one above the index: day 3 sits at index 2. Saving reads
    // the data, not the index.
    for (int d = 1; d <= 7; ++d)
        m_weekday->addItem(taskWeekdayName(d), d);
    addField(m_weekdayBox);

    m_monthDayBox = officeCaptionedCombo(QStringLiteral("Ayın kaçında"), QStringLiteral("is-aygunu"), &m_monthDay,
                                         this);
    for (int d = 1; d <= 31; ++d)
        m_monthDay->addItem(QString::number(d), d);
    auto* monthHelp = textLabel(QStringLiteral("Ay o kadar çekmiyorsa ayın son günü kullanılır."), 12, m_monthDayBox,
                                QStringLiteral("muted"));
    // Added to the drop-down's own box, so the hint is shown and hidden together with it.
    m_monthDayBox->layout()->addWidget(monthHelp);
    addField(m_monthDayBox);
    // A stored value outside the entries stays as one more entry, so saving keeps it.
    for (auto [box, value] : {std::pair{m_weekday, start.weekday}, std::pair{m_monthDay, start.monthDay}}) {
        // A month day of 15 is found at index 14. A stored 0 has no entry, so findData gives -1,
        // "0" is appended at index 31 and the next line selects it.
        if (box->findData(value) < 0)
            box->addItem(QString::number(value), value);
        box->setCurrentIndex(box->findData(value));
    }

    m_date = new DateField(QStringLiteral("Tarih"), m_onDate ? std::optional<QDate>(m_onDate->date()) : std::nullopt,
                           this);
    m_date->setObjectName(QStringLiteral("is-tarih"));
    connect(m_date, &DateField::changed, this, [this](const QDate& day) { m_onDate = office::dayStart(day); });
    addField(m_date);

    if (m_existing) {
        addField(officeSwitchRow(QStringLiteral("Listede çıksın"),
                                 QStringLiteral("Kapatılan iş silinmez, yalnız günlük listede görünmez"),
                                 QStringLiteral("is-acik"), &m_active, this));
        m_active->setChecked(m_existing->active);
    }
    saveButton()->setProperty("key", QStringLiteral("is-kaydet"));
    // Needs the two boxes and the date field to exist, so it runs after they are built.
    showRepeatFields();
    setOnSave([this] { return saveTask(); });
}

// After a user's choice the drop-down already shows the value; a direct call moves it here.
void PharmacyTaskFormScreen::setRepeat(TaskRepeat repeat)
{
    m_repeatValue = repeat;
    if (m_repeat->currentIndex() != int(repeat))
        m_repeat->setCurrentIndex(int(repeat));
    showRepeatFields();
}

// Any other recurrence, such as workdays, hides all three. Hiding leaves their values alone, and
// saveTask stores them too.
void PharmacyTaskFormScreen::showRepeatFields()
{
    m_weekdayBox->setVisible(m_repeatValue == TaskRepeat::weekly);
    m_monthDayBox->setVisible(m_repeatValue == TaskRepeat::monthly);
    m_date->setVisible(m_repeatValue == TaskRepeat::once);
}

QCoro::Task<> PharmacyTaskFormScreen::saveTask()
{
    const PharmacyTaskRepository repository;
    const TaskTime time = TaskTime(m_time->currentData().toInt());
    const int weekday = m_weekday->currentData().toInt();
    const int monthDay = m_monthDay->currentData().toInt();
    if (!m_existing) {
        NewPharmacyTask input;
        input.title = m_title->text();
        input.note = m_note->toPlainText();
        input.repeat = m_repeatValue;
        input.time = time;
        input.weekday = weekday;
        input.monthDay = monthDay;
        input.onDate = m_onDate;
        m_existing = repository.add(input); // a retry after a later failure edits it
    } else {
        // Changes go into a copy, and m_existing takes it over after save returns. If save throws,
        // m_existing still holds the earlier state.
        PharmacyTask task = *m_existing;
        task.title = m_title->text().trimmed();
        task.note = m_note->toPlainText().trimmed();
        task.repeat = m_repeatValue;
        task.time = time;
        task.weekday = weekday;
        task.monthDay = monthDay;
        task.onDate = m_onDate;
        // A task added by this same form has m_existing but no switch, so a retry keeps its stored
        // active value.
        task.active = m_active ? m_active->isChecked() : task.active;
        repository.save(task);
        m_existing = task;
    }
    co_return;
}

QCoro::Task<> PharmacyTaskFormScreen::deleteTask()
{
    // There is nothing to delete before the first add, and a running save must not have its record
    // removed under it.
    if (!m_existing || isSaving())
        co_return;
    // The form can be destroyed while the dialog is awaited; the pointer then turns null and the
    // coroutine stops without touching members. The texts are locals, so they live in the
    // coroutine's frame for as long as the dialog needs them.
    QPointer<PharmacyTaskFormScreen> self(this);
    const QString title = m_existing->title;
    const QString confirmTitle = QStringLiteral("Silinsin mi?");
    const std::optional<QString> extra = QStringLiteral(
        "Geçmiş işaretleri de silinir. Yalnız bir süre kullanmayacaksanız silmek yerine kapatabilirsiniz.");
    const bool confirmed = co_await showDeleteConfirm(this, title, confirmTitle, extra);
    if (!confirmed || !self)
        co_return;
    const QString id = self->m_existing->id;
    const bool removed = guardedWriteSync(
        self, [&] { PharmacyTaskRepository().remove(id); }, QStringLiteral("Silinemedi"));
    // The page closes after a successful removal; otherwise the form stays open with its task. The
    // true is the result that makes the task list reload.
    if (removed)
        AppShell::popPageOf(self, true);
}

} // namespace rudo
