#pragma once
// The views every calculator screen is built from: number fields that read a
// comma or a point, the "Hesapla" button, the error box, the warning line, the
// result card, the sources card and the unit switch of laboratory values. They
// keep no calculation state: the screen owns the typed texts, reads them with
// parseCalcNumber, and shows its error or result with these views. Colours come
// from the theme in force and follow a change of theme or text scale.
#include "core/lab_units.h"

#include <QColor>
#include <QFrame>
#include <QList>
#include <QPushButton>
#include <QStringList>
#include <QToolButton>

#include <functional>

class QLabel;
class QLineEdit;

namespace rudo {

// The unit switch of a laboratory-value field: labelled with the unit in use,
// its tooltip names the other unit; a press hands the change action the
// negated flag. The screen stores the flag and relabels the button (setSi).
class LabUnitButton : public QToolButton {
    Q_OBJECT
public:
    LabUnitButton(LabAnalyte analyte, bool si, std::function<void(bool si)> onChanged, QWidget* parent = nullptr);

    LabAnalyte analyte() const { return m_analyte; }
    bool si() const { return m_si; }
    void setSi(bool si);
    QSize sizeHint() const override;

private:
    void restyle();

    LabAnalyte m_analyte;
    bool m_si;
    std::function<void(bool)> m_onChanged;
};

// What a number field may be given besides its label and decimal flag.
struct CalcFieldOptions {
    QString hint{};                                  // shown inside the empty field, "örn. 70"
    QString help{};                                  // a line below the field
    LabUnitButton* unitButton = nullptr;             // the trailing suffix; the field takes it
    std::function<void()> onSubmit{};                // Enter in the field runs it
    std::function<void(const QString&)> onChanged{}; // every edit, with the new text
    QString key{};                                   // object name, for tests and focus
};

// A one-line outlined text field with its label above and the help line
// below. It filters nothing: any character can be typed, and the calculation
// decides with parseCalcNumber what is a number. The decimal flag only tells
// the input method which keyboard suits (a desktop has none on screen).
class CalcNumberField : public QWidget {
    Q_OBJECT
public:
    CalcNumberField(const QString& label, bool decimal, CalcFieldOptions options = {}, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_edit; }
    QString text() const;
    void setText(const QString& text);
    QString label() const;
    // Relabels the field (a unit that follows another choice of the screen).
    void setLabel(const QString& label);
    QString hint() const;
    void setHint(const QString& hint);
    LabUnitButton* unitButton() const { return m_unit; }
    // Replaces the suffix (the old one is deleted; nullptr removes it).
    void setUnitButton(LabUnitButton* button);

private:
    void restyle();
    void placeSuffix();

    QLabel* m_label;
    QLineEdit* m_edit;
    QLabel* m_help = nullptr;
    LabUnitButton* m_unit = nullptr;
};

// The filled "Hesapla" button with the calculate icon.
class CalcSubmitButton : public QPushButton {
    Q_OBJECT
public:
    explicit CalcSubmitButton(std::function<void()> onPressed, QWidget* parent = nullptr);

private:
    void restyle();
};

// One validation or calculation error: a full-width box in the error-container
// colour with the error icon at the left and the wrapping message.
class CalcErrorBox : public QFrame {
    Q_OBJECT
public:
    explicit CalcErrorBox(const QString& message, bool emphasised = false, QWidget* parent = nullptr);
    QString message() const;
    QLabel* messageLabel() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    QLabel* m_icon;
    QLabel* m_text;
};

// One warning under a result: the warning icon and the wrapping message, both
// in the theme's error colour.
class CalcWarningLine : public QWidget {
    Q_OBJECT
public:
    explicit CalcWarningLine(const QString& message, QWidget* parent = nullptr);
    QString message() const;

private:
    void restyle();

    QLabel* m_icon;
    QLabel* m_text;
};

// The frame of a result: a flat rounded card with a border of the given width
// in the accent colour (the theme's primary colour when none is given), its
// children stacked left-aligned inside the padding.
class CalcResultCard : public QFrame {
    Q_OBJECT
public:
    explicit CalcResultCard(const QList<QWidget*>& children, const QColor& accent = {}, double borderWidth = 1.5,
                            double padding = 16, QWidget* parent = nullptr);
    void addChild(QWidget* child);
    QColor accent() const;
    double borderWidth() const { return m_borderWidth; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_accent;
    double m_borderWidth;
};

// The "Kaynaklar" card at the foot of a calculator (object name
// "calc-sources"): a heading row, then one selectable row per source.
class CalcSourcesCard : public QFrame {
    Q_OBJECT
public:
    explicit CalcSourcesCard(const QStringList& sources, QWidget* parent = nullptr);
    // The labels holding the source texts, in order.
    QList<QLabel*> sourceLabels() const { return m_rows; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    QLabel* m_icon;
    QLabel* m_heading;
    QList<QLabel*> m_bullets;
    QList<QLabel*> m_rows;
};

} // namespace rudo
