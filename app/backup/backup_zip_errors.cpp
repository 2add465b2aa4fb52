#include "backup/backup_zip_errors.h"

#include <QByteArrayView>
#include <QFile>

#include <algorithm>

namespace rudo {

namespace {

// The little-endian numbers of the zip format; the caller checks the length.
quint16 zipU16(const QByteArray& bytes, qsizetype at)
{
    return static_cast<quint16>(static_cast<quint8>(bytes[at]) | static_cast<quint8>(bytes[at + 1]) << 8);
}

quint32 zipU32(const QByteArray& bytes, qsizetype at)
{
    return zipU16(bytes, at) | static_cast<quint32>(zipU16(bytes, at + 2)) << 16;
}

// The AES version (1 for AE-1, 2 for AE-2) that the AES field (0x9901) of the
// central directory records for the entry of that name, which libzip reads
// but does not pass on. None without such a field, or when the directory does
// not read as plain zip (a zip64 one is not read).
std::optional<quint16> aesVersionInDirectory(const QString& path, const QByteArray& name)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The end record: 22 bytes and a comment of at most 65535.
    const qint64 tailAt = std::max<qint64>(0, file.size() - 22 - 65535);
    if (!file.seek(tailAt))
        return std::nullopt;
    const QByteArray tail = file.readAll();
    const qsizetype end = tail.lastIndexOf(QByteArrayView("PK\x05\x06", 4));
    if (end < 0 || tail.size() - end < 22)
        return std::nullopt;
    const quint16 entries = zipU16(tail, end + 10);
    const quint32 directoryAt = zipU32(tail, end + 16);
    if (entries == 0xFFFF || directoryAt == 0xFFFFFFFF || !file.seek(directoryAt))
        return std::nullopt;
    for (quint16 i = 0; i < entries; ++i) {
        const QByteArray head = file.read(46);
        if (head.size() != 46 || !head.startsWith(QByteArrayView("PK\x01\x02", 4)))
            return std::nullopt;
        const quint16 nameLength = zipU16(head, 28);
        const quint16 extraLength = zipU16(head, 30);
        const QByteArray entryName = file.read(nameLength);
        const QByteArray extra = file.read(extraLength);
        if (entryName.size() != nameLength || extra.size() != extraLength || !file.seek(file.pos() + zipU16(head, 32)))
            return std::nullopt;
        if (entryName != name)
            continue;
        for (qsizetype at = 0; at + 4 <= extra.size(); at += 4 + zipU16(extra, at + 2)) {
            if (zipU16(extra, at) == 0x9901 && zipU16(extra, at + 2) >= 2 && at + 6 <= extra.size())
                return zipU16(extra, at + 4);
        }
        return std::nullopt;
    }
    return std::nullopt;
}

QString repackedArchiveText()
{
    return QStringLiteral("Bu yedek başka bir programla yeniden paketlenmiş (AE-2 şifreleme); RUDO bu türü açamaz. "
                          "RUDO'nun yazdığı asıl yedek dosyasını seçin.");
}

// An AES entry of the kind AE-2: it keeps no CRC-32 (0 in the directory),
// which libzip then reports as a checksum error even with the right password.
// RUDO's writer keeps the CRC-32 (AE-1).
bool isAe2Entry(zip_t* za, zip_uint64_t index)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, index, 0, &st) != 0)
        return false;
    const bool aes = (st.valid & ZIP_STAT_ENCRYPTION_METHOD)
                     && (st.encryption_method == ZIP_EM_AES_128 || st.encryption_method == ZIP_EM_AES_192
                         || st.encryption_method == ZIP_EM_AES_256);
    return aes && (st.valid & ZIP_STAT_CRC) && st.crc == 0 && (st.valid & ZIP_STAT_SIZE) && st.size > 0;
}

} // namespace

QString zipErrorText(int code)
{
    switch (code) {
    case ZIP_ER_CRC:
        return QStringLiteral("sağlama toplamı tutmuyor");
    case ZIP_ER_WRONGPASSWD:
        return QStringLiteral("parola yanlış");
    case ZIP_ER_NOPASSWD:
        return QStringLiteral("parola gerekli");
    case ZIP_ER_COMPNOTSUPP:
        return QStringLiteral("sıkıştırma yöntemi desteklenmiyor");
    case ZIP_ER_ENCRNOTSUPP:
        return QStringLiteral("şifreleme yöntemi desteklenmiyor");
    case ZIP_ER_MEMORY:
        return QStringLiteral("bellek yetmedi");
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_EOF:
        return QStringLiteral("dosya okunamadı");
    case ZIP_ER_ZLIB:
    case ZIP_ER_INCONS:
    case ZIP_ER_NOZIP:
        return QStringLiteral("arşiv bozuk");
    default:
        return QStringLiteral("zip hatası ") + QString::number(code);
    }
}

std::optional<QString> unreadableArchiveKind(zip_t* za, zip_uint64_t index, int code)
{
    if (code == ZIP_ER_ENCRNOTSUPP || code == ZIP_ER_COMPNOTSUPP)
        return QStringLiteral("Bu yedeğin arşiv türü desteklenmiyor (") + zipErrorText(code) + QStringLiteral(").");
    if (code == ZIP_ER_CRC && isAe2Entry(za, index))
        return repackedArchiveText();
    return std::nullopt;
}

std::optional<QString> repackedArchiveRefusal(const QString& path, zip_t* za, zip_uint64_t index)
{
    if (!isAe2Entry(za, index))
        return std::nullopt;
    const char* name = zip_get_name(za, index, ZIP_FL_ENC_RAW);
    if (!name || aesVersionInDirectory(path, QByteArray(name)) != 2)
        return std::nullopt;
    return repackedArchiveText();
}

} // namespace rudo
