#pragma once
// One row of the reference lists (menu screen, search results, quick access):
// a round avatar with the icon, the title (a leading code set apart in bold),
// an optional subtitle and extra view below it, an optional trailing view. The
// whole card is tappable; cards alternate between two surface tones.
#include <QColor>
#include <QFrame>
#include <QString>

#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace rudo {

class ElidedLabel;
class PressState;

class ListCard : public QFrame {
    Q_OBJECT
public:
    static constexpr int kAvatarRadius = 18;

    // An empty subtitle is left out. rowPosition: even rows on the surface
    // colour, odd rows and cards without a position on the lower container tone.
    ListCard(const QString& icon, const QColor& color, const QString& title, const QString& subtitle = {},
             std::optional<int> rowPosition = std::nullopt, QWidget* parent = nullptr);

    // Shown under the subtitle; the card takes ownership.
    void setExtra(QWidget* extra);
    // Shown at the end of the row; the card takes ownership.
    void setTrailing(QWidget* trailing);
    // Shown instead of the one-line title (e.g. a label that wraps long
    // titles); the card takes ownership.
    void setTitleView(QWidget* view);

    const QString& title() const { return m_title; }
    // The code shown in bold before the rest of the title, or empty.
    const QString& code() const { return m_code; }
    // The title as shown without the code (the whole title when there is none).
    const QString& titleText() const { return m_titleText; }
    // The subtitle label, or null when the subtitle is empty.
    ElidedLabel* subtitleLabel() const { return m_subtitle; }
    QColor background() const;

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_title;
    QString m_code;
    QString m_titleText;
    std::optional<int> m_rowPosition;
    ElidedLabel* m_subtitle = nullptr;
    QVBoxLayout* m_texts;
    QHBoxLayout* m_row;
    QWidget* m_titleLine;
    QWidget* m_trailing = nullptr;
    PressState* m_press;
    bool m_hovered = false;
};

} // namespace rudo
