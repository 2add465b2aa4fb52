#pragma once
// The small heading of a list section ("İÇERİKLER", "FAVORİLER"): the title in
// Turkish upper case, bold, in the primary colour, with slightly spaced letters.
#include <QFont>
#include <QLabel>
#include <QString>

namespace rudo {

class SectionHeader : public QLabel {
    Q_OBJECT
public:
    explicit SectionHeader(const QString& title, QWidget* parent = nullptr);

    const QString& title() const { return m_title; }

    // What the heading shows for a title, and its font at the current text
    // scale; list delegates draw headings with the same two.
    static QString displayText(const QString& title);
    static QFont headerFont();

protected:
    bool event(QEvent* event) override;

private:
    void restyle();

    QString m_title;
    QString m_color;
};

} // namespace rudo
