#pragma once
// Pieces shared by the files of the data-pack service (not for other callers).
#include "datapacks/data_pack_service.h"
#include "storage/box.h"

#include <QIODevice>
#include <memory>
#include <utility>
#include <vector>

namespace rudo {

namespace datapack_detail {

inline const QString kDownloading = QStringLiteral("İndiriliyor");
inline const QString kPreparing = QStringLiteral("Veriler hazırlanıyor");

std::shared_ptr<Box> metaBox();
// A stored text value of data_pack_meta; a missing value or another type is none.
std::optional<QString> storedText(const QString& key);
// Whether a flag of data_pack_meta is set; a missing value or another type is not.
bool storedFlag(const QString& key);
// The damaged boxes data_pack_meta names, whether or not the mark is set
// (DataPackService::kDamagedBoxesKey).
QStringList storedDamagedBoxes();
// The writes that make data_pack_meta name these boxes (none: both keys null).
std::vector<std::pair<BoxKey, Record>> damagedBoxWrites(const QStringList& boxes);
// The address check of every manifest, pack and document address: http(s) with
// a host, plain http only for a loopback host. Its failure is a FormatError.
QUrl checkedAddress(const QString& text);

// Reads an open file from its current position in pieces of 65,536 bytes.
class DeviceChunks : public DataPackChunkSource {
public:
    explicit DeviceChunks(QIODevice* device) : m_device(device) {}
    std::optional<QByteArrayView> next() override;

private:
    QIODevice* m_device;
    QByteArray m_buffer;
};

struct InstallArgs {
    std::unique_ptr<DataPackChunkSource> source;
    DataPackProgress progress;
    QSet<QString> keep;
    DataPackInstallMode mode;
};

// The install itself, inside the bulk job: the full reference boxes are open.
QCoro::Task<DataPackInstallSummary> installJob(InstallArgs* args);
// The installer's progress as the step "Veriler hazırlanıyor" (none without a total).
DataPackProgress preparingProgress(const DataPackStepProgress& onProgress);

} // namespace datapack_detail

// One pack operation at a time: the guard of downloads, installs and removals.
// An operation that outlives its service (ended meanwhile) leaves it alone.
class DataPackService::Operation {
public:
    explicit Operation(DataPackService* service) : m_service(service), m_life(service->m_life)
    {
        if (service->m_busy)
            throw StateError(kBusyMessage);
        service->m_busy = true;
    }
    ~Operation()
    {
        if (!m_life.expired())
            m_service->m_busy = false;
    }
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

private:
    DataPackService* m_service;
    std::weak_ptr<const bool> m_life;
};

} // namespace rudo
