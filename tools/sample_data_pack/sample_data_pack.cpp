// sample_data_pack SKRS_TSV RUHSAT_TSV OUT_DIR
// Writes the built-in data pack of the application into OUT_DIR (assets/data):
//   rudo_data_pack.ndjson.gz   the main pack: the first menus (fixed ids), a
//                              sample branch marked as such, and one drug record
//                              per usable row of the e-prescription product list;
//   rudo_extra_ornek.ndjson.gz the built-in extra: a few sample notes for one
//                              menu of the sample branch;
//   manifest.json              names both with their sizes and SHA-256 digests.
// The menus and notes of the sample branch are made by the developers and say
// so in every title and text; the drug records come unchanged from the agency's
// list (SKRS_TSV: shared data titck_skrs/skrs_erecete_aktif.tsv) with the active
// substance of the licensed-product list (RUHSAT_TSV: titck_ruhsat/
// ruhsatli_urunler.tsv) where the barcode matches once. The list carries no
// reimbursement data, so no record is marked as reimbursed and the list's meta
// says "reimbursementData": false (the screens then make no EK-4/A claim). Rows without a
// 12-13 digit barcode or a name, and repeated barcodes, are skipped and counted.
// The output is the same for the same input (no time stamps).
#include "pack_writer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QStringList>

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <vector>

using rudo::PackWriter;
using Json = PackWriter::Json;

namespace {

// Goes into both pack headers and the manifest, so the three files name the same version. Being
// constant, it also keeps the output repeatable.
const char* const kVersion = "2000.01.01-ornek";
const char* const kCreatedAt = "2000-01-01T00:00:00";
// Serves as the title of the sample branch, as the opening of each note's text and, through
// marked(), as the suffix of the sample titles.
const char* const kMark = "ÖRNEK — gerçek veri değildir";
const char* const kPackFile = "rudo_data_pack.ndjson.gz";
const char* const kExtraFile = "rudo_extra_ornek.ndjson.gz";
const char* const kExtraId = "ornek-ek";
// Id of a menu that the main pack creates and the extra pack hangs its own menu under. The extra's
// header and the manifest repeat it, so all these uses must keep the same id.
const char* const kExtraRoot = "ornek-ek-kok";

// Carries a message for the user to main(), which catches std::exception and so treats the errors
// thrown by PackWriter the same way.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string s(const QString& text) { return text.toStdString(); }
// marked("Örnek notlar") gives "Örnek notlar (ÖRNEK — gerçek veri değildir)".
std::string marked(const char* text) { return std::string(text) + " (" + kMark + ")"; }

// A UTF-8 tab-separated file with a header line: the rows as maps of the named
// columns.
struct Table {
    // readTable() pads short rows, so each row has at least as many cells as there are columns,
    // and an index from column() is valid in every row.
    QStringList columns;
    std::vector<QStringList> rows;

    // Throws for an unknown name instead of returning -1, so that a changed input layout stops the
    // tool before a row is read with a bad index.
    int column(const QString& name) const
    {
        const int i = int(columns.indexOf(name));
        if (i < 0)
            throw Failure("sütun yok: " + name.toStdString());
        return i;
    }
};

// Reads the whole file, takes the first line as column names and turns each further line into a
// row. Quotes have no meaning here; a tab always separates cells.
Table readTable(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure("okunamadı: " + path.toStdString());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(file.readAll());
    if (decoder.hasError())
        throw Failure("geçerli UTF-8 değil: " + path.toStdString());
    QStringList lines = text.split(QLatin1Char('\n'));
    // Text that ends in a line end splits into one empty piece too many: "a\nb\n" gives a, b and
    // "". Blank lines elsewhere stay and become rows of empty cells, which readDrugs() passes
    // over.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        throw Failure("boş dosya: " + path.toStdString());
    Table table;
    // Trimming also removes the CR of a CR LF header, which would otherwise become part of the
    // last column's name.
    table.columns = lines.takeFirst().trimmed().split(QLatin1Char('\t'));
    table.rows.reserve(size_t(lines.size()));
    for (QString& line : lines) {
        // Takes off the CR alone. Trimming the line would also remove a leading tab and move each
        // cell one column to the left.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        QStringList cells = line.split(QLatin1Char('\t'));
        while (cells.size() < table.columns.size())
            cells.append(QString());
        table.rows.push_back(std::move(cells));
    }
    return table;
}

// Builds one menu record. A null parentId becomes JSON null and makes a root menu; sortOrder
// counts from 0 among the menus of the same parent.
Json menu(const char* id, const std::string& title, const char* parentId, int sortOrder)
{
    Json m = Json::object();
    m["id"] = id;
    m["title"] = title;
    // The test is needed because building JSON text from a null char pointer is not allowed.
    m["parentId"] = parentId ? Json(parentId) : Json(nullptr);
    m["sortOrder"] = sortOrder;
    m["colorHex"] = nullptr;
    m["isPublished"] = true;
    return m;
}

// number appears in the title and counts from 1, while sortOrder is the position in the menu and
// counts from 0. The caller must give an id that is unique within the packs.
Json note(const std::string& id, const char* menuId, int number, int sortOrder)
{
    const std::string n = std::to_string(number);
    Json c = Json::object();
    c["id"] = id;
    c["menuNodeId"] = menuId;
    c["type"] = "note";
    c["title"] = marked(("Örnek not " + n).c_str());
    c["sortOrder"] = sortOrder;
    c["createdAt"] = kCreatedAt;
    c["noteText"] = std::string(kMark)
                    + ".\n\nBu not, veri paketinin biçimini göstermek için geliştiricilerin "
                      "yazdığı bir örnektir. Hiçbir bilgisi gerçek değildir; mesleki bir karar için kullanılmaz.";
    c["linkUrl"] = nullptr;
    c["fileId"] = nullptr;
    c["filePath"] = nullptr;
    c["fileName"] = nullptr;
    c["source"] = marked("RUDO geliştiricileri");
    c["sourceDate"] = nullptr;
    c["reviewStatus"] = nullptr;
    return c;
}

// The first menus: five groups, each with its children, in order.
struct MenuGroup {
    // These are plain pointers without ownership; firstMenus() fills them with string literals,
    // which live as long as the program.
    const char* id;
    const char* title;
    std::vector<std::pair<const char*, const char*>> children;
};

const std::vector<MenuGroup>& firstMenus()
{
    // Built once, on the first call. The position of a group or child in this list becomes its
    // sortOrder in writeMainPack(), so moving an entry changes the menu order, while the ids stay
    // the same.
    static const std::vector<MenuGroup> groups{
        {"m-hukuk",
         "HUKUK",
         {{"m-hukuk-yasalar", "YASALAR"},
          {"m-hukuk-yonetmelikler", "YÖNETMELİKLER"},
          {"m-hukuk-tuzukler", "TÜZÜKLER"},
          {"m-hukuk-diger", "DİĞER"}}},
        {"m-sgk",
         "SGK",
         {{"m-sgk-protokol", "PROTOKOL"},
          {"m-sgk-sut", "SUT"},
          {"m-sgk-sut-ekleri", "SUT EKLERİ"},
          {"m-sgk-ed-normal", "ED-NORMAL"},
          {"m-sgk-ed-onkoloji", "ED-ONKOLOJİ"},
          {"m-sgk-resmi-yazismalar", "RESMİ YAZIŞMALAR"}}},
        {"m-bilimsel",
         "BİLİMSEL",
         {{"m-bilimsel-icd10", "ICD-10"},
          {"m-bilimsel-icd11", "ICD-11"},
          {"m-bilimsel-atc", "ATC"},
          {"m-bilimsel-nfc", "NFC"}}},
        {"m-eczane", "ECZANE", {{"m-eczane-kisitli-dagitim", "KISITLI DAĞITIM"}}},
        {"m-edebiyat", "EDEBİYAT", {{"m-edebiyat-deneme", "DENEME"}}},
    };
    return groups;
}

struct DrugRows {
    std::vector<Json> drugs;
    // Counts rows of the product list alone; rows passed over in the licensed-product list are not
    // included.
    int skipped = 0;
};

// Works in two passes: the licensed-product list first fills a map from barcode to substance, then
// each usable row of the product list becomes one record that looks up its substance there.
DrugRows readDrugs(const QString& skrsPath, const QString& ruhsatPath)
{
    const Table ruhsat = readTable(ruhsatPath);
    const int rBarcode = ruhsat.column(QStringLiteral("barkod"));
    const int rSubstance = ruhsat.column(QStringLiteral("etkin_madde"));
    // A barcode listed more than once with different substances names none.
    QHash<QString, std::optional<QString>> substances;
    for (const QStringList& row : ruhsat.rows) {
        const QString barcode = row[rBarcode].trimmed();
        const QString substance = row[rSubstance].trimmed();
        // A row without a substance says nothing about the barcode, so it neither adds an entry
        // nor counts as a conflict.
        if (barcode.isEmpty() || substance.isEmpty())
            continue;
        // An entry has three states: absent, one substance, or nullopt for a conflict. Rows A, A
        // keep A; rows A, B give nullopt, and a later A leaves it so, because nullopt differs from
        // every text.
        const auto it = substances.constFind(barcode);
        if (it == substances.constEnd())
            substances.insert(barcode, substance);
        else if (*it != substance)
            substances[barcode] = std::nullopt;
    }

    const Table skrs = readTable(skrsPath);
    const int name = skrs.column(QStringLiteral("ilac_adi"));
    const int barcode = skrs.column(QStringLiteral("barkod"));
    const int atc = skrs.column(QStringLiteral("atc_kodu"));
    const int atcName = skrs.column(QStringLiteral("atc_adi"));
    const int company = skrs.column(QStringLiteral("firma_adi"));
    const int prescription = skrs.column(QStringLiteral("recete_turu"));
    static const QRegularExpression digits(QStringLiteral("^[0-9]{12,13}$"));
    DrugRows out;
    QSet<QString> seen;
    for (const QStringList& row : skrs.rows) {
        const QString code = row[barcode].trimmed();
        const QString title = row[name].trimmed();
        // The barcode is remembered after these checks, so the first usable row wins. A row with a
        // valid barcode but no name does not block a later complete row with the same barcode.
        if (!digits.match(code).hasMatch() || title.isEmpty() || seen.contains(code)) {
            ++out.skipped;
            continue;
        }
        seen.insert(code);
        Json d = Json::object();
        d["barcode"] = s(code);
        d["name"] = s(title);
        d["inEk4a"] = false;
        // Leaves the key out when the cell is blank, so a reader finds no field instead of an
        // empty text.
        const auto optional = [&](const char* key, const QString& value) {
            if (!value.trimmed().isEmpty())
                d[key] = s(value.trimmed());
        };
        // Both tests are needed: the barcode may be missing from the map, or be there with nullopt
        // because its substances conflict. In either case the record gets no activeSubstance.
        if (const auto it = substances.constFind(code); it != substances.constEnd() && it->has_value())
            d["activeSubstance"] = s(**it);
        optional("atc", row[atc]);
        optional("atcName", row[atcName]);
        optional("company", row[company]);
        optional("prescriptionType", row[prescription]);
        // A fixed value, not read from a column: the tool expects the list of active products as
        // its input.
        d["eRxStatus"] = "Aktif";
        out.drugs.push_back(std::move(d));
    }
    return out;
}

Json drugMeta()
{
    Json source = Json::object();
    source["name"] = "TİTCK SKRS e-reçete ilaç listesi";
    source["info"] = "09.06.2025 tarihli aktif ürünler listesi; geri ödeme (SUT EK-4/A) ve iskonto bilgisi "
                     "içermez.";
    Json meta = Json::object();
    meta["builtAt"] = "2025-06-09";
    meta["discountTiers"] = Json::array();
    // The single source is still written as an array, so the field keeps the shape of a list.
    meta["sources"] = Json::array({source});
    meta["reimbursementData"] = false;
    return meta;
}

// These figures go into the header line, which is written before the records, so the caller has to
// know them in advance and they must agree with the lines that follow.
Json counts(size_t menus, size_t contents, size_t drugs, size_t codes)
{
    Json c = Json::object();
    c["menus"] = menus;
    c["contents"] = contents;
    c["drugs"] = drugs;
    c["codes"] = codes;
    return c;
}

// Builds the menus and notes in memory first, because the header has to carry their number, and
// then writes all records in one go.
void writeMainPack(const QString& path, const std::vector<Json>& drugs)
{
    std::vector<Json> menus;
    // Runs on after the groups: the five groups take 0 to 4, and the sample branch gets 5. With 16
    // children and four sample menus the pack holds 25 menus.
    int rootOrder = 0;
    for (const MenuGroup& group : firstMenus()) {
        menus.push_back(menu(group.id, group.title, nullptr, rootOrder++));
        // Starts again at 0 for each group, since the order applies among the children of one
        // parent.
        int childOrder = 0;
        for (const auto& [id, title] : group.children)
            menus.push_back(menu(id, title, group.id, childOrder++));
    }
    menus.push_back(menu("ornek", kMark, nullptr, rootOrder++));
    menus.push_back(menu("ornek-notlar", marked("Örnek notlar"), "ornek", 0));
    menus.push_back(menu("ornek-kodlar", marked("Örnek kod listesi"), "ornek", 1));
    // Left without content here; it is the place where the menu of the extra pack is attached.
    menus.push_back(menu(kExtraRoot, marked("Örnek ek paket"), "ornek", 2));

    std::vector<Json> contents;
    for (int i = 1; i <= 3; ++i)
        contents.push_back(note("ornek-not-" + std::to_string(i), "ornek-notlar", i, i - 1));

    // A flat array in which code and title alternate: "ORN-001", its title, "ORN-002", its title
    // and so on, six elements for three codes. The order matters, as nothing else ties a title to
    // its code.
    Json entries = Json::array();
    for (int i = 1; i <= 3; ++i) {
        const std::string n = std::to_string(i);
        entries.push_back("ORN-00" + n);
        entries.push_back(marked(("Örnek kod " + n).c_str()));
    }
    Json codeList = Json::object();
    // Must equal the id of the code-list menu added above.
    codeList["m"] = "ornek-kodlar";
    codeList["e"] = entries;

    Json header = Json::object();
    header["format"] = "rudo-data-pack";
    header["version"] = kVersion;
    header["createdAt"] = kCreatedAt;
    // The final 1 stands for the single code-list record, not for the three codes inside it.
    header["counts"] = counts(menus.size(), contents.size(), drugs.size(), 1);

    PackWriter w(path, PackWriter::Options{});
    w.header(header);
    // Each parent was added before its children, so the menus go out in that order, and notes and
    // code list follow the menus they refer to.
    for (const Json& m : menus)
        w.record("m", m);
    for (const Json& c : contents)
        w.record("c", c);
    w.record("x", codeList);
    w.record("dm", drugMeta());
    for (const Json& d : drugs)
        w.record("d", d);
    // Needed for a complete file: the destructor frees the zlib state but writes neither the
    // compressed data still held back nor the gzip trailer.
    w.finish();
}

void writeExtraPack(const QString& path)
{
    Json extra = Json::object();
    extra["id"] = kExtraId;
    extra["root"] = kExtraRoot;
    Json header = Json::object();
    header["format"] = "rudo-data-pack";
    header["version"] = kVersion;
    header["createdAt"] = kCreatedAt;
    // Fixed figures for the one menu and three notes written below; a change there must be
    // repeated here. The root menu belongs to the main pack and is not counted.
    header["counts"] = counts(1, 3, 0, 0);
    header["extra"] = extra;

    PackWriter w(path, PackWriter::Options{});
    w.header(header);
    // Its parent is in the other pack, so the extra finds its place only where the main pack's
    // menus are present.
    w.record("m", menu("ornek-ek-notlar", marked("Ek paketin notları"), kExtraRoot, 0));
    for (int i = 1; i <= 3; ++i)
        w.record("c", note("ornek-ek-not-" + std::to_string(i), "ornek-ek-notlar", i, i - 1));
    w.finish();
}

struct FileFacts {
    qint64 bytes = 0;
    std::string sha256;
};

// Reads the finished file back from disk, so size and digest describe the compressed bytes. The
// writer must have finished before; its data would otherwise be incomplete.
FileFacts facts(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure("okunamadı: " + path.toStdString());
    const QByteArray bytes = file.readAll();
    return {bytes.size(), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString()};
}

// Describes the main pack at the top level and the extra in the "extras" list. The root and
// version entries repeat what the extra's own header says, taken from the same constants.
void writeManifest(const QString& path, const FileFacts& pack, const FileFacts& extraPack)
{
    Json extra = Json::object();
    extra["id"] = kExtraId;
    extra["title"] = marked("Örnek ek paket");
    extra["file"] = kExtraFile;
    extra["bytes"] = extraPack.bytes;
    extra["sha256"] = extraPack.sha256;
    extra["root"] = kExtraRoot;
    extra["version"] = kVersion;
    extra["bundled"] = true;
    Json manifest = Json::object();
    manifest["format"] = "rudo-data-pack-manifest";
    manifest["version"] = kVersion;
    manifest["file"] = kPackFile;
    manifest["bytes"] = pack.bytes;
    manifest["sha256"] = pack.sha256;
    manifest["extras"] = Json::array({extra});
    // Indented by two blanks and closed with a line end, unlike the compact records in the packs.
    const std::string text = manifest.dump(2) + "\n";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.flush())
        throw Failure("yazılamadı: " + path.toStdString());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "kullanım: sample_data_pack SKRS_TSV RUHSAT_TSV ÇIKTI_KLASÖRÜ\n");
        return 2;
    }
    try {
        // Both inputs are read before the folder or a file is touched, so a bad input leaves
        // earlier output as it was.
        const DrugRows rows = readDrugs(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
        const QDir out(QString::fromLocal8Bit(argv[3]));
        if (!out.exists() && !QDir().mkpath(out.path()))
            throw Failure("klasör oluşturulamadı: " + out.path().toStdString());
        const QString packPath = out.filePath(QLatin1String(kPackFile));
        const QString extraPath = out.filePath(QLatin1String(kExtraFile));
        writeMainPack(packPath, rows.drugs);
        writeExtraPack(extraPath);
        // Comes last because facts() needs both packs closed on disk. If a pack fails, the
        // exception skips this step and no new manifest is written.
        writeManifest(out.filePath(QStringLiteral("manifest.json")), facts(packPath), facts(extraPath));
        std::fprintf(stderr, "sample_data_pack: %zu ilaç yazıldı, %d satır atlandı\n", rows.drugs.size(), rows.skipped);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sample_data_pack: %s\n", e.what());
        return 1;
    }
}
