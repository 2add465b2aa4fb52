#pragma once
// The practice calculators that the calculator hub opens
// but that are not built yet: each page shows its title and says so. Each
// keeps the sources its finished screen will list, which the hub reports.
#include <QStringList>
#include <QWidget>

namespace rudo {

// The page of a calculator that is not ready: the title in the app bar and
// the centred "Bu hesaplayıcı henüz hazır değil.".
class PendingCalculatorPage : public QWidget {
    Q_OBJECT
public:
    PendingCalculatorPage(const QString& title, QWidget* parent = nullptr);
    static QString pendingText();
};

class KrediHesaplamaScreen : public PendingCalculatorPage {
    Q_OBJECT
public:
    explicit KrediHesaplamaScreen(QWidget* parent = nullptr);
    static QString title();
    static QStringList sources();
};

} // namespace rudo
