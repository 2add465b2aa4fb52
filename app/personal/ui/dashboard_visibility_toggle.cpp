/*
 * Lays out a title, an explanation and a switch in one row and makes the whole row act as the
 * switch. The constructor reads the hidden state of the reminder ids once to set the start
 * position; after that the switch alone holds the value. A left click on the row is passed on as a
 * click of the switch, so both ways of turning it reach changed() through one connection.
 */
#include "personal/ui/dashboard_visibility_toggle.h"

#include "personal/dashboard_visibility_repository.h"
#include "widgets/app_theme.h"
#include "widgets/screen_layout.h"
#include "widgets/toggle_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace rudo {

DashboardVisibilityToggle::DashboardVisibilityToggle(const QStringList& reminderIds, QWidget* parent)
    : QFrame(parent), m_switch(new ToggleSwitch(this))
{
    setObjectName(QStringLiteral("dashboardVisibilityToggle"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    const QString title = QStringLiteral("Ana sayfada hatırlatmalarda göster");
    auto* heading = textLabel(title, 15, this);
    heading->setObjectName(QStringLiteral("baslik"));
    auto* subtitle = textLabel(QStringLiteral("Kapatırsanız bu kayıt ana sayfadaki hatırlatmalar panelinde görünmez."),
                               12, this, QStringLiteral("muted"));
    subtitle->setObjectName(QStringLiteral("aciklama"));
    texts->addWidget(heading);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);

    const DashboardVisibilityRepository repository;
    // One hidden id is enough to start the switch off: with two ids of which the second is hidden,
    // any_of gives true and the switch is unchecked. An empty list gives false and leaves it on.
    const bool anyHidden = std::any_of(reminderIds.begin(), reminderIds.end(),
                                       [&](const QString& id) { return repository.isHidden(id); });
    m_switch->setChecked(!anyHidden);
    m_switch->setAccessibleName(title);
    m_switch->setObjectName(QStringLiteral("pano-anahtari"));
    connect(m_switch, &ToggleSwitch::clicked, this, &DashboardVisibilityToggle::changed);
}

bool DashboardVisibilityToggle::showOnDashboard() const { return m_switch->isChecked(); }

void DashboardVisibilityToggle::setShowOnDashboard(bool show) { m_switch->setChecked(show); }

void DashboardVisibilityToggle::mousePressEvent(QMouseEvent* event)
{
    // Accepted, so that the release over the row comes here.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void DashboardVisibilityToggle::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    // The frame that took the press also gets the release after the pointer was dragged off it, so
    // the rect test lets the user cancel.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_switch->isEnabled())
        m_switch->click();
}

} // namespace rudo
