#pragma once
// Preparing alcohol of a prescribed strength, in three tabs: dilution of a
// stock alcohol with water, mixing two strengths by the cross rule, and the
// true strength of an alcoholmeter reading taken away from 20 °C. Each tab
// keeps its own fields, error and result. Nothing is stored.
#include <QWidget>

class QTabWidget;

namespace rudo {

class AlkolHesabiScreen : public QWidget {
    Q_OBJECT
public:
    explicit AlkolHesabiScreen(QWidget* parent = nullptr);

    static QString title();
    // The works listed in the sources card of every tab.
    static QStringList sources();

    // Volumes: one decimal, a trailing ".0" dropped (72.9166 → 72.9; 100 → 100).
    static QString mlText(double ml);
    // Strengths and parts: two decimals without trailing zeros or point (96, 94.5, 72.92).
    static QString pctText(double percent);

    // "Dilüsyon", "Çapraz Kural", "Alkolmetre", in this order.
    QTabWidget* tabs() const { return m_tabs; }

private:
    QTabWidget* m_tabs;
};

} // namespace rudo
