#pragma once
// The outside services the application reads from, and a probe that fetches
// each once and judges the answer: works, slow or unexpected, or unreachable.
// Each probe reads the address its feature reads (core/service_hosts.h,
// court_sites.h, titck_site.h, news_sites.h and the user's news feeds, the
// duty-pharmacy providers, the chamber directory, data_site.h); a service whose
// address is not set up in this version is not fetched.
#include "system/http_fetch.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace rudo {

// notSetUp: the service has no address in this version (isSourceAddressUnset)
// and was not tried.
enum class ServiceStatus { ok, degraded, down, notSetUp };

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

// The probes, in the order the screen shows them, on the addresses in force:
// the exchange rates, the quotes, the court search, the medicines agency, the
// pharmacy magazine, every other news feed the agenda reads (the news search
// and the user's feeds, while switched on), the chamber of the province when
// one is given (the logged-in user's), the two duty-pharmacy services and the
// data server.
std::vector<ServiceProbe> serviceProbes(const std::optional<QString>& province = std::nullopt);

// Whether the probe has an address to try: the fetch helper's one test of a
// source that is not set up (blank, a bare path, the placeholder host).
bool probeIsSetUp(const ServiceProbe& probe);

// The exchange-rate file lists currencies with their selling rate.
bool hasCurrency(const QString& text);
// The chart answer carries a market price.
bool hasMarketPrice(const QString& text);
// The answer is a web feed: an RSS or Atom document.
bool isWebFeed(const QString& text);
// The answer reads as the data server's manifest.
bool isDataPackManifest(const QString& text);

struct ProbeOptions {
    // An answer slower than this is degraded.
    static constexpr std::chrono::microseconds kSlowAfter{5'000'000};

    std::chrono::milliseconds limit = http::kGetTimeout;
    // A monotonic clock in microseconds, read at the start and at the end of the
    // request; empty: a QElapsedTimer. Tests put a scripted clock in its place.
    std::function<qint64()> clockUs;
};

// Fetches the probe's address once through the fetch helper (one network-log
// entry, its size cap and messages) and judges the answer; a probe that is not
// set up is notSetUp at once, without a request or a log entry. Never fails.
QCoro::Task<ServiceResult> probeService(ServiceProbe probe, ProbeOptions options = {});

} // namespace rudo
