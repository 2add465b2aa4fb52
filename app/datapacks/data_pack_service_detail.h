#pragma once
// Pieces shared by the files of the data-pack service (not for other callers).
#include "datapacks/data_pack_service.h"

#include <QIODevice>
#include <memory>

namespace rudo {

class Box;

namespace datapack_detail {

inline const QString kDownloading = QStringLiteral("İndiriliyor");
inline const QString kPreparing = QStringLiteral("Veriler hazırlanıyor");

std::shared_ptr<Box> metaBox();
// A stored text value of data_pack_meta; a missing value or another type is none.
std::optional<QString> storedText(const QString& key);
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
class DataPackService::Operation {
public:
    explicit Operation(DataPackService* service) : m_service(service)
    {
        if (service->m_busy)
            throw StateError(kBusyMessage);
        service->m_busy = true;
    }
    ~Operation() { m_service->m_busy = false; }
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

private:
    DataPackService* m_service;
};

} // namespace rudo
