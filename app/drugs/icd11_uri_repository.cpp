/*
 * Loads a gzip table of code and suffix pairs once, looks codes up in it and builds the identifier
 * and browser addresses from a suffix. The first ensureLoaded() starts load(), which has the bytes
 * parsed through runHeavy, installs the table in the shared State and then completes the completer
 * its callers wait on. Any failure installs an empty table, so isLoaded() becomes true and lookups
 * find nothing.
 */
#include "drugs/icd11_uri_repository.h"

#include "core/asset_store.h"
#include "core/completer.h"
#include "core/gzip.h"
#include "core/run_heavy.h"
#include "core/service_registry.h"

#include <QStringDecoder>
#include <QStringList>

namespace rudo {

// The completer exists from the start of a load and the table only from its end, so a completer
// without a table means a load in progress.
struct Icd11UriRepository::State {
    std::optional<QHash<QString, QString>> table;
    std::optional<Completer<>> loaded;
};

namespace {

QHash<QString, QString> parseBytes(QByteArray gzipped)
{
    QHash<QString, QString> table;
    try {
        const QByteArray bytes = gunzip(gzipped);
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder.decode(bytes);
        if (decoder.hasError())
            return {};
        qsizetype start = 0;
        const qsizetype n = text.size();
        // The bound includes n so that a last line without a line end is handled too. After a
        // final LF, start equals n and the pass sees one empty line, which is skipped.
        while (start <= n) {
            // Lines end at LF, CR LF or CR.
            qsizetype end = start;
            while (end < n && text[end] != QLatin1Char('\n') && text[end] != QLatin1Char('\r'))
                ++end;
            const QStringView line = QStringView(text).mid(start, end - start);
            if (!line.isEmpty() && !line.startsWith(QLatin1Char('#'))) {
                const qsizetype tab = line.indexOf(QLatin1Char('\t'));
                // Rejects both a line without a tab (-1) and one with an empty code (0). The code
                // is stored untrimmed, so it must be upper case without outer blanks for ek() to
                // find it; a repeated code keeps its last suffix.
                if (tab > 0)
                    table.insert(line.left(tab).toString(), line.mid(tab + 1).trimmed().toString());
            }
            if (end < n && text[end] == QLatin1Char('\r') && end + 1 < n && text[end + 1] == QLatin1Char('\n'))
                ++end;
            start = end + 1;
        }
    } catch (const std::exception&) {
        return {};
    }
    return table;
}

// Reads and parses the asset away from the UI thread, then installs the table
// (into the state the load was started for, which a reset may have orphaned).
QCoro::Task<> load(std::shared_ptr<Icd11UriRepository::State> state)
{
    QHash<QString, QString> table;
    try {
        const std::optional<QByteArray> bytes = AssetStore::read(Icd11UriRepository::kAssetPath);
        if (bytes) {
            auto parsing = runHeavy(&parseBytes, *bytes, true);
            table = co_await std::move(parsing);
        }
    } catch (const std::exception&) {
        table.clear();
    }
    // The table goes in before the completer fires, so that whoever resumes from ensureLoaded()
    // finds it there.
    state->table = std::move(table);
    state->loaded->complete();
}

} // namespace

Icd11UriRepository& Icd11UriRepository::instance()
{
    static RegisteredService<Icd11UriRepository> repository(QStringLiteral("Icd11UriRepository"));
    return repository.get([] {
        auto* r = new Icd11UriRepository;
        r->m_state = std::make_shared<State>();
        return r;
    });
}

QCoro::Task<> Icd11UriRepository::ensureLoaded()
{
    if (!m_state->loaded) {
        // Must precede load(): when the asset cannot be read, load() reaches complete() without
        // suspending, and the completer has to exist by then.
        m_state->loaded.emplace();
        load(m_state); // runs on; the completer tells every caller when it is done
    }
    return m_state->loaded->future();
}

bool Icd11UriRepository::isLoaded() const { return m_state->table.has_value(); }

std::optional<QString> Icd11UriRepository::ek(const QString& code) const
{
    if (!m_state->table)
        return std::nullopt;
    const auto it = m_state->table->constFind(code.trimmed().toUpper());
    if (it == m_state->table->constEnd())
        return std::nullopt;
    return *it;
}

QHash<QString, QString> Icd11UriRepository::parse(const QByteArray& gzipped) { return parseBytes(gzipped); }

QString icd11Uri(const QString& ek) { return kIcdIdentifierHost + QStringLiteral("/icd/release/11/mms/") + ek; }

// A suffix "12/other" gives "#12/mms/other" at the end of the link, and "12" alone gives "#12".
QString icd11TarayiciBaglantisi(const QString& ek)
{
    const QStringList segments = ek.split(QLatin1Char('/'));
    QString link = kIcdBrowserHost + QStringLiteral("/browse/latestrelease/mms/en#") + segments.first();
    if (segments.size() >= 2)
        link += QStringLiteral("/mms/") + segments.mid(1).join(QLatin1Char('/'));
    return link;
}

} // namespace rudo
