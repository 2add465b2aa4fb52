#pragma once
// A multi-line text field that starts `minLines` high and grows with its text
// up to `maxLines`, scrolling beyond.
#include <QPlainTextEdit>

namespace rudo {

class GrowingTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    GrowingTextEdit(int minLines, int maxLines, QWidget* parent = nullptr);

    int minLines() const { return m_minLines; }
    int maxLines() const { return m_maxLines; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fit();

    int m_minLines;
    int m_maxLines;
};

} // namespace rudo
