#pragma once
// The guide of the receivables screen: the user's next step, and on request
// the four steps of how SGK receivables work.
#include <QFrame>

class QLabel;
class QToolButton;

namespace rudo {

class SgkGuideCard : public QFrame {
    Q_OBJECT
public:
    SgkGuideCard(int invoiceCount, int paymentCount, int needingMedula, int unbalanced, QWidget* parent = nullptr);

    struct Step {
        QString title;
        QString text;
        QString icon;
    };
    // The first that holds; none when everything is in place.
    static std::optional<Step> nextStep(int invoiceCount, int paymentCount, int needingMedula, int unbalanced);

    QString title() const;
    bool isExpanded() const { return m_expanded; }
    void toggle();
    QToolButton* toggleButton() const { return m_toggle; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* m_title;
    QToolButton* m_toggle;
    QWidget* m_steps;
    QWidget* m_header;
    bool m_expanded = false;
};

} // namespace rudo
