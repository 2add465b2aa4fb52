// boxtool: a developer's view into box files.
//   boxtool dump DIR BOX [--key-base64 K]             one JSON line per record, in key order
//   boxtool put DIR BOX KEY JSON [--int-key] [--key-base64 K]
//   boxtool delete DIR BOX KEY [--int-key] [--key-base64 K]
//   boxtool compact DIR BOX [--key-base64 K]
//   boxtool recover DIR BOX [--key-base64 K]          the one repair: copy aside, cut at the first bad frame
// A box held by another process is never opened (its lock refuses it). Every
// command but recover opens with crash recovery off and leaves a torn tail in
// place: a damaged box, or an encrypted one opened without its key, fails
// instead of being cut short. Opening still finishes an interrupted compaction:
// a compaction file (".hivec") without its box file is renamed to the box file;
// and it deletes a staging file (".hivenew"): a first write that never reached
// the disk.
#include "core/mask_home_dir.h"
#include "storage/box.h"
#include "storage/box_cipher.h"
#include "storage/box_files.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QtEndian>
#include <cstdio>
#include <cstring>
#include <optional>

using namespace rudo;

namespace {

int usage()
{
    fputs("kullanım:\n"
          "  boxtool dump DIR BOX [--key-base64 K]\n"
          "  boxtool put DIR BOX KEY JSON [--int-key] [--key-base64 K]\n"
          "  boxtool delete DIR BOX KEY [--int-key] [--key-base64 K]\n"
          "  boxtool compact DIR BOX [--key-base64 K]\n"
          "  boxtool recover DIR BOX [--key-base64 K]\n"
          "recover dışındaki komutlar bozuk bir kutuyu onarmaz, hata verir. Yalnızca\n"
          "recover onarır: dosyanın tamamını \"<kutu>.hive.corrupt-<zaman>\" olarak\n"
          "kopyalar, sonra dosyayı ilk bozuk çerçevede keser (son yazması yarıda\n"
          "kalmış bir dosyayı kopyasız keser: o yazma hiç onaylanmamıştı). Her komut\n"
          "kutuyu açarken yarım kalmış bir sıkıştırmayı tamamlar: kutu dosyası olmadan\n"
          "duran bir \".hivec\" dosyasının adı \".hive\" yapılır; diske hiç ulaşmamış\n"
          "ilk yazmayı tutan \".hivenew\" dosyası silinir.\n",
          stderr);
    return 2;
}

int failWith(const QString& message)
{
    fprintf(stderr, "boxtool: %s\n", maskHomeDir(message).toUtf8().constData());
    return 1;
}

void printLine(const QString& text)
{
    const QByteArray utf8 = maskHomeDir(text).toUtf8();
    fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stdout);
    fputc('\n', stdout);
}

Record keyJson(const BoxKey& key)
{
    if (key.isInt())
        return Record(key.intValue());
    return Record(key.text().toStdString());
}

// Whether the file's first frame fails its checksum under the given key (none:
// a plain box). Recovery would then keep nothing: with a wrong or missing key
// every frame of an encrypted box fails, so such a file is not touched.
bool firstFrameFails(const QString& path, const QByteArray& key)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 4)
        return false;
    const QByteArray head = f.read(4);
    uint32_t length = 0;
    memcpy(&length, head.constData(), 4);
    if (length < 8 || length > f.size())
        return false; // a torn or broken first frame: recovery keeps nothing anyway
    f.seek(0);
    const QByteArray frame = f.read(length);
    if (frame.size() != static_cast<qsizetype>(length))
        return false;
    const uint32_t seed = key.isEmpty() ? 0 : BoxCipher(key).keyCrc();
    const auto stored = qFromUnaligned<uint32_t>(frame.constData() + length - 4);
    return boxCrc32(seed, frame.constData(), length - 4) != stored;
}

int recover(const QString& name, BoxOptions options)
{
    if (!BoxStore::boxExists(name, options.directory))
        return failWith(QStringLiteral("Kutu bulunamadı: %1").arg(name));
    const QString path = boxFilePath(options.directory, name);
    if (firstFrameFails(path, options.encryptionKey))
        return failWith(QStringLiteral("%1: ilk çerçeve bile okunamıyor; anahtar eksik ya da yanlış olabilir. "
                                       "Dosya değiştirilmedi.")
                            .arg(name));
    std::optional<BoxDamage> damage;
    BoxStore::setDamageHook([&damage](const BoxDamage& d) { damage = d; });
    options.crashRecovery = true;
    const auto box = BoxStore::openBox(name, options);
    const int kept = box->length();
    if (!damage) {
        printLine(QStringLiteral("%1: kutu sağlam, %2 kayıt; değişiklik yapılmadı.").arg(name).arg(kept));
        return 0;
    }
    printLine(QStringLiteral("%1: %2 kayıt tutuldu; dosya %3 bayttan %4 bayta kesildi.")
                  .arg(name)
                  .arg(kept)
                  .arg(damage->fileSize)
                  .arg(damage->offset));
    if (damage->tornTail && damage->copyPath.isEmpty())
        printLine(QStringLiteral("Yalnızca yarıda kalmış son yazma (onaylanmamış) atıldı; kopya alınmadı."));
    else if (damage->tornTail)
        printLine(QStringLiteral("Yarıda kalmış son yazma atıldı; atılan kısımda sağlam kayıtlar da olduğu için "
                                 "dosyanın tamamı saklandı: %1")
                      .arg(damage->copyPath));
    else
        printLine(QStringLiteral("Bozuk dosyanın tamamı: %1").arg(damage->copyPath));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    QByteArray key;
    bool intKey = false;
    QStringList positional;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--key-base64")) {
            if (i + 1 >= args.size())
                return usage();
            const auto decoded = QByteArray::fromBase64Encoding(args[++i].toLatin1(),
                                                                QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                return failWith(QStringLiteral("Anahtar Base64 olarak çözülemedi."));
            key = *decoded;
        } else if (args[i] == QLatin1String("--int-key")) {
            intKey = true;
        } else {
            positional << args[i];
        }
    }
    if (positional.size() < 3)
        return usage();
    const QString command = positional[0];
    BoxOptions options;
    options.directory = positional[1];
    options.encryptionKey = key;
    options.crashRecovery = false;
    options.cutTornTail = false;
    const QString name = positional[2];

    const auto boxKey = [&](const QString& text) -> std::optional<BoxKey> {
        if (!intKey)
            return BoxKey(text);
        bool ok = false;
        const uint value = text.toUInt(&ok);
        if (!ok)
            return std::nullopt;
        return BoxKey(static_cast<uint32_t>(value));
    };

    int status = 0;
    try {
        if (command == QLatin1String("dump") && positional.size() == 3) {
            if (!BoxStore::boxExists(name, options.directory))
                return failWith(QStringLiteral("Kutu bulunamadı: %1").arg(name));
            const auto box = BoxStore::openBox(name, options);
            for (const BoxKey& k : box->keys()) {
                Record line = Record::object();
                line["key"] = keyJson(k);
                line["value"] = box->get(k).value_or(Record());
                const std::string text = line.dump(-1, ' ', false, Record::error_handler_t::replace);
                fwrite(text.data(), 1, text.size(), stdout);
                fputc('\n', stdout);
            }
        } else if (command == QLatin1String("put") && positional.size() == 5) {
            const auto k = boxKey(positional[3]);
            if (!k)
                return failWith(QStringLiteral("Geçersiz tam sayı anahtar: %1").arg(positional[3]));
            const Record value = Record::parse(positional[4].toStdString(), nullptr, false);
            if (value.is_discarded())
                return failWith(QStringLiteral("Geçersiz JSON: %1").arg(positional[4]));
            const auto box = BoxStore::openBox(name, options);
            box->put(*k, value);
            box->flush();
        } else if (command == QLatin1String("delete") && positional.size() == 4) {
            const auto k = boxKey(positional[3]);
            if (!k)
                return failWith(QStringLiteral("Geçersiz tam sayı anahtar: %1").arg(positional[3]));
            const auto box = BoxStore::openBox(name, options);
            box->remove(*k);
            box->flush();
        } else if (command == QLatin1String("compact") && positional.size() == 3) {
            const auto box = BoxStore::openBox(name, options);
            box->compact();
        } else if (command == QLatin1String("recover") && positional.size() == 3) {
            status = recover(name, options);
        } else {
            return usage();
        }
        BoxStore::closeAll();
    } catch (const StorageError& e) {
        BoxStore::closeAll();
        return failWith(e.message());
    }
    fflush(stdout);
    return status;
}
