#pragma once
// The content of the main window: a navigation stack of pages, a persistent
// notice strip above it and the snack-bar host at its foot. push() yields, once
// the page is popped, the result it was popped with.
#include "core/completer.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QStackedWidget;
class QToolButton;

namespace rudo {

class SnackBarHost;

class AppShell : public QWidget {
    Q_OBJECT
public:
    explicit AppShell(QWidget* parent = nullptr);
    ~AppShell() override;

    // Replaces the whole stack by this page (the shell takes ownership); pages
    // waiting on the old stack complete with an invalid result.
    void setRoot(QWidget* page);
    // Shows the page above the current one. The task completes with the result
    // of pop(), or with an invalid QVariant when the page goes away otherwise.
    QCoro::Task<QVariant> push(QWidget* page);
    // Removes the top page (never the root) and completes its push with result.
    bool pop(const QVariant& result = {});
    // Pops the page that holds the widget when it is the top page.
    static bool popPageOf(QWidget* context, const QVariant& result = {});
    // Pops every page above the root (each completes with an invalid result).
    void popToRoot();

    bool canPop() const { return m_entries.size() > 1; }
    int depth() const { return static_cast<int>(m_entries.size()); }
    QWidget* currentPage() const;

    SnackBarHost* snackBars() const { return m_snackBars; }

    // A notice that stays above the pages until cleared (empty text hides it).
    // A detail, when given, is shown only under the collapsed "Teknik ayrıntı".
    void setPersistentNotice(const QString& text, const QString& detail = {});
    QString persistentNotice() const;

    // The shell holding the widget, or nullptr.
    static AppShell* of(QWidget* context);
    // Builds a page and pushes it on the shell holding `from`; once it is
    // closed, calls onClosed if `from` still exists (a screen reloading what the
    // page may have changed). Without a shell or a builder nothing happens.
    static QCoro::Task<> pushThen(QWidget* from, std::function<QWidget*()> build, std::function<void()> onClosed);

signals:
    void stackChanged();

private:
    struct Entry {
        QPointer<QWidget> page;
        Completer<QVariant> result;
    };
    void removeEntry(std::size_t index, const QVariant& result);
    void onPageDestroyed(QObject* page);

    QWidget* m_noticeBar;
    QLabel* m_noticeText;
    QToolButton* m_noticeDetailToggle;
    QLabel* m_noticeDetail;
    QStackedWidget* m_stack;
    SnackBarHost* m_snackBars;
    std::vector<Entry> m_entries;
};

} // namespace rudo
