#pragma once
// One patient's care record: identity, health information, private notes,
// medications, latest measurements and visits; edit, (de)activate, delete,
// add / edit / delete visits, and print or save the care card.
#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

namespace rudo {

struct Patient;
struct PatientVisit;

class PatientDetailScreen : public QWidget {
    Q_OBJECT
public:
    explicit PatientDetailScreen(QString patientId, QWidget* parent = nullptr);

    void rebuild();
    QCoro::Task<> edit();
    QCoro::Task<> toggleActive();
    QCoro::Task<> deletePatient();
    QCoro::Task<> addVisit(std::optional<QString> visitId);
    QCoro::Task<> deleteVisit(QString visitId);
    QCoro::Task<> print(std::optional<QString> visitId);

private:
    void showMenu();
    QString m_id;
    QWidget* m_content = nullptr;
};

} // namespace rudo
