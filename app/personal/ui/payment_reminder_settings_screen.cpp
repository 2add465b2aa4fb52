/*
 * Shows one check box per reminder day and stores the whole selection each time one is toggled.
 * The set m_selected sits between the boxes and the repository: it is loaded at construction,
 * changed by setTicked and then written out. If the write fails, it is loaded again from the
 * repository. showSelection copies the set to the boxes with their signals blocked, so displaying
 * a selection never counts as a user's change.
 */
#include "personal/ui/payment_reminder_settings_screen.h"

#include "personal/payment_settings_repository.h"
#include "widgets/app_bar.h"
#include "widgets/app_theme.h"
#include "widgets/save_error.h"
#include "widgets/screen_layout.h"
#include "widgets/style_helpers.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <functional>

namespace rudo {
namespace {

// 0 gives "Ödeme günü" and 3 gives "3 gün kala".
QString rowLabel(int days)
{
    return days == 0 ? QStringLiteral("Ödeme günü") : QStringLiteral("%1 gün kala").arg(days);
}

// The constructor names the boxes with this key and dayBox finds them by it, so both must keep
// using it.
QString rowKey(int days) { return QStringLiteral("odeme-gunu-%1").arg(days); }

} // namespace

PaymentReminderSettingsScreen::PaymentReminderSettingsScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("paymentReminderSettingsScreen"));
    const QString title = QStringLiteral("Ödeme Hatırlatma Ayarları");
    setWindowTitle(title);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(title, this));

    ColumnStyle style;
    style.margins = QMargins(16, 16, 16, 24);
    style.spacing = 4;
    style.stretch = 1;
    QVBoxLayout* column = scrollColumn(this, 720, style);
    auto* intro = textLabel(QStringLiteral("Kredi kartı son ödeme tarihine ve banka kredisi taksitlerine kaç gün "
                                           "kala hatırlatılmasını istediğinizi seçin. (0 = ödeme günü)"),
                            14, this, QStringLiteral("muted"));
    intro->setObjectName(QStringLiteral("aciklama"));
    column->addWidget(intro);
    column->addSpacing(12);

    // The set removes duplicates and sorts. A stored day that has no row, such as 10, stays in the
    // set unseen and is written back with the next tick.
    for (const std::vector<int> stored = PaymentSettingsRepository().reminderDays(); int d : stored)
        m_selected.insert(d);
    for (const int days : kDays) {
        auto* box = new QCheckBox(rowLabel(days), this);
        box->setObjectName(rowKey(days));
        box->setMinimumHeight(40);
        box->setCursor(Qt::PointingHandCursor);
        TextScale::setFont(box, 15);
        const int indicator = scaled(20);
        box->setStyleSheet(QStringLiteral("QCheckBox { spacing: 12px; }"
                                          "QCheckBox::indicator { width: %1px; height: %1px; }")
                               .arg(indicator));
        connect(box, &QCheckBox::toggled, this, [this, days](bool on) { setTicked(days, on); });
        column->addWidget(box);
    }
    showSelection();
}

// Searches the children by name, so it works only once the constructor has made the boxes.
QCheckBox* PaymentReminderSettingsScreen::dayBox(int days) const { return findChild<QCheckBox*>(rowKey(days)); }

void PaymentReminderSettingsScreen::showSelection()
{
    for (const int days : kDays) {
        QCheckBox* box = dayBox(days);
        // Without the blocker setChecked would emit toggled, and setTicked would write to the
        // repository while the rows are still being updated.
        const QSignalBlocker block(box);
        box->setChecked(m_selected.count(days) > 0);
    }
}

// The set is changed before the write, and the box already shows the new state, so a failure has
// to undo both.
void PaymentReminderSettingsScreen::setTicked(int days, bool ticked)
{
    if (ticked)
        m_selected.insert(days);
    else
        m_selected.erase(days);
    // A std::set iterates upwards, so the reverse iterators give the descending order: {0, 1, 7}
    // is stored as 7, 1, 0.
    const std::vector<int> largestFirst(m_selected.rbegin(), m_selected.rend());
    const bool stored = guardedWriteSync(this, [&] { PaymentSettingsRepository().setReminderDays(largestFirst); });
    if (stored)
        return;
    // The screen shows what the box holds, not a change that was not kept.
    m_selected.clear();
    for (const int d : PaymentSettingsRepository().reminderDays())
        m_selected.insert(d);
    // Puts the box just toggled back too, without starting another write.
    showSelection();
}

} // namespace rudo
