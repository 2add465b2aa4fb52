#pragma once
// The data-pack screen ("Veri Paketi"): the installed reference data with its
// counts, a newer pack that came with the application, the extra packs with
// their install, update, remove and document actions, and the check for a
// newer pack on the data server. Every action is an operation of the
// data-pack service; the screen shows its progress and outcome.
#include "datapacks/data_pack_core.h"
#include "datapacks/data_pack_service.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QWidget>

#include <optional>
#include <vector>

class QVBoxLayout;

namespace rudo {

// The megabyte form: bytes / 1,048,576 with one decimal (a point) below
// 10,485,760 bytes, none from there on, then " MB".
QString dataPackMegabytes(qint64 bytes);
// bytes / 1,048,576 always with one decimal and " MB"; empty when bytes <= 0.
QString dataPackSizeText(qint64 bytes);
// "dd.MM.yyyy HH:mm" as the time was stored (no zone conversion), or "—".
QString dataPackInstallTime(const std::optional<QDateTime>& at);
// The label of a stored install source.
QString dataPackSourceLabel(const std::optional<QString>& source);

class DataPackScreen : public QWidget {
    Q_OBJECT
public:
    explicit DataPackScreen(QWidget* parent = nullptr);
    ~DataPackScreen() override;

    bool isBusy() const { return m_busy; }
    // Whether the buttons are disabled: an own operation or the automatic update runs.
    bool actionsLocked() const;
    const std::optional<QString>& message() const { return m_message; }
    const std::optional<DataPackManifest>& remoteManifest() const { return m_remote; }
    QString progressLabel() const { return m_progressLabel; }
    // Whether the lists were loaded at least once.
    bool listsLoaded() const { return m_listsLoaded; }

    // The actions behind the buttons.
    QCoro::Task<> checkForUpdate();
    QCoro::Task<> installNewerBundled();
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
    struct Job {
        enum Kind { bundled, remote, extraBundled, extraRemote };
        Kind kind = bundled;
        std::optional<DataPackManifest> manifest;
        std::optional<DataPackExtra> extra;
    };
    QCoro::Task<> runInstall(Job job);
    // Runs the job's operation of the data-pack service.
    static QCoro::Task<DataPackInstallSummary> perform(Job job, DataPackStepProgress onProgress);
    void setProgress(const QString& label, std::optional<double> value);
    void redraw();
    QWidget* installedCard(QWidget* parent);
    QWidget* extraCard(const DataPackExtra& extra, QWidget* parent);

    DataPackService& m_service;
    std::optional<DataPackManifest> m_newerBundled;
    std::vector<DataPackExtra> m_extras;
    QHash<QString, QString> m_parentTitles;
    QHash<QString, PendingDocuments> m_pending;
    std::optional<DataPackManifest> m_remote;
    std::optional<QString> m_message;
    bool m_busy = false;
    QString m_progressLabel;
    std::optional<double> m_progressValue;
    bool m_started = false;
    bool m_listsLoaded = false;
    bool m_redrawQueued = false;

    QWidget* m_column = nullptr;
    QVBoxLayout* m_list = nullptr;
    QWidget* m_content = nullptr;
};

} // namespace rudo
