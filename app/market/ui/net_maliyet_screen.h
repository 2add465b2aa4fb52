#pragma once
// "Net Maliyet Hesaplayıcı": two to four purchase conditions of one product
// (unit price, free goods "a+b", discount, payment term) and an optional
// monthly financing rate, each reduced to one net cost per box received; the
// cheapest is marked and the others say how much dearer they are. The result
// always describes the last successful calculation. Nothing is stored.
#include <QStringList>
#include <QWidget>

#include <memory>

namespace rudo {

class NetMaliyetScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinRows = 2;
    static constexpr int kMaxRows = 4;

    explicit NetMaliyetScreen(QWidget* parent = nullptr);
    ~NetMaliyetScreen() override;

    static QString title();
    static QStringList sources();

    // Reads the form and shows the error or the result cards, as "Hesapla" does.
    void calculate();
    // "Koşul ekle" and a row's close button.
    void addRow();
    void removeRow(int index);

    // What is on show, for tests.
    int rowCount() const;
    QString error() const;
    bool hasResult() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    struct State;
    void renumber();
    void clearResult();
    void render();

    std::unique_ptr<State> d;
};

} // namespace rudo
