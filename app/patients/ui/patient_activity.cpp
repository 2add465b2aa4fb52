/*
 * Listens to the whole application through a filter on qApp and calls PatientSession::touch for
 * input that reaches the watched page.
 */
#include "patients/ui/patient_activity.h"

#include "patients/patient_session.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace rudo {

PatientActivity::PatientActivity(QWidget* page) : QObject(page), m_page(page) { qApp->installEventFilter(this); }

PatientActivity* PatientActivity::watch(QWidget* page) { return new PatientActivity(page); }

bool PatientActivity::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::Wheel:
    case QEvent::KeyPress: {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Receivers that are not widgets give null and are skipped; m_page turns null by itself
        // once the page is deleted.
        if (widget && m_page && (widget == m_page || m_page->isAncestorOf(widget)))
            PatientSession::touch();
        break;
    }
    default:
        break;
    }
    return false;
}

} // namespace rudo
