#pragma once
// Small pieces shared by the news, announcement and chamber screens: wrapped
// text lines for painted cards, the error band, the thin progress bar and
// opening an outside address with the failure notice.
#include <QFont>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QToolButton;
class QUrl;
class QWidget;

namespace rudo {

// The text broken into lines of that width; with maxLines > 0 at most that many,
// the last one cut with an ellipsis when text remains.
QStringList wrappedLines(const QString& text, const QFont& font, int width, int maxLines = 0);

// A word-wrapped plain-text band in the theme's error colours.
QLabel* feedErrorBand(const QString& text, const QString& key, QWidget* parent);

// A thin indeterminate progress bar.
QProgressBar* thinProgressBar(QWidget* parent);

// A small turning progress circle in the primary colour; it turns only while shown.
class FeedSpinner : public QWidget {
    Q_OBJECT
public:
    explicit FeedSpinner(int size, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer m_timer;
    int m_angle = 0;
};

// A borderless square button showing a Material glyph, with a tooltip.
QToolButton* feedGlyphButton(const QString& glyph, const QString& tooltip, const QString& key, int size,
                             QWidget* parent);

// Hands the address to the desktop; when nothing takes it, hides the shown
// notice and shows "Bağlantı açılamadı." for 4 s. Yields whether it opened.
bool openOutsideAddress(QWidget* context, const QUrl& address);
// The same for a web address, which must first pass safeHttpLink (a refused
// one counts as a failure to open).
bool openWebLink(QWidget* context, const QString& link);

} // namespace rudo
