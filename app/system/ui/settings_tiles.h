#pragma once
// The rows of the settings screens: section headings, list tiles with an icon,
// a title, a subtitle and an optional trailing view, switch tiles, and the tile
// that reports the encryption of the personal boxes.
#include "system/personal_boxes.h"
#include "widgets/settings_section_header.h"
#include "widgets/toggle_switch.h"

#include <QAbstractButton>
#include <QColor>
#include <QFrame>
#include <QLabel>

#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace rudo {

class PressState;

// A list tile: leading icon, title, optional subtitle, optional trailing view.
// Tappable tiles highlight on hover and emit tapped() on a click or on
// Space/Enter.
class SettingsTile : public QFrame {
    Q_OBJECT
public:
    SettingsTile(const QString& icon, const QString& title, const QString& subtitle = {}, QWidget* parent = nullptr);

    void setTappable(bool tappable);
    bool isTappable() const { return m_tappable; }
    // The icon's colour; without one the theme's muted text colour, followed
    // when the theme changes.
    void setIconColor(const QColor& color);
    void setIcon(const QString& icon);
    void setSubtitle(const QString& subtitle);
    // Shown at the end of the row; the tile takes ownership.
    void setTrailing(QWidget* trailing);

    QString iconName() const { return m_iconName; }
    std::optional<QColor> iconColor() const { return m_iconColor; }
    QString title() const;
    QString subtitle() const;
    QWidget* trailing() const { return m_trailing; }

signals:
    void tapped();

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void refreshIcon();

    QString m_iconName;
    std::optional<QColor> m_iconColor;
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_subtitle;
    QHBoxLayout* m_row;
    QWidget* m_trailing = nullptr;
    bool m_tappable = false;
    PressState* m_press = nullptr;
    bool m_hovered = false;
};

// A tile with a switch at its end; tapping anywhere on the tile flips it.
// clicked(bool) of the switch reports the user's changes only.
class SwitchTile : public SettingsTile {
    Q_OBJECT
public:
    SwitchTile(const QString& icon, const QString& title, const QString& subtitle, bool on, QWidget* parent = nullptr);
    ToggleSwitch* toggle() const { return m_switch; }

private:
    ToggleSwitch* m_switch;
};

// "Kişisel veri şifrelemesi": how the personal boxes were opened in this
// process (PersonalBoxes::last()), or in the given report: whether they are
// stored encrypted, and for the boxes that did not open, why (a damaged file
// by its section, a missing key by the count of the encrypted boxes waiting
// for it; no key at hand is told as the window's notice tells it: a keychain
// that could not be reached, or one that answered without the key). Green
// only while every box opened under the key. An information row,
// not an entry: it opens nothing, so it is drawn as a status panel tinted in
// its status colour, never tappable (no hover or pressed look, no focus, the
// arrow cursor).
class EncryptionStatusTile : public SettingsTile {
    Q_OBJECT
public:
    struct Status {
        bool closedLock = false; // the key is in use for every box that opened
        QString subtitle;
    };
    static Status describe(const PersonalBoxesReport& report);

    explicit EncryptionStatusTile(QWidget* parent = nullptr);
    explicit EncryptionStatusTile(const PersonalBoxesReport& report, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A scrolling list filling the parent (appended to its layout): a column of at
// most maxWidth, centred horizontally and starting at the top. Yields the
// column's layout.
QVBoxLayout* settingsListColumn(QWidget* parent, int maxWidth);

// A thin horizontal line in the theme's divider colour.
QFrame* settingsDivider(QWidget* parent = nullptr);

} // namespace rudo
