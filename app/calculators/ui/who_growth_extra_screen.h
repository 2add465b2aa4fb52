#pragma once
// Head circumference-for-age, mid-upper arm circumference-for-age (MUAC) and
// weight-for-length/height against the WHO tables: one indicator at a time,
// its z-score, percentile and screening label. The form shows once the WHO
// tables are loaded; Enter in a field does nothing, only "Hesapla" calculates.
// Nothing is stored.
#include "calculators/who_growth_extra.h"

#include <QStringList>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace rudo {

class CalcNumberField;
class SegmentSelector;
class WhoTablesGate;

class WhoGrowthExtraScreen : public QWidget {
    Q_OBJECT
public:
    struct Result {
        QString label;
        std::optional<QString> detail;
        double z = 0;
    };

    explicit WhoGrowthExtraScreen(QWidget* parent = nullptr);

    static QString title();
    static QStringList sources();
    // The labels of a weight-for-length/height z-score, a head circumference
    // z-score and an arm circumference in cm.
    static QString weightForLengthLabel(double z);
    static QString headCircumferenceLabel(double z);
    static QString armCircumferenceLabel(double cm);

    // The choices of the selectors, as a click makes them.
    void chooseIndicator(ExtraGrowthIndicator indicator);
    void chooseSex(WhoSex sex);
    void choosePosition(bool lying);
    void calculate();

    bool tablesLoaded() const;
    WhoTablesGate* gate() const { return m_gate; }
    ExtraGrowthIndicator indicator() const { return m_indicator; }
    const std::optional<QString>& error() const { return m_error; }
    const std::optional<Result>& result() const { return m_result; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildForm(QWidget* page);
    void buildFields();
    std::optional<QString> check();
    void renderResult();

    ExtraGrowthIndicator m_indicator = ExtraGrowthIndicator::headCircumference;
    WhoSex m_sex = WhoSex::girl;
    bool m_lying = true;
    // The texts of the four fields; the fields are rebuilt when their labels change.
    QString m_monthsText;
    QString m_circumferenceText;
    QString m_lengthText;
    QString m_weightText;
    std::optional<QString> m_error;
    std::optional<Result> m_result;
    QString m_appearance;

    WhoTablesGate* m_gate = nullptr;
    SegmentSelector* m_positionSelector = nullptr;
    QVBoxLayout* m_fields = nullptr;
    QVBoxLayout* m_output = nullptr;
};

} // namespace rudo
