#pragma once
// A list view as tall as its rows, for a list inside a scrolling column: it
// never scrolls itself, so the wheel goes on to the column. Its rows are
// painted cards (no frame, selection or background of its own), in a 14 pt
// font of its own so that a new text scale reaches it.
#include <QListView>

namespace rudo {

class FittedListView : public QListView {
    Q_OBJECT
public:
    explicit FittedListView(QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Lays the rows out again after the model or the width changed.
    void refit();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace rudo
