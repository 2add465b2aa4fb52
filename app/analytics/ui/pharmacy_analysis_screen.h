#pragma once
// "Eczane Analizi": the one entry to the pharmacy analytics. Loads the stored
// data of one sales period, analyses it with the warning thresholds and shows
// the stale-data card, the period picker, the key figures, "Dikkat
// isteyenler", the topics (each opens its tables), what is missing, the
// thresholds dialog, the import and the printed management report.
#include "analytics/analysis_table.h"
#include "analytics/pharmacy_profit.h"
#include "pharmacy_import/pharmacy_data.h"
#include "pharmacy_import/pharmacy_settings.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QToolButton;
class QVBoxLayout;

namespace rudo {

class PharmacyAnalysis;
class PharmacyTrends;

// One key figure: label, value and a note that may be empty.
struct AnalysisFigure {
    QString label;
    QString value;
    QString note;
};

// One topic tile: its tables are built when it is tapped.
struct AnalysisTopic {
    QString title;
    QString subtitle;
    QString icon;
    std::function<std::vector<AnalysisTab>()> tabs;
};

// The key figures as equal cards in rows: three per row from 720 px of width,
// two from 420, else one; gaps of 8.
class AnalysisFigureGrid : public QWidget {
    Q_OBJECT
public:
    explicit AnalysisFigureGrid(const std::vector<AnalysisFigure>& figures, QWidget* parent = nullptr);
    static int perRow(int width);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place(int width);
    std::vector<QWidget*> m_cards;
};

class PharmacyAnalysisScreen : public QWidget {
    Q_OBJECT
public:
    explicit PharmacyAnalysisScreen(QWidget* parent = nullptr);
    ~PharmacyAnalysisScreen() override;

    static QString title() { return QStringLiteral("Eczane Analizi"); }

    // Reads the thresholds, the periods and the selected period's data, builds
    // a new analysis (on a worker above 50,000 rows) and redraws.
    QCoro::Task<> load();
    // The import screen, then a reload while this screen is still shown.
    QCoro::Task<> openImport();
    // The management report through the print dialog.
    QCoro::Task<> printReport();
    // "Uyarı eşikleri": saves on "Kaydet", then reloads.
    QCoro::Task<> editSettings();
    // As choosing the period at index in the drop-down.
    void choosePeriod(int index);
    // The net profit of the analysis with the expenses and the SGK receivable.
    NetProfit profit() const;

    // Null until the first load finished.
    const PharmacyAnalysis* analysis() const { return m_analysis.get(); }
    const std::vector<DateSpan>& periods() const { return m_periods; }
    const std::optional<DateSpan>& selectedPeriod() const { return m_selected; }
    const PharmacySettings& settings() const { return m_settings; }
    // The topics of the current drawing, in order.
    const std::vector<AnalysisTopic>& topics() const { return m_topics; }
    QToolButton* reportAction() const { return m_pdf; }
    QToolButton* settingsAction() const { return m_tune; }
    QToolButton* importAction() const { return m_upload; }

    // The parts of the page as texts.
    static QString periodLabel(const DateSpan& period);
    static std::vector<AnalysisFigure> summary(const PharmacyAnalysis& analysis);
    static QString missingLine(const PharmacyAnalysis& analysis);
    static std::vector<AnalysisTopic> topicsOf(std::shared_ptr<const PharmacyAnalysis> analysis,
                                               std::shared_ptr<const PharmacyTrends> trends,
                                               std::function<NetProfit()> profit, const QDateTime& now);
    // The thresholds dialog's texts by key, and the thresholds its texts give.
    static QMap<QString, QString> thresholdTexts(const PharmacySettings& settings);
    static PharmacySettings thresholdsFromTexts(const QMap<QString, QString>& texts);

    // The finance expenses (all of them, when be_expenses is open) and the
    // open SGK receivable (when the three SGK boxes are open and an invoice is
    // stored); never throw.
    static std::vector<ExpenseEntry> expenseEntries();
    static std::optional<double> sgkReceivable();

signals:
    // The page was drawn afresh.
    void redrawn();

private:
    void redraw();
    QWidget* emptyPage();
    QWidget* body();
    QWidget* periodRow();
    QWidget* findingsCard(const QStringList& findings);
    QWidget* topicTile(const AnalysisTopic& topic);
    void openTopic(const AnalysisTopic& topic);
    void reportFailure(const QString& prefix, const QString& error);

    std::vector<DateSpan> m_periods;
    std::optional<DateSpan> m_selected;
    std::shared_ptr<const PharmacyAnalysis> m_analysis;
    PharmacySettings m_settings;
    std::vector<AnalysisTopic> m_topics;
    int m_generation = 0;

    QToolButton* m_pdf;
    QToolButton* m_tune;
    QToolButton* m_upload;
    QVBoxLayout* m_contentLayout;
    QWidget* m_content = nullptr;
};

} // namespace rudo
