#pragma once
// The data-pack screen ("Veri Paketi"): the installed reference data with its
// counts, a newer pack that came with the application, the extra packs with
// their install, update, remove and document actions, and the check for a
// newer pack on the data server. Every action is an operation of the
// data-pack service; the screen shows its progress and outcome.
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace rudo {

class DataPackService;
struct DataPackExtra;
struct DataPackInstallSummary;
struct DataPackManifest;

// "dd.MM.yyyy HH:mm" as the time was stored (no zone conversion), or "—".
QString dataPackInstallTime(const std::optional<QDateTime>& at);
// The label of a stored install source.
QString dataPackSourceLabel(const std::optional<QString>& source);

class DataPackScreen : public QWidget {
    Q_OBJECT
public:
    explicit DataPackScreen(QWidget* parent = nullptr);
    ~DataPackScreen() override;

    // A check, an install or a download of documents of this screen runs.
    bool isBusy() const;
    // Whether the buttons are disabled: an own operation or the automatic update runs.
    bool actionsLocked() const;
    // Whether the lists were loaded at least once.
    bool listsLoaded() const { return m_listsLoaded; }

    // The actions behind the buttons.
    QCoro::Task<> checkForUpdate();
    QCoro::Task<> installNewerBundled();
    // Over restored records of an unknown pack: the built-in pack, keeping
    // the pharmacist's records, once the pharmacist confirmed what it replaces.
    QCoro::Task<> installBundledOverRestored();
    QCoro::Task<> downloadAndInstallRemote();
    QCoro::Task<> installExtra(DataPackExtra extra, bool update);
    QCoro::Task<> removeExtra(DataPackExtra extra);
    QCoro::Task<> downloadAllDocuments(DataPackExtra extra);
    QCoro::Task<> loadLists();

signals:
    // The screen was drawn afresh.
    void redrawn();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Job;
    struct State;
    using StepProgress = std::function<void(const QString& step, std::optional<double> fraction)>;

    QCoro::Task<> runInstall(Job job);
    // Runs the job's operation of the data-pack service.
    static QCoro::Task<DataPackInstallSummary> perform(Job job, StepProgress onProgress);
    void setProgress(const QString& label, std::optional<double> value);
    void redraw();
    QWidget* installedCard(QWidget* parent);
    // A card that offers a pack: an icon, a title, a text and a "Kur" button;
    // its text and button are named after the card.
    QWidget* offerCard(const QString& name, const QString& iconName, const QString& title, const QString& text,
                       const std::function<void()>& install, QWidget* parent);
    QWidget* restoredOfferCard(const DataPackManifest& bundled, QWidget* parent);
    QWidget* extraCard(const DataPackExtra& extra, QWidget* parent);

    DataPackService& m_service;
    std::unique_ptr<State> d;
    bool m_started = false;
    bool m_listsLoaded = false;
    bool m_redrawQueued = false;

    QWidget* m_column = nullptr;
    QVBoxLayout* m_list = nullptr;
    QWidget* m_content = nullptr;
};

} // namespace rudo
