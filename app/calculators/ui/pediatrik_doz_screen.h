#pragma once
// The paediatric dose calculator: weight, mg/kg per dose or per day, the
// frequency and the form give the single and daily dose (in mL for a liquid),
// optionally capped by the leaflet's maximum daily dose. Nothing is stored.
#include "calculators/pediatric_dose.h"

#include <QFrame>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QVBoxLayout;

namespace rudo {

class CalcNumberField;
class SegmentSelector;

// The pulsing banner shown above a capped result: dark red to bright red and
// back along an ease-in-out curve, 700 ms each way, with a white border from
// 2 to 4 units wide. The pulse starts when the banner is first shown and is
// stopped and deleted with it.
class CapWarning : public QFrame {
    Q_OBJECT
public:
    explicit CapWarning(double maxDailyMg, QWidget* parent = nullptr);
    ~CapWarning() override;

    QString text() const;
    // The pulse, or none before the banner was first shown.
    QVariantAnimation* animation() const { return m_animation; }
    // 0 at dark red with a 2-unit border, 1 at bright red with 4 units.
    double phase() const { return m_phase; }
    QColor background() const;
    double borderWidth() const { return 2 + 2 * m_phase; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_text;
    QPointer<QVariantAnimation> m_animation;
    double m_phase = 0;
};

class PediatrikDozScreen : public QWidget {
    Q_OBJECT
public:
    explicit PediatrikDozScreen(QWidget* parent = nullptr);

    static QString title();
    // "Günde 3 defa".
    static QString frequencyLabel(int timesPerDay);

    // Checks the fields and shows the error or the result, as "Hesapla" does.
    void calculate();

    const std::optional<QString>& error() const { return m_error; }
    const std::optional<PediatricDoseResult>& result() const { return m_result; }

    SegmentSelector* doseTypeChoice() const { return m_doseType; }
    QComboBox* frequencyChoice() const { return m_frequency; }
    SegmentSelector* formChoice() const { return m_form; }
    QWidget* concentrationRow() const { return m_concentration; }
    QLabel* maxNote() const { return m_maxNote; }

protected:
    void changeEvent(QEvent* event) override;

private:
    std::optional<QString> check();
    void choiceChanged();
    void updateMaxNote();
    void render();

    CalcNumberField* m_weight;
    CalcNumberField* m_dose;
    SegmentSelector* m_doseType;
    QComboBox* m_frequency;
    SegmentSelector* m_form;
    QWidget* m_concentration;
    CalcNumberField* m_concMg;
    CalcNumberField* m_concMl;
    CalcNumberField* m_max;
    QLabel* m_maxNote;
    QVBoxLayout* m_output;
    std::optional<QString> m_error;
    std::optional<PediatricDoseResult> m_result;
    QString m_appearance;
};

} // namespace rudo
