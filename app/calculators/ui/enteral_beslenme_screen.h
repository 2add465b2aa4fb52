#pragma once
// Checking a prescription for a medical nutrition product: the malnutrition
// criterion of the reimbursement rules for a child (WHO z-score below −2 SD)
// or an adult, the product plan per day and per 30 days with packages and the
// 30-day check of the prescribed count, and for adults the ESPEN energy and
// protein estimates, one of which a tap copies into the energy field. Nothing
// is stored.
#include "calculators/enteral_nutrition.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace rudo {

class CalcNumberField;

namespace enteral_detail {
class TileButton;
class CheckRow;
} // namespace enteral_detail

class EnteralBeslenmeScreen : public QWidget {
    Q_OBJECT
public:
    // Which criterion applies.
    enum class Mode { child, adult };

    explicit EnteralBeslenmeScreen(QWidget* parent = nullptr);

    static QString title();
    // The works the calculator cites: the regulation, the WHO standards and
    // the six ESPEN guidelines with their authors.
    static QStringList sources();

    // n(x): rounded to a whole number, halves away from zero.
    static QString n(double x);
    // n(x, 1): one decimal, then trailing zeros and a trailing point dropped (30.0 → 30).
    static QString n1(double x);

    // Checks the fields and shows the error or the results, as "Hesapla" does.
    // A child calculation first waits for the WHO tables.
    QCoro::Task<> calculate();
    // The calendars behind the two date buttons of child mode.
    QCoro::Task<> pickBirthDate();
    QCoro::Task<> pickMeasurementDate();

    Mode mode() const { return m_mode; }
    bool male() const { return m_male; }
    ProductForm productForm() const { return m_form; }
    const std::optional<QDateTime>& birthDate() const { return m_birth; }
    const QDateTime& measurementDate() const { return m_measurement; }
    const std::optional<QString>& error() const { return m_error; }
    const std::optional<ChildCriterion>& childResult() const { return m_child; }
    const std::optional<AdultWeightCriterion>& adultResult() const { return m_adult; }
    const std::optional<EnteralPlan>& plan() const { return m_plan; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void setMode(Mode mode);
    void setMale(bool male);
    void setProductForm(ProductForm form);
    QCoro::Task<> pickDate(bool birth);
    void clearResults();
    void fail(const QString& message);
    // The results and estimates follow the stored state and the fields.
    void redraw();
    void redrawEstimates();
    void redrawOutput();
    bool adultCriterionMet() const;
    QWidget* childCard() const;
    QWidget* adultCard() const;
    QWidget* planCard() const;

    Mode m_mode = Mode::child;
    bool m_male = false;
    bool m_longPeriod = false;
    bool m_comorbidity = false;
    bool m_reducedIntake = false;
    bool m_exempt = false;
    bool m_dietLimit = false;
    ProductForm m_form = ProductForm::liquid;
    std::optional<QDateTime> m_birth;
    QDateTime m_measurement;
    // Counts changes of mode, sex and dates: a calculation that waited for the
    // tables is dropped when its inputs changed meanwhile.
    int m_inputsVersion = 0;

    std::optional<QString> m_error;
    std::optional<ChildCriterion> m_child;
    std::optional<AdultWeightCriterion> m_adult;
    std::optional<EnteralPlan> m_plan;
    std::optional<double> m_needUsed;
    std::optional<double> m_coverageUsed;
    std::optional<EnteralProduct> m_productUsed;

    QList<enteral_detail::TileButton*> m_modeChoice;
    QList<enteral_detail::TileButton*> m_sexChoice;
    QList<enteral_detail::TileButton*> m_periodChoice;
    QList<enteral_detail::TileButton*> m_formChoice;
    enteral_detail::TileButton* m_birthButton;
    enteral_detail::TileButton* m_measurementButton;
    QList<enteral_detail::CheckRow*> m_checks;
    QWidget* m_childDates;
    QWidget* m_adultInputs;
    CalcNumberField* m_age;
    CalcNumberField* m_height;
    CalcNumberField* m_weight;
    CalcNumberField* m_weightLoss;
    CalcNumberField* m_need;
    QLabel* m_needHelp;
    CalcNumberField* m_productEnergy;
    CalcNumberField* m_package;
    CalcNumberField* m_coverage;
    CalcNumberField* m_count;
    QVBoxLayout* m_estimates;
    QVBoxLayout* m_output;
    QLabel* m_espenSources;
    QString m_appearance;
};

} // namespace rudo
