#pragma once
// The button at the foot of a calculator that leads to the notes on its topic:
// outlined with a book icon and the text label: "phrase", or, compact, an icon
// button with that text as its tooltip. A press opens the related-notes page
// for the phrase on top of the current page.
#include <QWidget>

class QAbstractButton;

namespace rudo {

class RelatedNotesButton : public QWidget {
    Q_OBJECT
public:
    RelatedNotesButton(const QString& query, const QString& label, bool compact = false, QWidget* parent = nullptr);

    const QString& query() const { return m_query; }
    // label + ": " + the phrase in straight double quotation marks.
    QString text() const;
    QAbstractButton* button() const { return m_button; }

    // The related-notes page for the phrase, titled "İlgili notlar".
    static QWidget* createPage(const QString& query);

protected:
    bool event(QEvent* event) override;

private:
    void open();
    void restyle();

    QString m_query;
    QString m_label;
    bool m_compact;
    QAbstractButton* m_button;
    QString m_appearance; // the theme and text scale the look was made for
};

} // namespace rudo
