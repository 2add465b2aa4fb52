#pragma once
// Records activity on one patient page: every pointer press, tablet or touch
// begin, wheel turn and key press whose receiver lies inside the page calls
// PatientSession::touch. It only listens; the page gets every event as before.
// Key presses count, so writing a long visit note is not thrown away by the
// idle lock; an unattended page still locks.
#include <QObject>
#include <QPointer>

class QWidget;

namespace rudo {

class PatientActivity : public QObject {
    Q_OBJECT
public:
    // Watches the page until it goes (the filter is the page's child).
    static PatientActivity* watch(QWidget* page);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit PatientActivity(QWidget* page);
    QPointer<QWidget> m_page;
};

} // namespace rudo
