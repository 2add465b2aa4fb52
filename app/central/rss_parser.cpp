#include "central/rss_parser.h"

#include "core/app_errors.h"
#include "core/safe_link.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <QXmlStreamReader>

#include <vector>

namespace rudo {

namespace {

const QString kNotXml = QStringLiteral("Akış geçerli XML değil.");
const QString kDeclarations = QStringLiteral("Akış okunamadı; kendi tanımlarını (DTD) içeren akışlar kabul edilmiyor.");
const QString kTooDeep = QStringLiteral("Akış okunamadı; iç içe öğeleri çok derin.");
const QString kTooLarge = QStringLiteral("Akış okunamadı; içeriği çok büyük.");

// A feed nests a few elements deep (an XHTML entry body some more). Deeper
// nesting is refused: each element's text spans all below it, so reading the
// entries of deeply nested items would take time by the square of the depth.
constexpr std::size_t kMaxDepth = 64;
// The text kept for the elements; without declared entities it is never longer
// than the feed, and a fetched feed is at most a few megabytes.
constexpr qsizetype kMaxTextChars = qsizetype(16) * 1024 * 1024;

// The document as a flat element tree in document order (a parent before its
// children). The text of all character data is kept once, in document order;
// an element's text content is the stretch between its start and its end.
struct Element {
    QString localName;
    QXmlStreamAttributes attributes; // kept for "link" elements only
    qsizetype textBegin = 0;
    qsizetype textEnd = 0;
    std::vector<int> children;
};

struct Document {
    std::vector<Element> elements;
    QString text;

    QString textOf(const Element& e) const { return text.mid(e.textBegin, e.textEnd - e.textBegin); }

    // The first direct child with exactly that local name.
    const Element* firstChild(const Element& parent, QStringView name) const
    {
        for (int index : parent.children)
            if (elements[std::size_t(index)].localName == name)
                return &elements[std::size_t(index)];
        return nullptr;
    }
    QString childText(const Element& parent, QStringView name) const
    {
        const Element* child = firstChild(parent, name);
        return child ? textOf(*child).trimmed() : QString();
    }
};

// "dc:date" -> "date"; a colon in the first place is part of the name.
QString localNameOf(QStringView qualified)
{
    const qsizetype colon = qualified.indexOf(QLatin1Char(':'));
    return (colon > 0 ? qualified.mid(colon + 1) : qualified).toString();
}

bool isTrimmable(QChar c) { return c.isSpace() || c == QChar(0xFEFF); }

QString trimFeed(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmable(text[begin]))
        ++begin;
    while (end > begin && isTrimmable(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

Document readDocument(const QString& text)
{
    Document doc;
    QXmlStreamReader reader(text);
    // Prefixes are read as written: a feed that uses an undeclared prefix is
    // still read, as by the other feed readers.
    reader.setNamespaceProcessing(false);
    std::vector<int> open;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // A document type with declarations of its own (entities that would
            // be expanded wherever they are named, default attributes) is
            // refused before anything in it is used; a bare one naming an
            // outside definition (as RSS 0.91 feeds carry) declares nothing.
            if (reader.text().contains(QLatin1Char('[')) || !reader.entityDeclarations().isEmpty()
                || !reader.notationDeclarations().isEmpty())
                throw FormatError(kDeclarations);
            break;
        case QXmlStreamReader::StartElement: {
            if (open.size() >= kMaxDepth)
                throw FormatError(kTooDeep);
            const int index = int(doc.elements.size());
            Element e;
            e.localName = localNameOf(reader.qualifiedName());
            if (e.localName == QLatin1String("link"))
                e.attributes = reader.attributes();
            e.textBegin = doc.text.size();
            doc.elements.push_back(std::move(e));
            if (!open.empty())
                doc.elements[std::size_t(open.back())].children.push_back(index);
            open.push_back(index);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.empty()) {
                doc.elements[std::size_t(open.back())].textEnd = doc.text.size();
                open.pop_back();
            }
            break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            if (!open.empty()) {
                if (doc.text.size() + reader.text().size() > kMaxTextChars)
                    throw FormatError(kTooLarge);
                doc.text += reader.text();
            }
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        throw FormatError(kNotXml);
    return doc;
}

std::optional<QString> itemLink(const Document& doc, const Element& item)
{
    // Only the first "link" counts, even when it carries its address in an
    // attribute (an "atom:link" before the plain one).
    const Element* link = doc.firstChild(item, u"link");
    if (!link)
        return std::nullopt;
    return safeHttpLink(doc.textOf(*link).trimmed());
}

std::optional<QString> entryLink(const Document& doc, const Element& entry)
{
    for (int index : entry.children) {
        const Element& child = doc.elements[std::size_t(index)];
        if (child.localName != QLatin1String("link"))
            continue;
        if (child.attributes.hasAttribute(QStringLiteral("rel"))
            && child.attributes.value(QStringLiteral("rel")) != QLatin1String("alternate"))
            continue;
        if (auto link = safeHttpLink(child.attributes.value(QStringLiteral("href")).toString()))
            return link;
    }
    return std::nullopt;
}

std::optional<FeedEntry> readEntry(const Document& doc, const Element& e)
{
    const bool isItem = e.localName == QLatin1String("item");
    FeedEntry entry;
    entry.title = cleanFeedText(doc.childText(e, u"title"));
    const std::optional<QString> link = isItem ? itemLink(doc, e) : entryLink(doc, e);
    if (entry.title.isEmpty() || !link)
        return std::nullopt;
    entry.link = *link;
    entry.source = cleanFeedText(doc.childText(e, u"source"));
    const QString suffix = QStringLiteral(" - ") + entry.source;
    if (!entry.source.isEmpty() && entry.title.endsWith(suffix)) {
        entry.title.chop(suffix.size());
        entry.title = entry.title.trimmed();
    }
    QString dateText = doc.childText(e, isItem ? u"pubDate" : u"updated");
    if (dateText.isEmpty())
        dateText = doc.childText(e, isItem ? u"date" : u"published");
    entry.date = parseFeedDate(dateText);
    return entry;
}

std::optional<QDateTime> parseIsoDate(const QString& text)
{
    static const QRegularExpression iso(QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})"
                                                       "(?:[T ]([0-9]{2}):([0-9]{2})(?::([0-9]{2})(?:[.,]([0-9]+))?)?"
                                                       "\\s*(Z|[+-][0-9]{2}:?[0-9]{2})?)?$"));
    const QRegularExpressionMatch m = iso.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    int ms = 0;
    if (m.hasCaptured(7))
        ms = m.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt();
    const QTime time = m.hasCaptured(4) ? QTime(m.captured(4).toInt(), m.captured(5).toInt(),
                                                m.hasCaptured(6) ? m.captured(6).toInt() : 0, ms)
                                        : QTime(0, 0);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QString zone = m.captured(8);
    if (zone.isEmpty())
        return QDateTime(date, time, Qt::LocalTime).toUTC();
    QDateTime utc(date, time, Qt::UTC);
    if (zone != QLatin1String("Z")) {
        const QString digits = QString(zone.mid(1)).remove(QLatin1Char(':'));
        const int minutes = digits.left(2).toInt() * 60 + digits.mid(2).toInt();
        utc = utc.addSecs(qint64(zone.startsWith(QLatin1Char('+')) ? -minutes : minutes) * 60);
    }
    return utc;
}

std::optional<QDateTime> parseRfcDate(const QString& text)
{
    static const QRegularExpression rfc(
        QStringLiteral("([0-9]{1,2})\\s+([A-Za-z]{3})[a-z]*\\s+([0-9]{4})\\s+([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?"
                       "\\s*(GMT|UTC|UT|Z|[+-][0-9]{4})?"));
    const QRegularExpressionMatch m = rfc.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    static const QStringList months = {QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"),
                                       QStringLiteral("apr"), QStringLiteral("may"), QStringLiteral("jun"),
                                       QStringLiteral("jul"), QStringLiteral("aug"), QStringLiteral("sep"),
                                       QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dec")};
    const qsizetype month = months.indexOf(m.captured(2).toLower());
    if (month < 0)
        return std::nullopt;
    // Calendar arithmetic without range checks: a day or hour beyond its range
    // carries over ("31 Feb" is 2 March in a leap year).
    QDateTime utc(QDate(m.captured(3).toInt(), 1, 1), QTime(0, 0), Qt::UTC);
    utc = utc.addMonths(int(month)).addDays(m.captured(1).toInt() - 1);
    qint64 seconds = qint64(m.captured(4).toInt()) * 3600 + qint64(m.captured(5).toInt()) * 60;
    if (m.hasCaptured(6))
        seconds += m.captured(6).toInt();
    const QString zone = m.captured(7);
    if (zone.startsWith(QLatin1Char('+')) || zone.startsWith(QLatin1Char('-'))) {
        const qint64 offset = (zone.mid(1, 2).toInt() * 60 + zone.mid(3, 2).toInt()) * 60;
        seconds += zone.startsWith(QLatin1Char('+')) ? -offset : offset;
    }
    return utc.addSecs(seconds);
}

} // namespace

QList<FeedEntry> parseFeed(const QString& text)
{
    const Document doc = readDocument(trimFeed(text));
    QList<FeedEntry> entries;
    for (const Element& e : doc.elements) {
        if (e.localName != QLatin1String("item") && e.localName != QLatin1String("entry"))
            continue;
        if (auto entry = readEntry(doc, e))
            entries.append(std::move(*entry));
    }
    return entries;
}

std::optional<QDateTime> parseFeedDate(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (auto iso = parseIsoDate(trimmed))
        return iso;
    return parseRfcDate(trimmed);
}

QString cleanFeedText(const QString& text)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression decimal(QStringLiteral("&#([0-9]+);"));
    QString out = text;
    out.replace(tag, QStringLiteral(" "));
    out.replace(QLatin1String("&amp;"), QLatin1String("&"));
    out.replace(QLatin1String("&quot;"), QLatin1String("\""));
    out.replace(QLatin1String("&apos;"), QLatin1String("'"));
    out.replace(QLatin1String("&lt;"), QLatin1String("<"));
    out.replace(QLatin1String("&gt;"), QLatin1String(">"));
    out.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    out.replace(QLatin1String("&#39;"), QLatin1String("'"));
    if (out.contains(QLatin1String("&#"))) {
        QString decoded;
        qsizetype last = 0;
        auto it = decimal.globalMatch(out);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            decoded += QStringView(out).mid(last, m.capturedStart() - last);
            bool ok = false;
            const uint code = m.captured(1).toUInt(&ok);
            // A number that is no character stays as written.
            const bool valid = ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
            if (valid) {
                const char32_t c = code;
                decoded += QString::fromUcs4(&c, 1);
            } else {
                decoded += m.captured(0);
            }
            last = m.capturedEnd();
        }
        decoded += QStringView(out).mid(last);
        out = decoded;
    }
    return out.simplified();
}

} // namespace rudo
