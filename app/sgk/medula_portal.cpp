#include "sgk/medula_portal.h"

#include <algorithm>

namespace rudo {

namespace {

QByteArray kindName(MedulaPortalMessage::Kind kind)
{
    return kind == MedulaPortalMessage::Kind::address ? QByteArrayLiteral("address") : QByteArrayLiteral("page");
}

} // namespace

bool isSgkAddress(const QUrl& url)
{
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("https"))
        return false;
    const QString host = url.host().toLower();
    return host == kSgkDomain || host.endsWith(QLatin1Char('.') + kSgkDomain);
}

QByteArray medulaPortalMessage(MedulaPortalMessage::Kind kind, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return kindName(kind) + ' ' + QByteArray::number(bytes.size()) + '\n' + bytes;
}

bool MedulaPortalReader::feed(const QByteArray& bytes)
{
    if (m_failed)
        return false;
    m_buffer.append(bytes);
    qsizetype pos = 0;
    while (true) {
        const qsizetype end = m_buffer.indexOf('\n', pos);
        if (end < 0) {
            m_failed = m_buffer.size() - pos > kMaxHeaderBytes;
            break;
        }
        const QList<QByteArray> header = m_buffer.mid(pos, end - pos).split(' ');
        if (end - pos > kMaxHeaderBytes || header.size() != 2 || header[1].isEmpty() || header[1].size() > 9
            || !std::all_of(header[1].begin(), header[1].end(), [](char c) { return c >= '0' && c <= '9'; })) {
            m_failed = true;
            break;
        }
        const qsizetype count = header[1].toLongLong();
        MedulaPortalMessage::Kind kind;
        if (header[0] == kindName(MedulaPortalMessage::Kind::address) && count <= kMaxAddressBytes) {
            kind = MedulaPortalMessage::Kind::address;
        } else if (header[0] == kindName(MedulaPortalMessage::Kind::page) && count <= kMaxPageBytes) {
            kind = MedulaPortalMessage::Kind::page;
        } else {
            m_failed = true;
            break;
        }
        if (m_buffer.size() - (end + 1) < count)
            break; // the rest is on its way
        m_messages.push_back({kind, QString::fromUtf8(m_buffer.constData() + end + 1, count)});
        pos = end + 1 + count;
    }
    if (m_failed) {
        m_buffer.clear();
        m_messages.clear();
        return false;
    }
    m_buffer.remove(0, pos);
    return true;
}

std::optional<MedulaPortalMessage> MedulaPortalReader::next()
{
    if (m_messages.empty())
        return std::nullopt;
    MedulaPortalMessage message = std::move(m_messages.front());
    m_messages.pop_front();
    return message;
}

} // namespace rudo
