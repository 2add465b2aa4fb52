#pragma once
// The marks of sample data in the marketplace: the banner that heads its
// screens while only sample providers are registered, and the small "ÖRNEK"
// tag on every sample product and offer. Both take the tertiary container
// colours of the theme in force and follow a change of theme.
#include <QFrame>
#include <QLabel>

namespace rudo {

// Object name "market-sample-banner".
class MarketSampleBanner : public QFrame {
    Q_OBJECT
public:
    explicit MarketSampleBanner(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void restyle();

    QString m_colour;
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_text;
};

class MarketSampleTag : public QLabel {
    Q_OBJECT
public:
    explicit MarketSampleTag(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void restyle();

    QString m_colour;
};

} // namespace rudo
