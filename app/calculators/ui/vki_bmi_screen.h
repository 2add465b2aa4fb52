#pragma once
// The adult body-mass index: age, height and weight give the BMI, its WHO adult
// category, the healthy weight range for the height and the kilograms to lose
// or gain; under 18 it points to the paediatric growth tool instead of
// classifying. Nothing is stored.
#include "calculators/adult_bmi.h"

#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace rudo {

class CalcNumberField;

class VkiBmiScreen : public QWidget {
    Q_OBJECT
public:
    explicit VkiBmiScreen(QWidget* parent = nullptr);

    static QString title();
    // The category's label, band colour and text colour.
    static QString categoryLabel(AdultBmiCategory category);
    static QColor bandColour(AdultBmiCategory category);
    static QColor bandTextColour(AdultBmiCategory category);

    // Checks the fields and shows the error or the result, as "Hesapla" does.
    void calculate();

    const std::optional<QString>& error() const { return m_error; }
    const std::optional<AdultBmiResult>& result() const { return m_result; }
    bool underEighteen() const { return m_underEighteen; }

protected:
    void changeEvent(QEvent* event) override;

private:
    std::optional<QString> check();
    void render();

    CalcNumberField* m_age;
    CalcNumberField* m_height;
    CalcNumberField* m_weight;
    QVBoxLayout* m_output;
    std::optional<QString> m_error;
    std::optional<AdultBmiResult> m_result;
    double m_resultHeight = 0;
    double m_resultWeight = 0;
    bool m_underEighteen = false;
    QString m_appearance;
};

} // namespace rudo
