#pragma once
// The zip writer of the backups: deflate entries read from files, plain or
// encrypted by the WinZip AES method version AE-1 with a 256-bit key (method
// 99, extra field 0x9901, a fresh 16-byte salt per entry, PBKDF2-HMAC-SHA1 with
// 1000 iterations, AES-256-CTR with a little-endian counter from 1, a 10-byte
// HMAC-SHA1 code after the data, the CRC-32 kept). No directory entries and no
// ZIP64. Touches no box, so it may run on a worker thread.
#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace rudo {

struct BackupZipJob {
    QString zipPath;
    // (entry name, source file), in archive order.
    std::vector<std::pair<QString, QString>> entries;
    // The password's bytes; empty for a plain archive.
    QByteArray password;
    int level = 6;
};

// Writes the archive; throws StorageError when a file cannot be read or
// written. A partly written archive may stay at the path.
void writeBackupZip(const BackupZipJob& job);

// The password as the archive's key derivation takes it: the low eight bits
// of each UTF-16 code unit.
QByteArray backupPasswordBytes(const QString& password);

} // namespace rudo
