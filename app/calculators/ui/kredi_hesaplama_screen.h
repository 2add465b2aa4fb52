#pragma once
// The bank-loan calculator: amount, term and rate (monthly or yearly), the
// plan, KKDF and BSMV, up to six bank fees in lira or percent and the first due
// date give the payment, the totals, the effective and annual cost rates and
// the schedule. The result always describes the last calculated input.
// Nothing is stored.
#include <QCoro/QCoroTask>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

namespace rudo {

class KrediHesaplamaScreen : public QWidget {
    Q_OBJECT
public:
    explicit KrediHesaplamaScreen(QWidget* parent = nullptr);
    ~KrediHesaplamaScreen() override;

    // The name on the calculator hub's card, the tool search and the app bar.
    static QString title();
    static QStringList sources();

    // A typed lira amount: "250.000" and "1.500.000" with thousands points,
    // "250.000,50" with a decimal comma, "1500.5" with a decimal point.
    static std::optional<double> parseAmount(const QString& text);
    // "%" and the fraction in percent with two decimals and a comma: %3,90.
    static QString pct(double fraction);

    void calculate();
    QCoro::Task<> pickFirstDate();

    QString error() const;
    bool hasResult() const;
    QDate firstDueDate() const;

private:
    struct State;
    void fail(const QString& message);
    void render();

    std::unique_ptr<State> d;
};

} // namespace rudo
