#pragma once
// The life-day banner of the home screen: how many days the logged-in member
// has lived and practised since graduation, in years, months and days, with
// the birthday and graduation-anniversary greetings.
#include <QDate>
#include <QFrame>
#include <QTimer>

#include <optional>

class QVBoxLayout;

namespace rudo {

// The banner for two dates, computed against today (TrClock) when built. With
// neither span (no date, or dates after today) it is hidden and takes no space.
class LifeDayBanner : public QFrame {
    Q_OBJECT
public:
    LifeDayBanner(std::optional<QDate> birth, std::optional<QDate> graduation, QWidget* parent = nullptr);

    bool isEmpty() const { return m_empty; }
    // The shown texts as plain text; empty when not shown.
    QString lifeSentence() const { return m_life; }
    QString careerSentence() const { return m_career; }
    QString birthdayGreeting() const { return m_birthday; }
    QString graduationGreeting() const { return m_graduation; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_empty = true;
    QString m_life;
    QString m_career;
    QString m_birthday;
    QString m_graduation;
};

// The home screen's banner: the logged-in member's profile dates, while the
// appearance switch "Ana sayfada yaşam günü bandı" is on. It follows the switch
// and the logged-in user, and rebuilds itself at the next local midnight so a
// window left open keeps the count current. Takes no space when it has nothing
// to show.
class HomeLifeDayBanner : public QWidget {
    Q_OBJECT
public:
    explicit HomeLifeDayBanner(QWidget* parent = nullptr);

    // The banner shown now, or nullptr.
    LifeDayBanner* banner() const { return m_banner; }
    // Reads the switch, the user and the profile again.
    void rebuild();
    // Milliseconds until the rebuild at the next local midnight (by TrClock).
    int msUntilRebuild() const { return m_midnight.remainingTime(); }

protected:
    void changeEvent(QEvent* event) override;

private:
    void armMidnight();

    QVBoxLayout* m_column;
    LifeDayBanner* m_banner = nullptr;
    QTimer m_midnight;
};

// A stored "yyyy-MM-dd" profile date; nothing when it does not parse.
std::optional<QDate> profileDate(const QString& text);

} // namespace rudo
