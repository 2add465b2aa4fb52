/*
 * Turns a court case into the text of a note and back, and gives the case views their labels,
 * short texts and titles. toNoteText() writes the marker and then an entry for each filled field;
 * tryParse() finds the fields again by the same labels, so both go through the constants below.
 * Dates leave through formatDate() and come back through parseDate(). Text that cannot be read as
 * a case, a date or a relevance gives an empty optional.
 */
#include "central/legal_case.h"

#include <QHash>
#include <QRegularExpression>

namespace rudo {
namespace {

// tryParse() takes a note for a case only when it starts with exactly this text, so another marker
// would shut out notes already stored.
const QString kMarker = QStringLiteral("§§LAB§§");

namespace label {
const QString takeaways = QStringLiteral("Eczacı İçin Sonuç");
// Read but not written: tryParse() falls back to this label when a note lacks the current one, and
// toNoteText() then writes the text under the current one.
const QString oldTakeaways = QStringLiteral("Eczacılar İçin Çıkarımlar");
const QString result = QStringLiteral("Sonuç");
const QString caseType = QStringLiteral("Dava Türü");
const QString court = QStringLiteral("Mahkeme / Yargı Mercii");
const QString caseNo = QStringLiteral("Esas No");
const QString decisionNo = QStringLiteral("Karar No");
const QString decisionDate = QStringLiteral("Karar Tarihi");
const QString parties = QStringLiteral("Taraflar");
const QString subject = QStringLiteral("Konu / Uyuşmazlık");
const QString summary = QStringLiteral("Olay Özeti");
const QString reasoning = QStringLiteral("Gerekçe ve Hukuki Değerlendirme");
const QString legislation = QStringLiteral("İlgili Mevzuat");
const QString judgement = QStringLiteral("Hüküm");
const QString relevance = QStringLiteral("Alaka");
const QString source = QStringLiteral("Kaynak");
} // namespace label

QString rightTrimmed(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

} // namespace

QString caseRelevanceLabel(CaseRelevance relevance)
{
    switch (relevance) {
    case CaseRelevance::uncertain:
        return QStringLiteral("İlgisi şüpheli — kontrol edilmeli");
    case CaseRelevance::unrelated:
        return QStringLiteral("İlgisiz görünüyor (kelime metinde tesadüfen geçiyor)");
    case CaseRelevance::relevant:
        break;
    }
    return QStringLiteral("Eczacılıkla ilgili");
}

std::optional<CaseRelevance> relevanceFromLabel(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (CaseRelevance r : {CaseRelevance::relevant, CaseRelevance::uncertain, CaseRelevance::unrelated})
        if (t == caseRelevanceLabel(r))
            return r;
    // The order of the tests decides mixed texts: one with both "şüpheli" and "ilgili" is
    // uncertain, because doubt is looked for first.
    const QString lower = t.toLower();
    if (lower.startsWith(QStringLiteral("ilgisiz")))
        return CaseRelevance::unrelated;
    if (lower.contains(QStringLiteral("şüpheli")))
        return CaseRelevance::uncertain;
    const qsizetype related = lower.indexOf(QStringLiteral("ilgili"));
    // The 6 below is the length of "ilgili", so only a "değil" behind the word counts. In
    // "eczacılıkla ilgili değil" the word is found at 12, the search goes on from 18 and finds
    // "değil" at 19.
    if (related >= 0) {
        // "… ilgili değil" says the opposite of "ilgili".
        if (lower.indexOf(QStringLiteral("değil"), related + 6) >= 0)
            return CaseRelevance::unrelated;
        return CaseRelevance::relevant;
    }
    return std::nullopt;
}

QString briefText(const QString& text, int maxChars)
{
    const QString flat = text.simplified();
    if (flat.size() <= maxChars)
        return flat;
    const QString cut = flat.left(maxChars);
    // Walks back from one before the last character, so that at(i + 1) exists. A mark counts only
    // with white space behind it: the point in "1.5" is passed over, and so is a mark that ends
    // the cut.
    for (qsizetype i = cut.size() - 2; i >= 0; --i) {
        const QChar c = cut.at(i);
        if ((c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?')) && cut.at(i + 1).isSpace()) {
            const qsizetype end = i + 2; // up to and including the white space
            // With maxChars 320 the threshold is 128: a mark at index 127 gives end 129 and is
            // taken, one at 126 gives 128 and is not. The search then stops, since earlier marks
            // would leave even less text.
            if (end > 0.4 * maxChars)
                return cut.left(end).trimmed();
            break;
        }
    }
    qsizetype at = cut.lastIndexOf(QLatin1Char(' '));
    if (at <= 0)
        at = maxChars;
    return cut.left(at).trimmed() + QStringLiteral("…");
}

const QStringList& LegalCase::caseTypes()
{
    // The first entry is also the default type of a new LegalCase. LegalCaseService::save() uses
    // the type as a folder title, so after a change of wording new cases would go to a different
    // folder than the old ones.
    static const QStringList types = {
        QStringLiteral("Ceza Davaları"),
        QStringLiteral("Hukuk ve Tazminat Davaları"),
        QStringLiteral("İdari Davalar (SGK, İl Sağlık Müdürlüğü, TİTCK)"),
        QStringLiteral("Disiplin ve Meslek Etiği"),
        QStringLiteral("Ticari ve İş Hukuku Davaları"),
        QStringLiteral("Tüketici ve Rekabet Davaları"),
    };
    return types;
}

const QStringList& LegalCase::caseResults()
{
    static const QStringList results = {
        QStringLiteral("Kabul"),        QStringLiteral("Ret"),
        QStringLiteral("Kısmen Kabul"), QStringLiteral("Beraat"),
        QStringLiteral("Mahkûmiyet"),   QStringLiteral("HAGB (hükmün açıklanmasının geri bırakılması)"),
        QStringLiteral("İptal"),        QStringLiteral("Bozma"),
        QStringLiteral("Onama"),        QStringLiteral("Düşme"),
        QStringLiteral("Diğer"),
    };
    return results;
}

QString LegalCase::formatDate(const QDate& date) { return date.toString(QStringLiteral("dd.MM.yyyy")); }

QString LegalCase::toNoteText() const
{
    const std::pair<const QString&, QString> fields[] = {
        {label::takeaways, takeaways},
        {label::result, result},
        {label::caseType, caseType},
        {label::court, court},
        {label::caseNo, caseNo},
        {label::decisionNo, decisionNo},
        {label::decisionDate, decisionDate ? formatDate(*decisionDate) : QString()},
        {label::parties, parties},
        {label::subject, subject},
        {label::summary, summary},
        {label::reasoning, reasoning},
        {label::legislation, legislation},
        {label::judgement, judgement},
        {label::relevance, relevance},
        {label::source, source},
    };
    QStringList lines{kMarker};
    for (const auto& [name, raw] : fields) {
        QString value = raw;
        // tryParse() takes a line with "|" for the start of a new field, so a bar on a later line
        // of a value would split the value there.
        value.replace(QLatin1Char('|'), QChar(0x00A6));
        value = value.trimmed();
        if (!value.isEmpty())
            lines.append(name + QLatin1Char('|') + value);
    }
    return lines.join(QLatin1Char('\n'));
}

std::optional<LegalCase> LegalCase::tryParse(const QString& text, const QString& title)
{
    if (!text.startsWith(kMarker))
        return std::nullopt;
    QHash<QString, QString> values;
    QString current;
    bool started = false;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line == kMarker)
            continue;
        // A line with a bar opens a field, and lines without one continue it: "Hüküm|a" followed
        // by "b" gives "a", a line break and "b". Blank lines are dropped, text before the first
        // field is ignored, and a label that comes twice keeps its last value.
        const qsizetype bar = line.indexOf(QLatin1Char('|'));
        if (bar >= 0) {
            current = line.left(bar).trimmed();
            values.insert(current, line.mid(bar + 1).trimmed());
            started = true;
        } else if (started && !line.trimmed().isEmpty()) {
            values[current] += QLatin1Char('\n') + rightTrimmed(line);
        }
    }
    if (!values.contains(label::caseType) || !values.contains(label::court))
        return std::nullopt;
    LegalCase c;
    c.title = title;
    c.caseType = values.value(label::caseType);
    c.court = values.value(label::court);
    c.caseNo = values.value(label::caseNo);
    c.decisionNo = values.value(label::decisionNo);
    c.decisionDate = parseDate(values.value(label::decisionDate));
    c.parties = values.value(label::parties);
    c.subject = values.value(label::subject);
    c.summary = values.value(label::summary);
    c.result = values.value(label::result);
    c.reasoning = values.value(label::reasoning);
    c.legislation = values.value(label::legislation);
    c.takeaways = values.contains(label::takeaways) ? values.value(label::takeaways)
                                                    : values.value(label::oldTakeaways);
    c.judgement = values.value(label::judgement);
    c.relevance = values.value(label::relevance);
    c.source = values.value(label::source);
    return c;
}

std::optional<QDate> LegalCase::parseDate(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,2})\\.([0-9]{1,2})\\.([0-9]{4})$"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    // Counting from the first of January keeps addMonths() from shortening the day to fit a month.
    // 99.99.2024 becomes 1 March 2032 after 98 months and 7 June 2032 after 98 more days.
    const int day = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const int year = m.captured(3).toInt();
    // Out-of-range values roll over the calendar, as a date constructor that
    // carries would: month 13 is January of the next year, day 0 the last
    // day of the month before.
    const QDate rolled = QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
    // Year 0000 passes the pattern but is not a year QDate knows, so it ends here.
    if (!rolled.isValid())
        return std::nullopt;
    return rolled;
}

QString LegalCase::displayTitle() const
{
    const QString t = title.trimmed();
    if (!t.isEmpty())
        return t;
    // Blank parts leave no gap: court "X" and case number "2020/1" without a decision number give
    // "X · E. 2020/1". The subject is used only when all three are blank.
    QStringList parts;
    if (const QString c = court.trimmed(); !c.isEmpty())
        parts << c;
    if (const QString e = caseNo.trimmed(); !e.isEmpty())
        parts << QStringLiteral("E. ") + e;
    if (const QString k = decisionNo.trimmed(); !k.isEmpty())
        parts << QStringLiteral("K. ") + k;
    if (!parts.isEmpty())
        return parts.join(QStringLiteral(" · "));
    if (const QString s = subject.trimmed(); !s.isEmpty())
        return s;
    return QStringLiteral("Dava kaydı");
}

} // namespace rudo
