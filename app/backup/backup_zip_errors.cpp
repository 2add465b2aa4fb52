#include "backup/backup_zip_errors.h"

namespace rudo {

namespace {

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
        return QStringLiteral("Bu yedek başka bir programla yeniden paketlenmiş (AE-2 şifreleme); RUDO bu türü "
                              "açamaz. RUDO'nun yazdığı asıl yedek dosyasını seçin.");
    return std::nullopt;
}

} // namespace rudo
