#pragma once
// Small pieces of the events, duty-pharmacy and notice views: tappable cards,
// the choice chips (widgets/choice_chip.h), small label chips, coloured notice
// boxes, the container colours the theme lacks, and a column that adds its
// cards in batches as it scrolls.
#include "widgets/choice_chip.h"
#include "widgets/tappable_frame.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QLabel;
class QLayout;
class QScrollArea;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace rudo::agenda_ui {

// Material container colours of the seed that the theme does not carry.
QColor secondaryContainer();
QColor onSecondaryContainer();
QColor tertiaryContainer();
QColor onTertiaryContainer();

// A tappable frame (styled by setBackground) that reports its taps as `tapped`.
class TapCard : public TappableFrame {
    Q_OBJECT
public:
    explicit TapCard(QWidget* parent = nullptr);
    void setBackground(const QColor& background, const QColor& border);

signals:
    void tapped();
};

// A rounded frame in the colours given (no border when `border` is invalid).
void styleBox(QFrame* frame, const QColor& background, const QColor& border = {}, int radius = 12);

// A small read-only chip.
QLabel* smallChip(const QString& text, const QColor& background, const QColor& foreground, QWidget* parent);

// An icon and a wrapping plain text on a rounded box of those colours.
QFrame* noticeBox(const QString& icon, const QString& text, const QColor& background, const QColor& foreground,
                  QWidget* parent, bool bold = false);

// A small indeterminate progress circle (an arc turning while shown).
class ProgressCircle : public QWidget {
    Q_OBJECT
public:
    explicit ProgressCircle(int size, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer* m_timer;
    int m_angle = 0;
};

// A word-wrapped plain-text label cut after `lines` lines with an ellipsis.
class ClampedLabel : public QLabel {
    Q_OBJECT
public:
    ClampedLabel(int lines, QWidget* parent = nullptr);
    void setFullText(const QString& text);
    const QString& fullText() const { return m_full; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void clamp();
    int m_lines;
    QString m_full;
};

// Removes and deletes every item of the layout.
void clearLayout(QLayout* layout);

// Adds the widgets of a long list into a column of a scroll area in batches:
// the first batch at once, the next whenever the view comes near the end, so a
// rebuild costs the same for 10 rows as for 600.
class BatchedColumn : public QObject {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(QWidget* parent)>;
    static constexpr int kBatch = 40;

    BatchedColumn(QScrollArea* area, QVBoxLayout* column, QObject* parent = nullptr);
    // Empties the column and starts over with these builders.
    void reset(std::vector<Builder> builders);
    // Adds the next batch; false when all were added.
    bool addMore();
    bool complete() const { return m_next >= m_builders.size(); }

private:
    void onScrolled();

    QPointer<QScrollArea> m_area;
    QVBoxLayout* m_column;
    std::vector<Builder> m_builders;
    size_t m_next = 0;
};

} // namespace rudo::agenda_ui
