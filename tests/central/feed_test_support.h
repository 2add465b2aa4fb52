#pragma once
// Feeds as the tests serve them, and the settings box with a fixed clock.
#include "common/local_http_server.h"
#include "core/app_paths.h"
#include "core/tr_date.h"
#include "storage/box.h"
#include "system/net_log.h"
#include "system/system_boxes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rudo::test {

struct FeedItem {
    QString title;
    QString link;
    QString pubDate; // RSS date text; none when empty
};

// An RSS 2.0 document with one "item" per entry, in order.
inline QByteArray rssFeed(const QList<FeedItem>& items)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\"><channel>"
                                 "<title>Test</title>");
    for (const FeedItem& item : items) {
        xml += QStringLiteral("<item><title>%1</title><link>%2</link>")
                   .arg(item.title.toHtmlEscaped(), item.link.toHtmlEscaped());
        if (!item.pubDate.isEmpty())
            xml += QStringLiteral("<pubDate>%1</pubDate>").arg(item.pubDate);
        xml += QStringLiteral("</item>");
    }
    return (xml + QStringLiteral("</channel></rss>")).toUtf8();
}

inline HttpAnswer okAnswer(const QByteArray& body)
{
    HttpAnswer a;
    a.chunks = {body};
    return a;
}

inline HttpAnswer statusAnswer(int status, const QByteArray& body = "hata")
{
    HttpAnswer a = okAnswer(body);
    a.status = status;
    return a;
}

// A loopback port that is bound but never listens: every connection to it is
// refused, and no other test can take it meanwhile.
class ClosedPort {
public:
    ClosedPort()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
            && ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~ClosedPort()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    // "http://127.0.0.1:<port>" followed by the path.
    QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port) + path; }

private:
    int m_fd = -1;
    int m_port = 0;
};

// The settings and network-log boxes open, the clock at 5 March 2026 09:30.
class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        BoxStore::init(AppPaths::documentsDir());
        settings = BoxStore::openBox(kSettingsBox);
        BoxStore::openBox(kNetLogBox);
        TrClock::setNow(QDateTime(QDate(2026, 3, 5), QTime(9, 30)));
    }
    void TearDown() override { BoxStore::closeAll(); }

    static void advanceSeconds(qint64 s) { TrClock::setNow(TrClock::now().addSecs(s)); }

    std::shared_ptr<Box> settings;
};

} // namespace rudo::test
