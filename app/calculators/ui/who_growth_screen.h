#pragma once
// Growth for age: a child's sex, age (whole months, or birth and measurement
// dates), measuring position and a length/height, a weight or both give
// weight-for-age, length/height-for-age and BMI-for-age against the WHO
// references, each as a card with z-score, percentile, badge and the reference
// values of that age and sex. The form shows once the WHO tables are loaded.
// Nothing is stored.
#include "calculators/who_growth.h"

#include <QColor>
#include <QDate>
#include <QStringList>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QButtonGroup;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace QCoro {
template <typename T>
class Task;
}

namespace rudo {

class CalcNumberField;
class OutlinedIconButton;
class RadioOption;
class SegmentSelector;
class WhoTablesGate;

// The coloured band of a category: label, colour, icon, optional note below.
struct WhoBadge {
    QString label;
    QColor colour;
    QString icon;
    QString note{};
    bool darkText = false; // near-black text on the yellow bands, else white
};

// The result cards, stacked, or side by side in equal widths when the panel is
// at least 900 pixels wide and holds more than one card; a line below names the
// sex and the age.
class WhoGrowthResultPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowWidth = 900;

    WhoGrowthResultPanel(const QList<QWidget*>& cards, const QString& footnote, QWidget* parent = nullptr);
    bool inRow() const;
    QList<QWidget*> cards() const { return m_cardList; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int width);

    QBoxLayout* m_cards;
    QList<QWidget*> m_cardList;
};

class WhoGrowthScreen : public QWidget {
    Q_OBJECT
public:
    enum class AgeMode { months, birthDate };

    explicit WhoGrowthScreen(QWidget* parent = nullptr);

    static QString title();
    static QStringList sources();

    static WhoBadge weightBadge(WfaCategory category);
    static WhoBadge heightBadge(HeightCategory category);
    static WhoBadge bmiBadge(BmiCategory category, BmiAgeGroup group);
    // "+1.25 SD", "-0.50 SD", "0.00 SD" of a rounded z-score.
    static QString zText(double z);
    // "< 0.1", "> 99.9", else one decimal.
    static QString percentileText(double percentile);
    // Two decimals without trailing zeros or point, and " kg": "16.4 kg", "12 kg".
    static QString weightText(double kg);

    // The choices of the selectors, the position options and the date
    // pickers, as a click or a pick makes them.
    void chooseSex(WhoSex sex);
    void chooseAgeMode(AgeMode mode);
    void choosePosition(MeasureMode mode);
    void setBirthDate(const QDate& date);
    void setMeasurementDate(const QDate& date);
    // Checks the entries and shows the error or the result, as "Hesapla" does.
    void calculate();

    bool tablesLoaded() const;
    WhoTablesGate* gate() const { return m_gate; }
    WhoSex sex() const { return m_sex; }
    AgeMode ageMode() const { return m_mode; }
    const std::optional<QString>& error() const { return m_error; }
    bool hasResult() const { return m_result.has_value(); }
    const QStringList& warnings() const { return m_warnings; }
    // The age in days of the current entries, when known.
    std::optional<double> ageInDays() const;
    // lying below 730.5 days, standing from then; none while the age is unknown.
    std::optional<MeasureMode> defaultPosition() const;
    // The chosen position, else the one that suits the age (standing while unknown).
    MeasureMode effectivePosition() const;
    // +0.7, −0.7 or 0 cm for the effective position at the known age.
    double correction() const;
    // The shown result panel, or nullptr.
    WhoGrowthResultPanel* resultPanel() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Result {
        std::optional<WeightAssessment> weight;
        std::optional<HeightAssessment> height;
        std::optional<GrowthAssessment> both;
        WhoSex sex = WhoSex::girl;
        QString ageText;
    };

    void buildForm(QWidget* page);
    std::optional<QString> check();
    void render();
    void renderResult();
    QCoro::Task<void> pickBirth();
    QCoro::Task<void> pickMeasurement();

    WhoSex m_sex = WhoSex::girl;
    AgeMode m_mode = AgeMode::months;
    std::optional<QDate> m_birth;
    QDate m_measurement;
    std::optional<MeasureMode> m_chosen;
    std::optional<QString> m_error;
    std::optional<Result> m_result;
    QStringList m_warnings;
    QString m_appearance;

    WhoTablesGate* m_gate = nullptr;
    SegmentSelector* m_sexSelector = nullptr;
    SegmentSelector* m_modeSelector = nullptr;
    CalcNumberField* m_months = nullptr;
    QWidget* m_dates = nullptr;
    OutlinedIconButton* m_birthButton = nullptr;
    OutlinedIconButton* m_measurementButton = nullptr;
    QLabel* m_ageLine = nullptr;
    RadioOption* m_lying = nullptr;
    RadioOption* m_standing = nullptr;
    QVBoxLayout* m_correction = nullptr;
    CalcNumberField* m_height = nullptr;
    CalcNumberField* m_weight = nullptr;
    QVBoxLayout* m_output = nullptr;
};

} // namespace rudo
