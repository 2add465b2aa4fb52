#pragma once
// The provisional pharmacist placement score: one row per district served
// (district, years, coefficient, after the doctorate, before the transfer),
// the professional years and the transfer switch; the breakdown and how many
// places of two past periods the score would have reached. A district picker
// suggests a district's SEGE-2022 tier as its coefficient. Nothing is stored.
#include <QCoro/QCoroTask>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

namespace rudo {

class EysPuanScreen : public QWidget {
    Q_OBJECT
public:
    explicit EysPuanScreen(QWidget* parent = nullptr);
    ~EysPuanScreen() override;

    // The name on the calculator hub's card and in the tool search.
    static QString title();
    static QString screenTitle();
    static QStringList sources();

    // Two decimals with a comma, the decimals dropped when they are ",00".
    static QString fmt(double value);

    void addRow();
    void removeRow(int index);
    // Checks the input and shows the first problem or the result.
    void calculate();
    // Opens the district picker for the row; a pick fills the row.
    QCoro::Task<> pickDistrict(int index);

    int rowCount() const;
    QString error() const;
    std::optional<double> shownScore() const;

private:
    struct State;
    void fail(const QString& message);
    void clearResult();
    void relabelRows();
    void updateFormula();
    void render();

    std::unique_ptr<State> d;
};

} // namespace rudo
