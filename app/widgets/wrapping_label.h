#pragma once
// A word-wrapped label that measures its height for a width once. QLabel lays
// its text out anew at every such question, and a layout asks many times, for
// the same few widths, while a screen is first laid out.
#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QString>

#include <array>

namespace rudo {

// The class stays QLabel to the meta-object system and the style sheets.
class WrappingLabel : public QLabel {
public:
    explicit WrappingLabel(QWidget* parent = nullptr);
    WrappingLabel(const QString& text, QWidget* parent = nullptr);

    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    // What the measured heights depend on besides the width.
    struct Key {
        QString text;
        QFont font;
        QMargins contents;
        int margin = 0;
        int indent = 0;
        Qt::Alignment alignment;
        Qt::TextFormat format = Qt::AutoText;
        bool wordWrap = false;
        bool operator==(const Key&) const = default;
    };
    Key currentKey() const;

    struct Entry {
        int width = -1;
        int height = 0;
    };
    mutable Key m_key;
    mutable std::array<Entry, 8> m_heights;
    mutable std::size_t m_next = 0;
};

} // namespace rudo
