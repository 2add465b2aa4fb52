#pragma once
// The search of one menu screen: the screen's search field hands every change
// of its text here; 250 ms after the last change a run takes the text as the
// query and computes the results, and listeners hear of it through changed().
// The search itself is not built yet: every run gives an empty result.
#include "notes/global_search.h"

#include "core/completer.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>
#include <vector>

namespace rudo {

class MenuSearchController : public QObject {
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 250;
    static constexpr int kMinQueryLength = 2;

    explicit MenuSearchController(QObject* parent = nullptr);
    ~MenuSearchController() override;

    // The field's current text (what the user typed so far).
    const QString& text() const { return m_text; }
    // Called on every change of the field's text: restarts the 250 ms wait.
    void setText(const QString& text);

    // The field's text as of the last run.
    const QString& query() const { return m_query; }
    // Whether the search indexes are being built for the current run.
    bool preparing() const { return m_preparing; }
    const GlobalSearchResult& result() const { return m_result; }

    // Whether the trimmed query has at least two characters.
    bool active() const;
    // The running build of the search indexes, or nothing when there is none to
    // wait for (always nothing until the indexes are built here).
    std::optional<Completer<>> prepare();

    // After this no run does anything; the pending run is dropped.
    void dispose();
    bool isDisposed() const { return m_disposed; }

signals:
    void changed();

private:
    void run();

    QString m_text;
    QString m_query;
    bool m_preparing = false;
    GlobalSearchResult m_result;
    QTimer m_debounce;
    bool m_disposed = false;
};

} // namespace rudo
