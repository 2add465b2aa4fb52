#pragma once
// The risk of a pharmacy preparation by the five-factor model method of the
// Council of Europe resolution CM/Res(2016)1: one choice per criterion, the
// product of the factors and the quality system it calls for. Nothing is
// stored.
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

namespace rudo {

class MajistralRiskScreen : public QWidget {
    Q_OBJECT
public:
    explicit MajistralRiskScreen(QWidget* parent = nullptr);
    ~MajistralRiskScreen() override;

    // The name on the calculator hub's card and in the tool search.
    static QString title();
    static QString screenTitle();
    static QStringList sources();

    // The product on show, or none while a criterion lacks a choice.
    std::optional<int> shownProduct() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    struct State;
    void render();

    std::unique_ptr<State> d;
};

} // namespace rudo
