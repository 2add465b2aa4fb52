#pragma once
// "Bölge Eczacı Odaları": every regional chamber of pharmacists with search,
// call, e-mail, web-site and copy actions; the user's own chamber (from the
// province of the member profile) stands on top with its latest news while the
// search field is empty.
#include "central/chambers.h"

#include <QFrame>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace rudo {

class ChamberNewsCard;

// The chamber of the logged-in user's profile province; nothing when nobody is
// logged in, the user has no profile or the province matches no chamber.
std::optional<Chamber> ownChamber();

// One chamber: name, provinces, contact, copy button, address and the action
// chips (phone, e-mail, web site), each only when its field is set.
class ChamberCard : public QFrame {
    Q_OBJECT
public:
    ChamberCard(Chamber chamber, bool highlighted, std::function<void(const QUrl&)> open,
                std::function<void(const Chamber&)> copy, QWidget* parent = nullptr);

    const Chamber& chamber() const { return m_chamber; }
    // "tel:" followed by the phone's digits and "+" only.
    static QUrl phoneAddress(const QString& phone);

private:
    Chamber m_chamber;
};

class ChambersScreen : public QWidget {
    Q_OBJECT
public:
    explicit ChambersScreen(QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    // The chambers listed for the current query, in table order.
    QList<Chamber> shownChambers() const;
    // The own-chamber section's news card, once there was an own chamber.
    ChamberNewsCard* ownNewsCard() const { return m_ownNews; }

    // Hands the address to the desktop; a failure shows "Bağlantı açılamadı.".
    void open(const QUrl& address);
    // Copies the chamber's details, one per line, and says so.
    void copy(const Chamber& chamber);
    // The copied text: name, contact, phone, e-mail, web site and address, the
    // empty ones left out.
    static QString copyText(const Chamber& chamber);

private:
    void redraw();

    QLineEdit* m_search;
    QWidget* m_ownSection;
    QVBoxLayout* m_ownColumn;
    ChamberCard* m_ownCard = nullptr;
    ChamberNewsCard* m_ownNews = nullptr;
    QLabel* m_empty;
    QList<ChamberCard*> m_cards;
};

} // namespace rudo
