/*
 * Shows the current reminders as a list, or one centred text in its place, and opens the page that
 * belongs to a clicked one. reload decides between the two states and fills the model; it runs at
 * construction and again when an opened page is left. openRow is a coroutine that waits for that
 * page, so the screen may be gone when it resumes. Relayouts after a size or font change go
 * through the event filter.
 */
#include "personal_hub/ui/reminders_screen.h"

#include "core/background_tasks.h"
#include "personal/notification_service.h"
#include "personal_hub/ui/reminder_list_model.h"
#include "personal_hub/ui/reminder_screen_support.h"
#include "widgets/app_bar.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/screen_layout.h"

#include <QEvent>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace rudo {

RemindersScreen::RemindersScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RemindersScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new AppBar(QStringLiteral("Hatırlatmalar"), this);
    column->addWidget(m_bar);

    m_missing = textLabel(QString(), 13, this, QStringLiteral("muted"));
    m_missing->setObjectName(QStringLiteral("hatirlatma-eksik"));
    m_missing->setWordWrap(true);
    m_missing->setContentsMargins(16, 12, 16, 4);
    m_missing->hide();
    column->addWidget(m_missing);

    m_list = cardListView(this, QStringLiteral("hatirlatma-listesi"));
    m_list->setResizeMode(QListView::Adjust);
    m_list->setMouseTracking(true);
    m_model = new ReminderListModel(this);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new ReminderCardDelegate(m_list));
    m_list->setContentsMargins(8, 8, 8, 8);
    // The cards' heights follow the wrapped texts: lay the rows out again when
    // the width or the text size changes.
    m_list->viewport()->installEventFilter(this);
    m_list->installEventFilter(this);
    column->addWidget(m_list, 1);

    m_notice = textLabel(QString(), 15, this, QStringLiteral("muted"));
    m_notice->setObjectName(QStringLiteral("hatirlatma-bos"));
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setContentsMargins(24, 24, 24, 24);
    column->addWidget(m_notice, 1);

    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        startDetached(openRow(index.row()), QStringLiteral("RemindersScreen.open"));
    });
    connect(m_list, &QListView::activated, this, [this](const QModelIndex& index) {
        startDetached(openRow(index.row()), QStringLiteral("RemindersScreen.open"));
    });

    // Comes after the widgets, the model and the connections are set up, because reload shows,
    // hides and fills them.
    reload();
    startDetached(NotificationService::resync(), QStringLiteral("NotificationService.resync"));
}

// Only watches: the base class returns false, so the event still reaches the list or its viewport.
// The viewport is watched for its width because a scroll bar that appears narrows it without
// resizing the list.
bool RemindersScreen::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((watched == m_list->viewport() && type == QEvent::Resize)
        || (watched == m_list && (type == QEvent::FontChange || type == QEvent::StyleChange))) {
        QPointer<QListView> list(m_list);
        // The filter sees the event before its target has handled it, so the relayout waits for
        // the next pass of the event loop. With the list as context, the timer does not fire once
        // the list is destroyed.
        QTimer::singleShot(0, m_list, [list] {
            if (list)
                list->doItemsLayout();
        });
    }
    return QWidget::eventFilter(watched, event);
}

// isHidden tells whether the label itself was hidden, so the answer is right even before the
// screen is shown; isVisible would be false then.
QString RemindersScreen::notice() const { return m_notice->isHidden() ? QString() : m_notice->text(); }

QString RemindersScreen::missingNote() const { return m_missing->isHidden() ? QString() : m_missing->text(); }

void RemindersScreen::showNotice(const QString& text)
{
    // Emptying the model as well keeps earlier reminders from staying readable through model()
    // while the text stands in for the list.
    m_model->setEntries({});
    m_list->hide();
    m_notice->setText(text);
    m_notice->show();
}

void RemindersScreen::reload()
{
    // Hidden first, so that the early returns below leave no line from an earlier read above the
    // notice.
    m_missing->hide();
    if (!personalRecordsAvailable()) {
        showNotice(personalLoginText());
        return;
    }
    auto loaded = loadReminders(QStringLiteral("RemindersScreen.load"));
    if (const QString* error = std::get_if<QString>(&loaded)) {
        showNotice(*error);
        return;
    }
    auto& entries = std::get<std::vector<ReminderEntry>>(loaded);
    // A locked box's reminders read as none: the list says whose it lacks,
    // and never that all is well.
    const QString missing = missingRemindersText(ReminderService().sourceBoxes());
    if (entries.empty()) {
        showNotice(missing.isEmpty() ? QStringLiteral("Aktif hatırlatma yok. Her şey yolunda!") : missing);
        return;
    }
    m_model->setEntries(std::move(entries));
    m_notice->hide();
    m_missing->setText(missing);
    m_missing->setVisible(!missing.isEmpty());
    m_list->show();
}

QCoro::Task<> RemindersScreen::openRow(int row)
{
    const QModelIndex index = m_model->index(row, 0);
    // An out-of-range row gives an invalid index and ends here, like a heading. While a page is
    // open, m_opening turns further calls away.
    if (m_opening || !index.isValid() || index.data(ReminderListModel::IsHeading).toBool())
        co_return;
    const PageBuilder build = reminderTarget(index.data(ReminderListModel::ReminderId).toString());
    AppShell* shell = AppShell::of(this);
    if (!build || !shell)
        co_return;
    QWidget* page = build();
    // The flag is set only after this last early return; set sooner, it would stay true and block
    // later clicks.
    if (!page)
        co_return;
    // A click also activates the row in some styles: one page per click.
    m_opening = true;
    QPointer<RemindersScreen> self(this);
    co_await shell->push(page);
    // The screen can be destroyed while the page is open, so from here on members are reached
    // through the guarded pointer and not through this.
    if (!self)
        co_return;
    // Cleared before the reload, so the refreshed rows can be opened again.
    self->m_opening = false;
    self->reload();
}

} // namespace rudo
