/*
 * Runs downloadPackTo against a local server that picks its answer by path, collecting the body in
 * a QBuffer and a SHA-256 hash. One test goes from a full download to a size limit and then to two
 * timeouts, reading each failure as the message of the thrown AppError.
 */
#include "common/local_http_server.h"
#include "common/test_support.h"
#include "core/app_errors.h"
#include "datapacks/pack_download.h"
#include "system/http_fetch.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <gtest/gtest.h>

using namespace rudo;
using namespace rudo::test;
using namespace std::chrono_literals;

namespace {

// Returns an empty string when the task succeeds, so comparing with an expected message also fails
// if no error was thrown. Exceptions other than AppError pass through.
QString failureOf(QCoro::Task<qint64> task)
{
    try {
        runTask(std::move(task));
    } catch (const AppError& e) {
        return e.message();
    }
    return {};
}

TEST(PackDownloadTest, StreamsIntoFileAndHashAndStopsOnSizeAndSilence)
{
    LocalHttpServer server([](const HttpRequestSeen& r) {
        HttpAnswer a;
        a.chunks = {QByteArray(70000, 'a'), QByteArray(70000, 'b')};
        a.pauseMs = 10;
        if (r.target == "/stall") {
            a.chunks = {"başladı"};
            a.stall = true;
            // Declares 1000 bytes but sends only a short first chunk, so the body stays incomplete
            // while the connection stalls.
            a.contentLength = 1000;
        }
        a.silent = r.target == "/silent";
        return a;
    });
    const auto download = [&](const char* path, QBuffer* file, QCryptographicHash* hash, PackDownloadLimits limits,
                              std::vector<qint64>* totals = nullptr) {
        return downloadPackTo(QUrl(server.url(QString::fromUtf8(path))), file, hash, limits,
                              [totals](qint64 total, qint64 length) {
                                  // Holds only for the 140000-byte answer; /stall declares 1000,
                                  // so the timeout checks below call downloadPackTo directly with
                                  // no callback.
                                  EXPECT_EQ(length, 140000);
                                  if (totals)
                                      totals->push_back(total);
                              });
    };

    QBuffer file;
    file.open(QIODevice::WriteOnly);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    std::vector<qint64> totals;
    EXPECT_EQ(runTask(download("/pack.gz", &file, &hash, {}, &totals)), 140000);
    const QByteArray expected = QByteArray(70000, 'a') + QByteArray(70000, 'b');
    EXPECT_EQ(file.data(), expected);
    EXPECT_EQ(hash.result(), QCryptographicHash::hash(expected, QCryptographicHash::Sha256));
    ASSERT_GE(totals.size(), 2u);
    EXPECT_EQ(totals.back(), 140000);
    EXPECT_TRUE(std::is_sorted(totals.begin(), totals.end()));

    PackDownloadLimits limits;
    // One byte less than the 140000 the server sends.
    limits.maxBytes = 139999;
    QBuffer other;
    other.open(QIODevice::WriteOnly);
    EXPECT_EQ(failureOf(download("/pack.gz", &other, &hash, limits)),
              QStringLiteral("İndirilen paket beklenenden büyük; kurulmadı."));
    EXPECT_LE(other.data().size(), 139999);

    // Back to the default size limit, so only the timeouts can end these downloads.
    limits = {};
    limits.headTimeout = 200ms;
    limits.idleTimeout = 200ms;
    const QString timedOut = QStringLiteral("Sunucu zamanında yanıt vermedi.");
    EXPECT_EQ(failureOf(downloadPackTo(QUrl(server.url(QStringLiteral("/stall"))), &other, &hash, limits, {})),
              timedOut);
    EXPECT_EQ(failureOf(downloadPackTo(QUrl(server.url(QStringLiteral("/silent"))), &other, &hash, limits, {})),
              timedOut);
}

} // namespace
