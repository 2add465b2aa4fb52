#pragma once
// The views of the home screen's lower column and its footer: the statistics
// block (notices, life-day banner, the counts of titles and data, duty and
// chamber panels), the reminders panel, the release-notes panel and the
// version footer with its dialog. None stores anything; each reads its data
// when it is built.
#include <QString>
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

// What the reminders of the home screen (its panel and the count on the
// personal tool card) say while a box they are read from is locked: which
// sections' reminders are missing ("… kayıtları açılamadığı için hatırlatmaları
// bu listede yok") and that the records were not deleted. Empty while none is.
QString missingDashboardRemindersText();

// Shown only while the personal feature is available and a reminder is meant
// for the home screen, or a box the reminders are read from is locked: then a
// lock stands in place of the count and a line under the reminders names the
// sections whose reminders are missing.
class RemindersInfoPanel : public QWidget {
    Q_OBJECT
public:
    explicit RemindersInfoPanel(QWidget* parent = nullptr);

    int entryCount() const { return m_entries; }
    // Which sections' reminders the panel lacks, or empty.
    const QString& missingText() const { return m_missing; }

private:
    int m_entries = 0;
    QString m_missing;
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
