/*
 * Shows a card asking the pharmacist to load data while a reminder is due, with one button to put
 * it off and one to start the import. rebuild() is the single place that reads the reminder and
 * sets text and visibility; it runs at construction, on the repository's change signal and after
 * load() finishes. Layout follows width through resizeEvent() and arrange(), and colours follow
 * the theme through changeEvent() and restyle().
 */
#include "pharmacy_import/ui/pharmacy_data_reminder_card.h"

#include "pharmacy_import/pharmacy_data_reminder.h"
#include "pharmacy_import/pharmacy_data_repository.h"
#include "pharmacy_import/ui/pharmacy_data_import_screen.h"
#include "widgets/app_shell.h"
#include "widgets/app_theme.h"
#include "widgets/flow_layout.h"
#include "widgets/material_icons.h"
#include "widgets/save_error.h"
#include "widgets/style_helpers.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace rudo {

// An empty onImport is allowed: load() then pushes the import screen on the surrounding AppShell.
PharmacyDataReminderCard::PharmacyDataReminderCard(std::function<QCoro::Task<>()> onImport, QWidget* parent)
    : QWidget(parent), m_onImport(std::move(onImport))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("pharmacy-data-reminder"));
    m_frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    outer->addWidget(m_frame);

    m_grid = new QGridLayout(m_frame);
    m_grid->setContentsMargins(16, 12, 12, 12);
    m_grid->setHorizontalSpacing(12);
    m_grid->setVerticalSpacing(4);
    m_icon = new QLabel(m_frame);
    m_grid->addWidget(m_icon, 0, 0, Qt::AlignVCenter);
    m_text = new QLabel(m_frame);
    m_text->setObjectName(QStringLiteral("pharmacy-data-reminder-text"));
    // Plain text keeps any markup characters in the message literal.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    TextScale::setFont(m_text, 14, QFont::Bold);
    m_grid->addWidget(m_text, 0, 1);
    m_grid->setColumnStretch(1, 1);

    m_buttons = new QWidget(m_frame);
    auto* buttons = new FlowLayout(m_buttons, 4);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_snooze = new QPushButton(QStringLiteral("Bu ay hatırlatma"), m_buttons);
    m_snooze->setObjectName(QStringLiteral("pharmacy-data-reminder-snooze"));
    m_snooze->setCursor(Qt::PointingHandCursor);
    m_load = new QPushButton(QStringLiteral("Veri yükle"), m_buttons);
    m_load->setObjectName(QStringLiteral("pharmacy-data-reminder-load"));
    m_load->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(m_snooze);
    buttons->addWidget(m_load);
    m_grid->addWidget(m_buttons, 0, 2, Qt::AlignVCenter);

    connect(m_snooze, &QPushButton::clicked, this, &PharmacyDataReminderCard::snooze);
    // The returned task is dropped; the coroutine still runs to its end, which is why load()
    // guards against the card's deletion.
    connect(m_load, &QPushButton::clicked, this, [this] { load(); });
    connect(&PharmacyDataRepository::changes(), &PharmacyDataChanges::changed, this,
            &PharmacyDataReminderCard::rebuild);

    // restyle() fixes the icon's size, which arrange() adds into its width sum.
    restyle();
    rebuild();
}

// The label keeps its last text when no reminder is due, so m_due decides whether that text
// counts.
QString PharmacyDataReminderCard::message() const { return m_due ? m_text->text() : QString(); }

void PharmacyDataReminderCard::rebuild()
{
    const auto due = PharmacyDataReminder::current();
    m_due = due.has_value();
    if (due)
        m_text->setText(due->message());
    setVisible(m_due);
}

void PharmacyDataReminderCard::snooze()
{
    guardedWriteSync(
        this, [] { PharmacyDataReminder::snoozeThisMonth(); }, QStringLiteral("Erteleme kaydedilemedi"));
}

QCoro::Task<> PharmacyDataReminderCard::load()
{
    // The card may be destroyed while the import is awaited, so members are touched afterwards
    // only if this pointer is still set.
    QPointer<PharmacyDataReminderCard> self(this);
    if (m_onImport) {
        auto importing = m_onImport();
        co_await std::move(importing);
    } else if (AppShell* shell = AppShell::of(this)) {
        auto pushing = shell->push(new PharmacyDataImportScreen);
        co_await std::move(pushing);
    }
    if (self)
        rebuild();
}

void PharmacyDataReminderCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(width());
}

void PharmacyDataReminderCard::arrange(int width)
{
    // Side by side while the text keeps a readable width next to the buttons.
    const int needed = 16 + 12 + m_icon->width() + 12 + scaled(280) + 12 + m_buttons->sizeHint().width();
    // With a scale of 1 and buttons 200 wide, needed is 16 + 12 + 24 + 12 + 280 + 12 + 200 = 556:
    // a width of 555 stacks, 556 stays side by side.
    const bool stacked = width < needed;
    // Resizes that don't cross the threshold leave the grid alone.
    if (stacked == m_stacked)
        return;
    m_stacked = stacked;
    // This only frees the grid cell; the buttons remain children of m_frame and go to row 1 under
    // icon and text, or back to column 2.
    m_grid->removeWidget(m_buttons);
    if (stacked)
        m_grid->addWidget(m_buttons, 1, 0, 1, 2, Qt::AlignRight);
    else
        m_grid->addWidget(m_buttons, 0, 2, Qt::AlignVCenter);
}

void PharmacyDataReminderCard::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The style sheet and pixmap hold fixed colours and sizes, so they must be made again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        restyle();
}

void PharmacyDataReminderCard::restyle()
{
    const ColorScheme& s = AppTheme::current().scheme;
    // The object name limits the background and rounding to the frame, while the label and button
    // rules reach its children.
    m_frame->setStyleSheet(
        QStringLiteral("QFrame#pharmacy-data-reminder { background: %1; border-radius: 16px; }"
                       "QLabel { color: %2; }"
                       "QPushButton { background: transparent; color: %3; border: none;"
                       " border-radius: 10px; padding: 8px 12px; font-weight: 600; }"
                       "QPushButton:hover { background: %4; }")
            .arg(rgb(s.primaryContainer), rgb(s.onPrimaryContainer), rgb(s.primary), rgba(s.primary, 0.10)));
    const int px = scaled(24);
    m_icon->setPixmap(MaterialIcons::pixmap(QStringLiteral("update"), px, s.primary, m_icon->devicePixelRatioF()));
    m_icon->setFixedSize(px, px);
}

} // namespace rudo
