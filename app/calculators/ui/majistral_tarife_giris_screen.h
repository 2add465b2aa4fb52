#pragma once
// Where the pharmacist types in the compounding tariff from the current
// official one: its date, the general values and the fees of the preparation
// types they use. Saving or clearing closes the screen with true; the back
// button drops the edits.
#include <QCoro/QCoroTask>
#include <QWidget>

#include <memory>

namespace rudo {

class MajistralTarifeGirisScreen : public QWidget {
    Q_OBJECT
public:
    explicit MajistralTarifeGirisScreen(QWidget* parent = nullptr);
    ~MajistralTarifeGirisScreen() override;

    static QString screenTitle();

    // Reads every field and writes the tariff; yields whether it was written.
    bool save();
    // Asks, then deletes the stored tariff.
    QCoro::Task<> clearAll();

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace rudo
