#include "backup/backup_archive_scope.h"

#include "backup/backup_zip_errors.h"
#include "backup/backup_zip_writer.h"

#include <QByteArray>
#include <QFile>

#include <zip.h>

namespace rudo {

namespace {

// The head of data.json that is read: "formatVersion" and "scope" come first.
constexpr qint64 kHeadBytes = 4096;

// Reads the top-level members of a JSON object from its first bytes, up to
// the one named "scope". Only plain values are stepped over; a nested value
// before "scope" ends the reading without an answer.
class HeadReader {
public:
    explicit HeadReader(const QByteArray& head) : m_head(head) {}

    std::optional<BackupScope> scope()
    {
        if (m_head.startsWith("\xEF\xBB\xBF"))
            m_at = 3;
        if (!take('{'))
            return std::nullopt;
        skipSpace();
        if (take('}'))
            return BackupScope::full; // no "scope": the restore takes it as full
        for (;;) {
            std::optional<QByteArray> key = text();
            if (!key || !take(':'))
                return std::nullopt;
            skipSpace();
            if (*key == "scope") {
                if (m_at >= m_head.size())
                    return std::nullopt;
                if (peek() != '"')
                    return BackupScope::full; // not a text: the restore takes it as full
                const std::optional<QByteArray> value = text();
                if (!value)
                    return std::nullopt;
                return *value == "personal" ? BackupScope::personal : BackupScope::full;
            }
            if (!skipPlainValue())
                return std::nullopt;
            if (take('}'))
                return BackupScope::full;
            if (!take(','))
                return std::nullopt;
        }
    }

private:
    char peek() const { return m_at < m_head.size() ? m_head[m_at] : '\0'; }

    void skipSpace()
    {
        while (m_at < m_head.size() && (peek() == ' ' || peek() == '\n' || peek() == '\r' || peek() == '\t'))
            ++m_at;
    }

    // Skips the blanks before and after the character.
    bool take(char c)
    {
        skipSpace();
        if (peek() != c)
            return false;
        ++m_at;
        skipSpace();
        return true;
    }

    // A string without escapes (a key or value that has one is not read).
    std::optional<QByteArray> text()
    {
        skipSpace();
        if (peek() != '"')
            return std::nullopt;
        const qsizetype start = ++m_at;
        while (m_at < m_head.size() && peek() != '"') {
            if (peek() == '\\')
                return std::nullopt;
            ++m_at;
        }
        if (m_at >= m_head.size())
            return std::nullopt;
        const QByteArray found = m_head.mid(start, m_at - start);
        ++m_at; // the closing quote
        return found;
    }

    // A string (escapes stepped over), number, true, false or null.
    bool skipPlainValue()
    {
        if (peek() == '"') {
            for (++m_at; m_at < m_head.size(); ++m_at) {
                if (peek() == '\\') {
                    ++m_at;
                } else if (peek() == '"') {
                    ++m_at;
                    return true;
                }
            }
            return false;
        }
        const qsizetype start = m_at;
        while (m_at < m_head.size() && QByteArrayView("{}[],: \n\r\t\"").indexOf(peek()) < 0)
            ++m_at;
        // A value cut off by the end of the head, or a nested one, is not read.
        return m_at > start && m_at < m_head.size() && peek() != '{' && peek() != '[';
    }

    QByteArray m_head;
    qsizetype m_at = 0;
};

struct OpenArchive {
    zip_t* za = nullptr;
    zip_file_t* file = nullptr;
    ~OpenArchive()
    {
        if (file)
            zip_fclose(file);
        if (za)
            zip_discard(za);
    }
};

} // namespace

std::optional<BackupScope> readBackupArchiveScope(const QString& path, const std::optional<QString>& password)
{
    return readBackupArchiveScopeOf(path, password).scope;
}

BackupArchiveScopeReading readBackupArchiveScopeOf(const QString& path, const std::optional<QString>& password)
{
    OpenArchive archive;
    int error = 0;
    archive.za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive.za)
        return {};
    if (password && !password->isEmpty()
        && zip_set_default_password(archive.za, backupPasswordBytes(*password).constData()) != 0)
        return {};
    const zip_int64_t index = zip_name_locate(archive.za, "data.json", 0);
    if (index < 0)
        return {};
    if (std::optional<QString> refusal = repackedArchiveRefusal(path, archive.za, static_cast<zip_uint64_t>(index)))
        return {std::nullopt, false, std::move(refusal)};
    archive.file = zip_fopen_index(archive.za, static_cast<zip_uint64_t>(index), 0);
    if (!archive.file) {
        // Encrypted without (the right) password, or damaged.
        const int code = zip_error_code_zip(zip_get_error(archive.za));
        return {std::nullopt, code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD, std::nullopt};
    }
    QByteArray head(kHeadBytes, Qt::Uninitialized);
    qint64 got = 0;
    while (got < kHeadBytes) {
        const zip_int64_t n = zip_fread(archive.file, head.data() + got, static_cast<zip_uint64_t>(kHeadBytes - got));
        if (n < 0)
            return {};
        if (n == 0)
            break;
        got += n;
    }
    head.truncate(got);
    return {HeadReader(head).scope(), false, std::nullopt};
}

} // namespace rudo
