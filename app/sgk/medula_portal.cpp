/*
 * Handles the addresses, the failure page and the message format of the portal window.
 * medulaPortalMessage() puts a text behind a header that names its kind and byte count, and
 * MedulaPortalReader undoes this on the other side. feed() collects bytes as they come, however
 * they are split, and queues whole messages; next() hands them out one at a time. The first
 * malformed or oversized header fails the reader for good.
 */
#include "sgk/medula_portal.h"

#include <algorithm>

namespace rudo {

namespace {

// Writer and reader both take the header word from here, so the two cannot drift apart.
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
    // The dot in front of the domain keeps out other domains that merely end in the same letters:
    // "medeczane.sgk.gov.tr" passes, "xsgk.gov.tr" does not.
    return host == kSgkDomain || host.endsWith(QLatin1Char('.') + kSgkDomain);
}

QString medulaUnreachablePage(const QUrl& address, const QString& error)
{
    // Colours of the app's light theme, so the window reads as part of RUDO.
    static const QString kTemplate = QStringLiteral(
        "<!DOCTYPE html><html lang=\"tr\"><head><meta charset=\"utf-8\">"
        "<title>Medula portalına ulaşılamıyor</title><style>"
        "body{margin:0;background:#FDF7FF;color:#1D1B20;font-family:sans-serif;font-size:15px}"
        "main{max-width:640px;margin:72px auto;padding:0 24px}"
        "h1{font-size:24px;font-weight:600;margin:0 0 12px}"
        "p{line-height:1.5;margin:0 0 12px}"
        "ul{line-height:1.6;margin:0 0 24px;padding-left:22px}"
        ".retry{display:inline-block;background:#65558F;color:#FFFFFF;text-decoration:none;"
        "padding:10px 24px;border-radius:20px;font-weight:600}"
        ".detail{color:#49454E;font-size:12px;margin-top:32px}"
        "</style></head><body><main>"
        "<h1>Medula portalına ulaşılamıyor</h1>"
        "<p>%1</p>"
        "<p>Şunları kontrol edin:</p><ul>"
        "<li>Bilgisayarın internet bağlantısı çalışıyor mu? Başka bir internet sitesi açılıyor mu?</li>"
        "<li>Medula portalının adresi başka bir tarayıcıda açılıyor mu?</li>"
        "<li>SGK'nın Medula hizmetinde bir kesinti ya da bakım çalışması olabilir; SGK duyurularına bakın.</li>"
        "<li>Bağlantı düzeldiğinde yeniden deneyin.</li>"
        "</ul>%2%3</main></body></html>");
    const QString host = address.host();
    const QString where =
        host.isEmpty() ? QStringLiteral("Medula eczane portalı şu anda açılamadı.")
                       : QStringLiteral("Medula eczane portalı (%1) şu anda açılamadı.").arg(host.toHtmlEscaped());
    // An address that isSgkAddress() refuses gets no retry link. The encoded address is plain
    // ASCII, so fromLatin1() loses nothing, and escaping keeps an "&" of its query valid inside
    // the attribute.
    const QString retry = isSgkAddress(address)
                              ? QStringLiteral("<p><a class=\"retry\" href=\"%1\">Yeniden dene</a></p>")
                                    .arg(QString::fromLatin1(address.toEncoded(QUrl::FullyEncoded)).toHtmlEscaped())
                              : QString();
    // Cut before escaping, so that the cut cannot fall inside an entity such as "&amp;".
    const QString text = error.trimmed().left(kMaxUnreachableErrorChars);
    const QString detail = text.isEmpty()
                               ? QString()
                               : QStringLiteral("<p class=\"detail\">Teknik ayrıntı: %1</p>").arg(text.toHtmlEscaped());
    // One pass over the template: a placeholder inside an inserted text stays as it is.
    return kTemplate.arg(where, retry, detail);
}

QByteArray medulaPortalMessage(MedulaPortalMessage::Kind kind, const QString& text)
{
    // The header counts bytes, not characters: the page text "aş" is sent as "page 3", a line feed
    // and three bytes.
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
            // What is left may be the start of a header, but 33 bytes without a line feed cannot
            // become one. Failing here also keeps such input from piling up.
            m_failed = m_buffer.size() - pos > kMaxHeaderBytes;
            break;
        }
        const QList<QByteArray> header = m_buffer.mid(pos, end - pos).split(' ');
        // At most nine digits keep the number well within range, and digits only means no sign.
        // The empty check is needed because all_of() is true for an empty range.
        if (end - pos > kMaxHeaderBytes || header.size() != 2 || header[1].isEmpty() || header[1].size() > 9
            || !std::all_of(header[1].begin(), header[1].end(), [](char c) { return c >= '0' && c <= '9'; })) {
            m_failed = true;
            break;
        }
        const qsizetype count = header[1].toLongLong();
        MedulaPortalMessage::Kind kind;
        // The limit is held against the announced count, so an oversized message is refused before
        // its body is collected.
        if (header[0] == kindName(MedulaPortalMessage::Kind::address) && count <= kMaxAddressBytes) {
            kind = MedulaPortalMessage::Kind::address;
        } else if (header[0] == kindName(MedulaPortalMessage::Kind::page) && count <= kMaxPageBytes) {
            kind = MedulaPortalMessage::Kind::page;
        } else {
            m_failed = true;
            break;
        }
        // pos still stands at the header, so header and partial body stay in the buffer and are
        // read again with the next bytes. After "address 5", a line feed and "abc", two more bytes
        // complete the message.
        if (m_buffer.size() - (end + 1) < count)
            break; // the rest is on its way
        m_messages.push_back({kind, QString::fromUtf8(m_buffer.constData() + end + 1, count)});
        pos = end + 1 + count;
    }
    if (m_failed) {
        // Whole messages that were queued but not yet taken are dropped too.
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
