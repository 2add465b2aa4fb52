/*
 * Sends JSON to the central service once the address has passed a scheme check, and writes that
 * link's failures to the debug output.
 */
#include "central/central_post.h"

#include "core/mask_home_dir.h"
#include "system/http_fetch.h"

#include <QDebug>

namespace rudo {

QCoro::Task<Record> postCentral(QString base, QString route, Record body)
{
    const QString address = base + route;
    const QUrl url = parseHttpUri(address);
    // The check runs on base and route joined, so it judges the very address that is sent.
    if (url.scheme().toLower() != QLatin1String("https") && !isLoopbackHost(url.host()))
        throw HttpFetchException(QStringLiteral("Merkezî hizmet adresi https olmalı."));
    const QString job = kCentralJob;
    const HttpHeaders none;
    Record answer = co_await httpPostJson(address, std::move(body), none, job);
    co_return answer;
}

void centralDebug(const QString& text) { qDebug().noquote() << maskHomeDir(text); }

} // namespace rudo
