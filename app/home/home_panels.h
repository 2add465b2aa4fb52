#pragma once
// The views of the home screen's lower column and its footer: the statistics
// block (notices, life-day banner, the counts of titles and data, duty and
// chamber panels), the reminders panel, the release-notes panel and the
// version footer with its dialog. None stores anything; each reads its data
// when it is built.
#include <QWidget>

class QLabel;

namespace rudo {

// The number of menu nodes and of content items plus code-list entries.
struct HomeCounts {
    int titles = 0;
    int data = 0;
};
HomeCounts readHomeCounts();

class HomeStatsPanel : public QWidget {
    Q_OBJECT
public:
    explicit HomeStatsPanel(QWidget* parent = nullptr);

    const HomeCounts& counts() const { return m_counts; }

private:
    HomeCounts m_counts;
};

// Shown only while the personal feature is available and a reminder is meant
// for the home screen.
class RemindersInfoPanel : public QWidget {
    Q_OBJECT
public:
    explicit RemindersInfoPanel(QWidget* parent = nullptr);

    int entryCount() const { return m_entries; }

private:
    int m_entries = 0;
};

// "Son Güncellemeler": every release-note line.
class UpdatesPanel : public QWidget {
    Q_OBJECT
public:
    explicit UpdatesPanel(QWidget* parent = nullptr);

    int lineCount() const { return m_lines; }

private:
    int m_lines = 0;
};

class VersionFooter : public QWidget {
    Q_OBJECT
public:
    explicit VersionFooter(QWidget* parent = nullptr);

    QWidget* chip() const { return m_chip; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_chip;
};

// The version dialog: the first twelve release-note lines and "Kapat".
void showVersionDialog(QWidget* context);

} // namespace rudo
