#pragma once
// The star of menu screens, tree views and note viewers: filled amber when the
// reference is a favourite, outlined when not; pressing it adds or removes the
// favourite and confirms with a short notice. The state is read once, when the
// button is made.
#include <QString>
#include <QToolButton>

namespace rudo {

class FavoriteButton : public QToolButton {
    Q_OBJECT
public:
    static constexpr int kNoticeMs = 2000;

    // ref: "m:" or "i:" plus an id.
    explicit FavoriteButton(const QString& ref, QWidget* parent = nullptr);

    const QString& ref() const { return m_ref; }
    bool isFavorite() const { return m_fav; }

private:
    void toggle();
    void showState();

    QString m_ref;
    bool m_fav = false;
};

} // namespace rudo
