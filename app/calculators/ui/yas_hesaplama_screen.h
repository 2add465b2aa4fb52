#pragma once
// The clinical age calculator: a birth date and a measurement date (today at
// opening) give the calendar age in years, months and days, the completed
// months of the growth standards and the total calendar days. It recomputes on
// every date change and has no calculate button. Nothing is stored.
#include "calculators/clinical_age.h"

#include <QDate>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace QCoro {
template <typename T>
class Task;
}

namespace rudo {

class OutlinedIconButton;

class YasHesaplamaScreen : public QWidget {
    Q_OBJECT
public:
    explicit YasHesaplamaScreen(QWidget* parent = nullptr);

    static QString title();
    // The screen cites no work: it is plain calendar arithmetic.
    static QStringList sources();

    // What a pick in the date pickers does.
    void setBirthDate(const QDate& date);
    void setMeasurementDate(const QDate& date);

    const std::optional<QDate>& birthDate() const { return m_birth; }
    QDate measurementDate() const { return m_measurement; }
    // The date error of the current dates, or none.
    std::optional<QString> error() const;
    // The age of the current dates when there is no error.
    std::optional<ClinicalAge> age() const;

    QPushButton* birthButton() const;
    QPushButton* measurementButton() const;
    QPushButton* todayButton() const { return m_today; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<void> pickBirth();
    QCoro::Task<void> pickMeasurement();
    void render();

    std::optional<QDate> m_birth;
    QDate m_measurement;
    OutlinedIconButton* m_birthButton;
    OutlinedIconButton* m_measurementButton;
    QPushButton* m_today;
    QVBoxLayout* m_output;
    QString m_appearance;
};

} // namespace rudo
