#pragma once
// The search of one menu screen: the screen's search field hands every change
// of its text here; 250 ms after the last change a run takes the text as the
// query and computes the results, and listeners hear of it through changed().
// A run whose indexes are still being built says so first (preparing), then
// gives the smart global search's result. Tools and reimbursed drugs are not
// searched here yet.
#include "notes/global_search.h"

#include <QCoro/QCoroTask>

#include "core/completer.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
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
    // wait for.
    std::optional<Completer<>> prepare();

    // The brand map of the reimbursed-drug list for the search's variants; the
    // menu screen installs it (the drug list builds on this area). Registered
    // with the ServiceRegistry, whose reset removes it; without it no brand
    // variants are searched.
    using BrandMapSource = std::function<const BrandMap&()>;
    static void setBrandMapSource(BrandMapSource source);

    // After this no run does anything; the pending run is dropped.
    void dispose();
    bool isDisposed() const { return m_disposed; }

signals:
    void changed();

private:
    QCoro::Task<> run();
    void compute();

    QString m_text;
    QString m_query;
    bool m_preparing = false;
    GlobalSearchResult m_result;
    QTimer m_debounce;
    bool m_disposed = false;
};

} // namespace rudo
