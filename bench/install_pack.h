#pragma once
// Shared by the install benchmarks: the full data pack they install, a pack of
// 50,000 items (5,000 menus, 44,000 notes of about 2 KB, 50 code lists, 950
// drugs) with 2,000 version lines, 100 document lines (20 KB each) and 400
// remote-document lines; every count grows with RUDO_BENCH_SCALE.
#include "bench_support.h"

#include <QByteArray>
#include <QString>

#include <string>

namespace rudo::bench {

inline const int kPackMenus = scaled(5000);
inline const int kPackNotes = scaled(44000);
inline const int kPackCodeLists = scaled(50);
inline const int kPackDrugs = scaled(950);
inline const int kPackVersionLines = scaled(2000);
inline const int kPackDocumentLines = scaled(100);
inline const int kPackRemoteLines = scaled(400);
// The first kPackDocuments notes are documents: document lines, then remote ones.
inline const int kPackDocuments = kPackDocumentLines + kPackRemoteLines;

inline constexpr const char* kInstallPackVersion = "2025.10.01";

// The id of note i and of document i.
QString packItemId(int i);
std::string packDocumentId(int i);
// The 20 KB of document i.
QByteArray packDocumentBytes(int i);
// The SHA-256 of the bytes in lower-case hex.
std::string sha256Hex(const QByteArray& bytes);

// How the notes' creation times are set: all at one time, or a minute apart
// (so that a decode meets as many distinct local times as notes).
enum class NoteTimes { same, minuteApart };
// Writes the full pack to `path`.
void writeInstallPack(const QString& path, NoteTimes times);

} // namespace rudo::bench
