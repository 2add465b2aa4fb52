#pragma once
// The Cockcroft-Gault creatinine clearance: sex, age, height, actual weight and
// serum creatinine (mg/dL or µmol/L) give the clearance with the weight the
// ideal-weight rule chooses, the clearance with all three weights, and the
// CKD-EPI 2021 and MDRD eGFR for comparison. Nothing is stored.
#include "calculators/creatinine_clearance.h"

#include <QStringList>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace rudo {

class CalcNumberField;
class LabUnitButton;
class SegmentSelector;

class KreatininKlirensiScreen : public QWidget {
    Q_OBJECT
public:
    explicit KreatininKlirensiScreen(QWidget* parent = nullptr);

    static QString title();
    // The works listed in the sources card.
    static QStringList sources();

    // Checks the fields and shows the error or the result, as "Hesapla" does.
    void calculate();
    void setSex(Sex sex);

    Sex sex() const { return m_sex; }
    bool creatinineSi() const { return m_si; }
    const std::optional<QString>& error() const { return m_error; }
    const std::optional<CrClResult>& result() const { return m_result; }
    const QStringList& warnings() const { return m_warnings; }

protected:
    void changeEvent(QEvent* event) override;

private:
    std::optional<QString> check();
    void setCreatinineSi(bool si);
    void render();

    Sex m_sex = Sex::male;
    bool m_si = false;
    SegmentSelector* m_sexChoice;
    CalcNumberField* m_age;
    CalcNumberField* m_height;
    CalcNumberField* m_weight;
    CalcNumberField* m_creatinine;
    LabUnitButton* m_unit;
    QVBoxLayout* m_output;
    std::optional<QString> m_error;
    std::optional<CrClResult> m_result;
    QStringList m_warnings;
    QString m_appearance;
};

} // namespace rudo
