/*
 * Builds a synthetic data pack and streams it through a PackWriter record by record. The header
 * with its counts goes first, then tagged records for menus, notes, code lists, drugs, note
 * versions and documents, and finish() ends the run. The small helpers derive ids and document
 * bytes from an index alone, so separate loops can refer to the same note or document without a
 * lookup table.
 */
#include "install_pack.h"

#include "pack_boxes.h"
#include "reference/content_item.h"
#include "reference/menu_node.h"
#include "reference/note_versions.h"

#include "pack_writer.h"

#include <QCryptographicHash>
#include <QDateTime>

namespace rudo::bench {

// Padding to seven digits makes text order match number order: item-0000042 sorts before
// item-0000100.
QString packItemId(int i) { return QStringLiteral("item-%1").arg(i, 7, 10, QLatin1Char('0')); }

std::string packDocumentId(int i) { return "belge-" + std::to_string(i); }

QByteArray packDocumentBytes(int i)
{
    QByteArray bytes = "%PDF-1.4 belge " + QByteArray::number(i) + '\n';
    // Whole lines are added until 20,480 bytes are reached, so the result may run over by less
    // than one line. The index in the first line keeps the documents different from each other.
    while (bytes.size() < 20 * 1024)
        bytes += "Genelge metni, madde " + QByteArray::number(bytes.size() % 977) + ".\n";
    return bytes;
}

std::string sha256Hex(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

void writeInstallPack(const QString& path, NoteTimes times)
{
    PackWriter w(path, PackWriter::Options{});
    w.header(Record{{"format", "rudo-data-pack"},
                    {"version", kInstallPackVersion},
                    {"createdAt", "2025-10-01T09:00:00"},
                    {"counts",
                     {{"menus", kPackMenus},
                      {"contents", kPackNotes},
                      {"drugs", kPackDrugs},
                      {"codes", kPackCodeLists},
                      {"files", kPackDocuments}}}});
    for (int i = 0; i < kPackMenus; ++i) {
        MenuNode n;
        n.id = menuId(i);
        n.title = QStringLiteral("Menü %1").arg(i);
        // Menus 0 to 4 are roots; from there eight children share a parent, so 5 to 12 hang under
        // 0 and 13 to 20 under 1. A parent is therefore written before its children.
        if (i >= 5)
            n.parentId = menuId((i - 5) / 8);
        n.sortOrder = i % 8;
        w.record("m", n.toMap());
    }
    const QDateTime firstCreated(QDate(2024, 1, 1), QTime(9, 0));
    for (int i = 0; i < kPackNotes; ++i) {
        ContentItem c;
        c.id = packItemId(i);
        c.menuNodeId = menuId(i % kPackMenus);
        c.title = QStringLiteral("İçerik %1").arg(i);
        // Notes are dealt round the menus, so this counts the rounds: with 5,000 menus, note 5003
        // is in menu 3 at order 1.
        c.sortOrder = i / kPackMenus;
        c.createdAt = times == NoteTimes::minuteApart ? firstCreated.addSecs(qint64(i) * 60) : firstCreated;
        c.noteText = noteText(i);
        if (i < kPackDocuments) {
            c.type = ContentType::document;
            c.fileId = QString::fromStdString(packDocumentId(i));
        }
        w.record("c", c.toMap());
    }
    for (int i = 0; i < kPackCodeLists; ++i) {
        // Codes and titles alternate in one flat array, 400 strings for 200 entries, so the order
        // of the two pushes matters.
        Record flat = Record::array();
        for (int e = 0; e < 200; ++e) {
            flat.push_back(QStringLiteral("code-%1-%2").arg(i).arg(e).toStdString());
            flat.push_back(QStringLiteral("A%1 - Kod başlığı %2").arg(i).arg(e).toStdString());
        }
        w.record("x", Record{{"m", menuId(100 + i).toStdString()}, {"e", std::move(flat)}});
    }
    for (int i = 0; i < kPackDrugs; ++i) {
        // Synthetic entries for the benchmark only.
        const std::string barcode = QStringLiteral("0000%1").arg(i, 9, 10, QLatin1Char('0')).toStdString();
        w.record("d", Record{{"barcode", barcode}, {"name", "Deneme ilacı " + std::to_string(i)}});
    }
    const QString earlier = noteText(1).left(600);
    const Record version = Record{
        {"at", "2025-09-01T10:00:00.000"}, {"gz", NoteVersions::pack(earlier).toStdString()}, {"n", earlier.size()}};
    for (int i = 0; i < kPackVersionLines; ++i)
        w.record("v", Record{{"id", packItemId(i).toStdString()}, {"list", Record::array({version})}});
    for (int i = 0; i < kPackDocuments; ++i) {
        const std::string id = packDocumentId(i);
        const QByteArray bytes = packDocumentBytes(i);
        // Early documents carry their bytes inline as base64; the others carry only size, digest
        // and a relative url.
        if (i < kPackDocumentLines)
            w.record("f", Record{{"id", id},
                                 {"name", id + ".pdf"},
                                 {"sha256", sha256Hex(bytes)},
                                 {"b64", bytes.toBase64().toStdString()}});
        else
            w.record("fr", Record{{"id", id},
                                  {"name", id + ".pdf"},
                                  {"sha256", sha256Hex(bytes)},
                                  {"size", bytes.size()},
                                  {"url", "belgeler/" + id + ".pdf"}});
    }
    w.finish();
}

} // namespace rudo::bench
