#pragma once
// The outside services the application reads from, and a probe that fetches
// each once and judges the answer: works, slow or unexpected, or unreachable.
// The services' hosts are the one table of core/service_hosts.h.
#include "core/service_hosts.h"
#include "system/http_fetch.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <vector>

namespace rudo {

enum class ServiceStatus { ok, degraded, down };

struct ServiceProbe {
    QString name;   // the label on the screen
    QString usedBy; // the feature that depends on the service
    QString url;
    // Whether the answer has the expected content; without one any non-empty answer does.
    std::function<bool(const QString&)> validate;
};

struct ServiceResult {
    ServiceStatus status = ServiceStatus::down;
    std::chrono::microseconds elapsed{0}; // from the start of the request to its end or failure
    QString message;                      // empty, or why the status is not ok
};

// The seven probes, in the order the screen shows them, on the hosts in force.
std::vector<ServiceProbe> serviceProbes();

// The exchange-rate file lists currencies with their selling rate.
bool hasCurrency(const QString& text);
// The chart answer carries a market price.
bool hasMarketPrice(const QString& text);

struct ProbeOptions {
    // An answer slower than this is degraded.
    static constexpr std::chrono::microseconds kSlowAfter{5'000'000};

    std::chrono::milliseconds limit = http::kGetTimeout;
    // A monotonic clock in microseconds, read at the start and at the end of the
    // request; empty: a QElapsedTimer. Tests put a scripted clock in its place.
    std::function<qint64()> clockUs;
};

// Fetches the probe's address once through the fetch helper (one network-log
// entry, its size cap and messages) and judges the answer. Never fails.
QCoro::Task<ServiceResult> probeService(ServiceProbe probe, ProbeOptions options = {});

} // namespace rudo
