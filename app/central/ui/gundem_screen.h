#pragma once
// "Gündem": the data server's notices on top, below them the agency's
// announcements, the own chamber's news and the pharmacy news as tabs, each
// shown by its feature switch (a logged-in user sees all three). The tab
// contents keep their state while the user switches between them.
#include "accounts/app_feature.h"

#include <QList>
#include <QWidget>

#include <optional>

class QLabel;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace rudo {

class ChamberNewsCard;

enum class GundemTab { duyurular, oda, haberler };

inline constexpr GundemTab kGundemTabs[] = {GundemTab::duyurular, GundemTab::oda, GundemTab::haberler};

// "Duyurular", "Oda haberleri", "Eczacılık haberleri".
QString gundemTabLabel(GundemTab tab);
AppFeature gundemTabFeature(GundemTab tab);
// Every tab for a logged-in user; for a visitor those whose feature the
// device's switch (or its default) allows, in the tabs' order.
QList<GundemTab> visibleGundemTabs(bool loggedIn);

// The chamber tab: the news of the logged-in user's chamber (by the profile's
// province) or why there are none, and the button to the chambers guide. It
// follows the login: another chamber gets a fresh news card.
class GundemChamberTab : public QWidget {
    Q_OBJECT
public:
    explicit GundemChamberTab(QWidget* parent = nullptr);

    ChamberNewsCard* newsCard() const { return m_card; }
    void refresh();

private:
    QVBoxLayout* m_column;
    QLabel* m_noChamber;
    ChamberNewsCard* m_card = nullptr;
};

class GundemScreen : public QWidget {
    Q_OBJECT
public:
    explicit GundemScreen(GundemTab first = GundemTab::duyurular, QWidget* parent = nullptr);

    // The tabs shown, in order (none when every section is closed).
    const QList<GundemTab>& tabs() const { return m_tabs; }
    std::optional<GundemTab> currentTab() const;
    void selectTab(GundemTab tab);
    // The tab bar; nullptr when no tab is shown.
    QTabBar* tabBar() const { return m_bar; }
    // The content of a shown tab, else nullptr.
    QWidget* content(GundemTab tab) const;

private:
    QList<GundemTab> m_tabs;
    QTabBar* m_bar = nullptr;
    QStackedWidget* m_stack = nullptr;
};

} // namespace rudo
