#pragma once
// The body of a growth screen while the WHO tables load: a centred progress
// indicator until all sixteen tables are in the registry, then the screen's
// form. A failed load shows "DSÖ büyüme tabloları yüklenemedi: " with the
// load's error and a "Yeniden dene" button that starts the load again; no form
// is ever built over a partial registry.
#include <QStackedWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace QCoro {
template <typename T>
class Task;
}

namespace rudo {

class WhoTablesGate : public QStackedWidget {
    Q_OBJECT
public:
    // buildForm fills the page it is given (which has an empty vertical
    // layout) once, when the tables are loaded.
    WhoTablesGate(std::function<void(QWidget* page)> buildForm, QWidget* parent = nullptr);

    // Builds the form at once when the tables are already loaded, else starts the load.
    void start();
    bool loaded() const { return m_loaded; }
    // The shown failure text, or empty.
    QString failure() const;
    QPushButton* retryButton() const { return m_retry; }

    // Whether the registry holds all sixteen tables.
    static bool tablesComplete();

private:
    QCoro::Task<void> load();
    void showForm();

    std::function<void(QWidget*)> m_buildForm;
    QWidget* m_loading;
    QWidget* m_failed;
    QLabel* m_failure;
    QPushButton* m_retry;
    QWidget* m_form = nullptr;
    bool m_loaded = false;
};

} // namespace rudo
