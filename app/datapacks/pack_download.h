#pragma once
// Streams a pack file from the data server into an open file while hashing it:
// the body never sits whole in memory.
#include <QCoro/QCoroTask>
#include <QUrl>
#include <chrono>
#include <functional>

class QCryptographicHash;
class QIODevice;

namespace rudo {

struct PackDownloadLimits {
    // No answer head within this time fails; so does a wait for the next piece
    // of the body.
    std::chrono::milliseconds headTimeout{30000};
    std::chrono::milliseconds idleTimeout{30000};
    // The body may not exceed this many bytes.
    qint64 maxBytes = qint64(1) << 30;
};

// Sends a GET and writes each piece of a 200 answer's body to `file` and to
// `hash` as it arrives. `onBytes` gets the running total and the answer's
// content length (-1 when the server gave none). Fails with HttpFetchException
// (time-out, status, client error), FormatError "İndirilen paket beklenenden
// büyük; kurulmadı." past maxBytes, or StorageError when the file cannot be
// written. Yields the number of bytes written.
QCoro::Task<qint64> downloadPackTo(QUrl address, QIODevice* file, QCryptographicHash* hash, PackDownloadLimits limits,
                                   std::function<void(qint64 total, qint64 contentLength)> onBytes);

} // namespace rudo
