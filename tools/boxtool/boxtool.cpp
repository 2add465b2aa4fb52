// boxtool: a developer's view into box files.
//   boxtool dump DIR BOX [--key-base64 K]             one JSON line per record, in key order
//   boxtool put DIR BOX KEY JSON [--int-key] [--key-base64 K]
//   boxtool delete DIR BOX KEY [--int-key] [--key-base64 K]
//   boxtool compact DIR BOX [--key-base64 K]
// A box held by another process is never opened (its lock refuses it). Every
// command opens with crash recovery off: a damaged box, or an encrypted one
// opened without its key, fails instead of being cut short.
#include "storage/box.h"
#include "core/mask_home_dir.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

using namespace rudo;

namespace {

int usage()
{
    fputs("kullanım:\n"
          "  boxtool dump DIR BOX [--key-base64 K]\n"
          "  boxtool put DIR BOX KEY JSON [--int-key] [--key-base64 K]\n"
          "  boxtool delete DIR BOX KEY [--int-key] [--key-base64 K]\n"
          "  boxtool compact DIR BOX [--key-base64 K]\n",
          stderr);
    return 2;
}

int failWith(const QString& message)
{
    fprintf(stderr, "boxtool: %s\n", maskHomeDir(message).toUtf8().constData());
    return 1;
}

Record keyJson(const BoxKey& key)
{
    if (key.isInt())
        return Record(key.intValue());
    return Record(key.text().toStdString());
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
        } else {
            return usage();
        }
        BoxStore::closeAll();
    } catch (const StorageError& e) {
        BoxStore::closeAll();
        return failWith(e.message());
    }
    fflush(stdout);
    return 0;
}
