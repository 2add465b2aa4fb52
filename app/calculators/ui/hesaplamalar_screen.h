#pragma once
// The calculator hub: one card per calculator of the application in a fixed
// order, each marked by whether the calculator cites its sources on its own
// screen; a tap records the opening in the usage statistics and opens the
// calculator. The "Kaynak durumu" sheet sums up the source coverage. Nothing
// is stored; the list is a constant.
#include "calculators/source_coverage.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QToolButton;
class QVBoxLayout;

namespace rudo {

// One calculator of the hub.
struct CalculatorDef {
    QString title;                           // on the card and in the usage record
    QString icon;                            // a Material glyph
    std::function<QWidget*(QWidget*)> build; // the calculator's screen, made without arguments
    QStringList sources;                     // what the calculator's own screen lists
    std::optional<QString> note{};           // why no source is needed, for pure arithmetic

    SourceStatus status() const { return sourceStatusOf(sources, note); }
};

// The coverage summary over a list of calculators: the percentage, the
// sentence, the bar and the groups "Kaynak belirtilmiş", "Kaynak eksik" and
// "Kaynak gerekmez" (an empty group is left out). Its content scrolls.
class SourceCoverageSheet : public QDialog {
    Q_OBJECT
public:
    explicit SourceCoverageSheet(const QList<CalculatorDef>& calculators, QWidget* parent = nullptr);

    // "%100": the percentage rounded to the nearest whole number, halves away from zero.
    static QString percentText(const SourceCoverage& coverage);
    QProgressBar* bar() const { return m_bar; }

private:
    QProgressBar* m_bar;
};

class HesaplamalarScreen : public QWidget {
    Q_OBJECT
public:
    explicit HesaplamalarScreen(QWidget* parent = nullptr);

    static QString title();
    // The fifteen calculators, in display order.
    static const QList<CalculatorDef>& calculators();

    // Records the opening and pushes the calculator at the index on the shell.
    void open(int index);
    // Opens the coverage sheet over the screen (window-modal, not blocking).
    void showCoverage();
    // The sheet while it is open.
    SourceCoverageSheet* coverageSheet() const { return m_sheet; }

protected:
    void changeEvent(QEvent* event) override;

private:
    // The cards and the action's icon in the theme and text scale in force.
    void build();

    QToolButton* m_info;
    QVBoxLayout* m_column;
    QString m_appearance;
    QPointer<SourceCoverageSheet> m_sheet;
};

} // namespace rudo
