#pragma once
// The sale price of one compounded preparation from the user's own tariff:
// the preparation type and quantity, the raw materials at the user's purchase
// prices, the ready-made medicine, the packaging, the sterile and night-duty
// switches, and the itemised result. Nothing is stored; the tariff entry is
// opened from here.
#include <QCoro/QCoroTask>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace rudo {

class MajistralHesapScreen : public QWidget {
    Q_OBJECT
public:
    explicit MajistralHesapScreen(QWidget* parent = nullptr);
    ~MajistralHesapScreen() override;

    // The name on the calculator hub's card and in the tool search.
    static QString title();
    // The app-bar title.
    static QString screenTitle();
    static QStringList sources();

    // Reads the form and shows the error or the breakdown, as "Hesapla" does.
    void calculate();
    // Pushes the tariff entry; after a save or a clearing reads the tariff again.
    QCoro::Task<> openTariffEntry();

    // What is on show, for tests.
    QString error() const;
    bool hasResult() const;
    // How often the tariff was read (once on opening, again after each change).
    int tariffReads() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct State;
    void buildForm();
    void applyTariff();
    void addRow();
    void removeRow(QWidget* row);
    void typeChosen();
    void clearResult();
    void render();
    void placeNotesButton();

    std::unique_ptr<State> d;
};

} // namespace rudo
