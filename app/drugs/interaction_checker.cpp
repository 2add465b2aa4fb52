/*
 * Turns marked notes into interaction rules and matches drugs against them. buildInteractionRules
 * reduces each usable note to a severity and two folded side texts, while identityOf, free and
 * alcohol describe a drug by class keywords and substance words. identityMatchesSide joins the
 * two: rulesForDrug uses it for one drug against either side, checkInteractions for pairs of drugs
 * on opposite sides. Both return their results ordered by severity, then title. Matching is plain
 * text comparison, so words on the drug side must be in the same folded form that foldSearch gives
 * the sides.
 */
#include "drugs/interaction_checker.h"

#include "core/turkish_text.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace rudo {
namespace {

// A note has to begin with this mark to be read as a list of fields; buildInteractionRules passes
// over the others.
const QString kFieldMark = QStringLiteral("§§LAB§§");
// Bounds the climb from a menu to its ancestors, so a cycle in the parent links cannot loop
// forever. A scope title more than 63 levels above the start is not found.
constexpr int kScopeWalkLimit = 64;

// Lets a drug match whichever of the two letters a note uses: "warfarin" yields "warfarin" and
// "varfarin". All occurrences are swapped at once, so a word with both letters gives an all-v and
// an all-w form but no other mixtures. The original comes before its variants, and duplicates are
// dropped.
QStringList withSpellingAliases(const QStringList& substances)
{
    QStringList out;
    const auto add = [&out](const QString& s) {
        if (!out.contains(s))
            out.append(s);
    };
    for (const QString& s : substances) {
        add(s);
        if (s.contains(u'w'))
            add(QString(s).replace(u'w', u'v'));
        if (s.contains(u'v'))
            add(QString(s).replace(u'v', u'w'));
    }
    return out;
}

// Looks at the first character only and expects a capital. The empty string is replaced by '?', so
// at(0) is not called on it and the result is unknown.
InteractionSeverity severityOfLetter(const QString& letter)
{
    switch (letter.isEmpty() ? u'?' : letter.at(0).unicode()) {
    case u'X':
        return InteractionSeverity::x;
    case u'D':
        return InteractionSeverity::d;
    case u'C':
        return InteractionSeverity::c;
    case u'B':
        return InteractionSeverity::b;
    case u'A':
        return InteractionSeverity::a;
    default:
        return InteractionSeverity::unknown;
    }
}

// The more severe of one or two captured letters.
InteractionSeverity severityOfMatch(const QRegularExpressionMatch& match)
{
    InteractionSeverity severity = severityOfLetter(match.captured(1));
    if (match.hasCaptured(2)) {
        const InteractionSeverity second = severityOfLetter(match.captured(2));
        // A smaller position means more severe, so the second letter replaces the first only when
        // it ranks strictly ahead.
        if (severityPosition(second) < severityPosition(severity))
            severity = second;
    }
    return severity;
}

// Titles compare by UTF-16 code unit, not by Turkish alphabetical order, so "Ç" comes after "Z".
bool severityTitleLess(InteractionSeverity sa, const QString& ta, InteractionSeverity sb, const QString& tb)
{
    if (sa != sb)
        return severityPosition(sa) < severityPosition(sb);
    return ta < tb;
}

} // namespace

// The letters are those severityOfLetter reads, so a code converts back to the same severity; "?"
// returns to unknown.
QString severityCode(InteractionSeverity severity)
{
    switch (severity) {
    case InteractionSeverity::x:
        return QStringLiteral("X");
    case InteractionSeverity::d:
        return QStringLiteral("D");
    case InteractionSeverity::c:
        return QStringLiteral("C");
    case InteractionSeverity::b:
        return QStringLiteral("B");
    case InteractionSeverity::a:
        return QStringLiteral("A");
    case InteractionSeverity::unknown:
        break;
    }
    return QStringLiteral("?");
}

QString severityLabel(InteractionSeverity severity)
{
    switch (severity) {
    case InteractionSeverity::x:
        return QStringLiteral("Kaçının (kontrendike)");
    case InteractionSeverity::d:
        return QStringLiteral("Tedaviyi değiştirin");
    case InteractionSeverity::c:
        return QStringLiteral("Yakından izleyin");
    case InteractionSeverity::b:
        return QStringLiteral("Genellikle sorun yok");
    case InteractionSeverity::a:
        return QStringLiteral("Bilinen etkileşim yok");
    case InteractionSeverity::unknown:
        break;
    }
    return QStringLiteral("Şiddet notta");
}

unsigned severityColor(InteractionSeverity severity)
{
    switch (severity) {
    case InteractionSeverity::x:
        return 0xC62828;
    case InteractionSeverity::d:
        return 0xEF6C00;
    case InteractionSeverity::c:
        return 0xF9A825;
    case InteractionSeverity::b:
    case InteractionSeverity::a:
        return 0x2E7D32;
    case InteractionSeverity::unknown:
        break;
    }
    return 0x616161;
}

// The whole folded text serves as one keyword and one substance. A phrase of several words is
// found mainly by the keyword test, since the substance test looks at one side word at a time.
// Blank text matches nothing, because both tests have a minimum length.
DrugIdentity DrugIdentity::free(const QString& text)
{
    const QString folded = foldSearch(text);
    DrugIdentity id;
    id.label = text.trimmed();
    id.keywords = {folded};
    id.substances = withSpellingAliases({folded});
    return id;
}

const DrugIdentity& DrugIdentity::alcohol()
{
    static const DrugIdentity id{QStringLiteral("Alkol"),
                                 {QStringLiteral("alkol"), QStringLiteral("etanol")},
                                 {QStringLiteral("alkol")},
                                 std::nullopt};
    return id;
}

// buildInteractionRules compares these with menu titles exactly, including case and Turkish
// letters, so a renamed menu takes its notes out of scope.
const QStringList& interactionMenuTitles()
{
    static const QStringList titles{
        QStringLiteral("İLAÇ - İLAÇ ETKİLEŞİMLERİ"), QStringLiteral("ALKOL - İLAÇ ETKİLEŞİMLERİ"),
        QStringLiteral("İLAÇ - BESİN ETKİLEŞİMLERİ"), QStringLiteral("İLAÇ - HASTALIK ETKİLEŞİMLERİ")};
    return titles;
}

// Words that substanceKeyword passes over when a more telling one is present. They are compared
// with foldSearch output, so a new entry must be written folded, as "cinko" is here.
const QStringList& saltAndFormWords()
{
    static const QStringList words =
        QStringLiteral(
            "sodyum kalsiyum potasyum magnezyum demir cinko lityum hidroklorur hidroklorid hidrojen dihidrat "
            "monohidrat trihidrat hemihidrat seskihidrat anhidr anhidrat susuz sulfat fosfat asetat sitrat tartarat "
            "maleat fumarat suksinat mesilat besilat tosilat oksalat nitrat karbonat bikarbonat glukonat laktat "
            "stearat palmitat propiyonat bromur klorur iyodur florur dipropiyonat valerat pivalat")
            .split(u' ');
    return words;
}

// A drug collects the keywords of every row whose prefix begins its ATC code, so general and
// narrow rows add up: "C08DA01" takes "kalsiyum kanal" from C08 and "non dihidropiridin" from
// C08D. Keywords are searched in folded text and must be written folded.
const std::vector<AtcClassRow>& atcClassKeywords()
{
    const auto L = [](std::initializer_list<const char*> words) {
        QStringList out;
        for (const char* w : words)
            out.append(QString::fromUtf8(w));
        return out;
    };
    static const std::vector<AtcClassRow> rows{
        {"N06AB", L({"ssri", "serotonin geri alim", "antidepresan", "serotonerjik"})},
        {"N06AX", L({"snri", "antidepresan", "serotonerjik"})},
        {"N06AA", L({"trisiklik", "antidepresan"})},
        {"N06AF", L({"maoi", "mao inhibitor", "antidepresan"})},
        {"N06AG", L({"maoi", "mao inhibitor", "antidepresan"})},
        {"N02BA", L({"aspirin", "asetilsalisilik", "salisilat"})},
        {"M01A", L({"nsaii", "nsaid", "nonsteroid", "cox 2"})},
        {"B01AA", L({"antikoagulan", "k vitamini antagonist"})},
        {"B01AB", L({"antikoagulan", "heparin"})},
        {"B01AE", L({"antikoagulan", "doac", "noac", "yeni nesil oral antikoagulan"})},
        {"B01AF", L({"antikoagulan", "doac", "noac", "yeni nesil oral antikoagulan"})},
        {"B01AC", L({"antiplatelet"})},
        {"C10AA", L({"statin"})},
        {"J01FA", L({"makrolid"})},
        {"J01MA", L({"florokinolon", "fluorokinolon", "kinolon"})},
        {"J01AA", L({"tetrasiklin"})},
        {"J01C", L({"penisilin"})},
        {"J01D", L({"sefalosporin"})},
        {"C03A", L({"tiyazid", "diuretik"})},
        {"C03B", L({"tiyazid", "diuretik"})},
        {"C03C", L({"loop", "diuretik"})},
        {"C03D", L({"potasyum tutucu", "diuretik"})},
        {"C03E", L({"potasyum tutucu", "diuretik"})},
        {"C09A", L({"ace inhibitor", "ace i"})},
        {"C09B", L({"ace inhibitor", "ace i"})},
        {"C09C", L({"arb", "anjiyotensin reseptor"})},
        {"C09D", L({"arb", "anjiyotensin reseptor"})},
        {"C07", L({"beta bloker"})},
        {"C08", L({"kalsiyum kanal"})},
        {"C08D", L({"non dihidropiridin"})},
        {"C08C", L({"dihidropiridin"})},
        {"N05A", L({"antipsikotik"})},
        {"N05BA", L({"benzodiazepin"})},
        {"N05CD", L({"benzodiazepin", "hipnotik"})},
        {"N05CF", L({"z ilac", "hipnotik"})},
        {"N03A", L({"antikonvulzan", "antiepileptik"})},
        {"N02A", L({"opioid"})},
        {"A10B", L({"oral antidiyabetik", "oral hipoglisemik", "hipoglisemik"})},
        {"A10BB", L({"sulfonilure"})},
        {"A10A", L({"insulin"})},
        {"A02BC", L({"proton pompa", "ppi"})},
        {"H02AB", L({"kortikosteroid", "steroid", "kortizon"})},
        {"G03A", L({"kontraseptif"})},
    };
    return rows;
}

// The tests run from most to least specific: a category letter at the start, then a risk factor
// letter anywhere, then the opening word. "Orta, Risk Faktörü D" therefore gives d, not the c of
// "Orta". Missing or blank text ends as unknown.
InteractionSeverity severityOf(const std::optional<QString>& text)
{
    // The closing lookahead keeps the first letter of a word from counting as a category: "Dikkat"
    // does not match, while "D: izlem" does. An optional second letter covers ranges such as
    // "C-D", which severityOfMatch resolves.
    static const QRegularExpression leading(
        QStringLiteral("^(?:Kategori\\s+)?([XDCBA])(?:\\s*[-–/]\\s*([XDCBA]))?(?![\\p{L}])"),
        QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression riskFactor(
        QStringLiteral("Risk Faktörü\\s+([XDCBA])(?:\\s*[-–]\\s*([XDCBA]))?(?![\\p{L}])"),
        QRegularExpression::UseUnicodePropertiesOption);
    const QString t = text.value_or(QString()).trimmed();
    if (const auto m = leading.match(t); m.hasMatch())
        return severityOfMatch(m);
    if (const auto m = riskFactor.match(t); m.hasMatch())
        return severityOfMatch(m);
    if (t.startsWith(QStringLiteral("Majör")))
        return InteractionSeverity::d;
    if (t.startsWith(QStringLiteral("Orta")))
        return InteractionSeverity::c;
    return InteractionSeverity::unknown;
}

// A note yields a rule only if it starts with the field mark, lies under one of the interaction
// menus and names two sides; otherwise it is left out. A missing severity does not drop it, but
// gives unknown.
std::vector<InteractionRule> buildInteractionRules(const std::vector<MenuNode>& menus,
                                                   const std::vector<ContentItem>& contents)
{
    // Holds pointers into menus, which stay valid because the vector is not changed during the
    // call.
    QHash<QString, const MenuNode*> byId;
    byId.reserve(qsizetype(menus.size()));
    for (const MenuNode& m : menus)
        byId.insert(m.id, &m);
    const QStringList& scopeTitles = interactionMenuTitles();
    // Remembers the answer for each starting menu, so the climb is made once however many notes
    // share that menu.
    QHash<QString, bool> scopeMemo;
    const auto inScope = [&](const QString& startId) {
        const auto found = scopeMemo.constFind(startId);
        if (found != scopeMemo.cend())
            return *found;
        bool result = false;
        std::optional<QString> id = startId;
        // Climbs from the menu itself towards the root, so a note placed directly in a scope menu
        // counts as well. An id without a node ends the climb as out of scope.
        for (int steps = 0; id && steps < kScopeWalkLimit; ++steps) {
            const MenuNode* node = byId.value(*id);
            if (!node)
                break;
            if (scopeTitles.contains(node->title)) {
                result = true;
                break;
            }
            id = node->parentId;
        }
        scopeMemo.insert(startId, result);
        return result;
    };

    const QString kapsam = QStringLiteral("Kapsam");
    const QString plus = QStringLiteral(" + ");
    std::vector<InteractionRule> rules;
    for (const ContentItem& item : contents) {
        if (!item.noteText || !item.noteText->startsWith(kFieldMark))
            continue;
        if (!inScope(item.menuNodeId))
            continue;

        QHash<QString, QString> fields;
        QString current;
        bool haveCurrent = false;
        const QStringList lines = item.noteText->split(u'\n');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QString& line = lines.at(i);
            const qsizetype bar = line.indexOf(u'|');
            // A bar opens a new field: "Kapsam|A ↔ B" stores "A ↔ B" under "Kapsam". Only the
            // first bar separates, so later ones stay in the value, and a repeated name keeps the
            // value it had first.
            if (bar >= 0) {
                current = line.left(bar).trimmed();
                haveCurrent = true;
                if (!fields.contains(current))
                    fields.insert(current, line.mid(bar + 1).trimmed());
            } else if (haveCurrent && !line.trimmed().isEmpty()) {
                // A line without a bar continues the field opened last, joined by a line feed.
                // Blank lines, and text before the first field, are dropped.
                QString& value = fields[current];
                value += u'\n';
                value += line;
            }
        }

        QString sideA, sideB;
        bool haveSides = false;
        const QString scope = fields.value(kapsam);
        // The scope field decides the sides when it has an arrow. Otherwise the note's title is
        // tried, then its menu's title, each split at the first " + ". The blanks are part of the
        // separator, so "A+B" is not split, and "A + B + C" gives "A" and "B + C".
        if (const qsizetype arrow = scope.indexOf(u'↔'); arrow >= 0) {
            sideA = scope.left(arrow);
            sideB = scope.mid(arrow + 1);
            haveSides = true;
        } else {
            const MenuNode* menu = byId.value(item.menuNodeId);
            for (const QString& text : {item.title, menu ? menu->title : QString()}) {
                if (const qsizetype at = text.indexOf(plus); at >= 0) {
                    sideA = text.left(at);
                    sideB = text.mid(at + plus.size());
                    haveSides = true;
                    break;
                }
            }
        }
        if (!haveSides)
            continue;

        // The second field is consulted only when the first is absent; a first field that is
        // present but empty still decides, and gives unknown.
        const auto riskIt = fields.constFind(QStringLiteral("Etkileşimin Şiddeti ve Risk Kategorisi"));
        const std::optional<QString> severityText =
            riskIt != fields.cend() ? std::optional<QString>(*riskIt)
                                    : (fields.contains(QStringLiteral("Etkileşimin Şiddeti ve Toksikolojik Önemi"))
                                           ? std::optional<QString>(fields.value(
                                               QStringLiteral("Etkileşimin Şiddeti ve Toksikolojik Önemi")))
                                           : std::nullopt);
        // The sides are folded once here, so identityMatchesSide can compare them directly for
        // every drug.
        rules.push_back({item.id, item.title, severityOf(severityText), foldSearch(sideA), foldSearch(sideB)});
    }
    return rules;
}

// Picks one word to stand for a substance: the first of at least five letters that is not a salt
// or form word. "sodyum valproat" gives "valproat". When only such words remain, as in "magnezyum
// sitrat", the first is taken, so that a mineral still has a keyword. Text with no word long
// enough gives nothing.
std::optional<QString> substanceKeyword(const QString& text)
{
    const QStringList words = foldSearch(text).split(u' ');
    QStringList kept;
    for (const QString& w : words)
        if (w.size() >= 5)
            kept.append(w);
    if (kept.isEmpty())
        return std::nullopt;
    const QStringList& salts = saltAndFormWords();
    for (const QString& w : kept)
        if (!salts.contains(w))
            return w;
    return kept.first();
}

DrugIdentity identityOf(const std::optional<QString>& activeSubstance, const std::optional<QString>& atc,
                        const std::optional<QString>& equivalenceGroup, const QString& label)
{
    DrugIdentity id;
    id.label = label;
    static const QRegularExpression separators(QStringLiteral("[+,;/]"));
    QStringList substances;
    // Each part of a combination is reduced separately, so a product with two substances can match
    // through either. Parts that yield no keyword or repeat an earlier one add nothing.
    for (const QString& piece : activeSubstance.value_or(QString()).split(separators)) {
        if (const auto kw = substanceKeyword(piece); kw && !substances.contains(*kw))
            substances.append(*kw);
    }
    id.substances = withSpellingAliases(substances);

    const QString code = atc.value_or(QString()).trimmed().toUpper();
    if (!code.isEmpty()) {
        // The loop goes on after a match, because several prefixes can fit one code. Neighbouring
        // rows share keywords, hence the check for duplicates.
        for (const AtcClassRow& row : atcClassKeywords()) {
            if (!code.startsWith(QLatin1String(row.prefix)))
                continue;
            for (const QString& kw : row.keywords)
                if (!id.keywords.contains(kw))
                    id.keywords.append(kw);
        }
    }
    if (equivalenceGroup) {
        const QString group = equivalenceGroup->trimmed();
        // A blank group stays unset instead of becoming an empty name that unrelated drugs would
        // have in common.
        if (!group.isEmpty())
            id.group = group;
    }
    return id;
}

// Either test is enough. Keywords may span several words and are searched in the whole side;
// substances are compared with single words, with looser rules the longer the word is. The minimum
// lengths keep short fragments, and the empty string, from matching.
bool identityMatchesSide(const DrugIdentity& identity, const QString& side)
{
    // Keyword test: the keyword at the start of a side word (no copies of the side).
    for (const QString& kw : identity.keywords) {
        if (kw.size() < 3)
            continue;
        // Only the start of the hit has to be a word start, so "statin" matches "statinler" but
        // not "atorvastatin". The search resumes one character further on, because a later
        // occurrence may still qualify.
        for (qsizetype at = side.indexOf(kw); at >= 0; at = side.indexOf(kw, at + 1))
            if (at == 0 || side.at(at - 1) == u' ')
                return true;
    }
    // Substance test, word by word.
    const QStringView view(side);
    qsizetype begin = 0;
    while (begin <= view.size()) {
        qsizetype end = view.indexOf(u' ', begin);
        if (end < 0)
            end = view.size();
        const QStringView w = view.mid(begin, end - begin);
        for (const QString& s : identity.substances) {
            if (s.size() < 4)
                continue;
            // Equality is enough from four letters. From five, the side word may carry an ending:
            // "heparin" fits "heparinler". A side word of six or more letters may itself be a
            // shortened form: "amoksi" fits "amoksisilin". An empty word, as between two blanks,
            // passes none of the three.
            if (w == s || (s.size() >= 5 && w.startsWith(s)) || (w.size() >= 6 && QStringView(s).startsWith(w)))
                return true;
        }
        begin = end + 1;
    }
    return false;
}

// A rule is listed once even when the drug fits both sides. The stable sort leaves rules of equal
// severity and title in their given order.
std::vector<InteractionRule> rulesForDrug(const DrugIdentity& identity, const std::vector<InteractionRule>& rules)
{
    std::vector<InteractionRule> out;
    for (const InteractionRule& r : rules)
        if (identityMatchesSide(identity, r.sideA) || identityMatchesSide(identity, r.sideB))
            out.push_back(r);
    std::stable_sort(out.begin(), out.end(), [](const InteractionRule& a, const InteractionRule& b) {
        return severityTitleLess(a.severity, a.title, b.severity, b.title);
    });
    return out;
}

// Reports each pair once, with the earlier identity first, whichever side of the rule it is on.
// Fewer than two identities give no hits.
std::vector<InteractionHit> checkInteractions(const std::vector<DrugIdentity>& identities,
                                              const std::vector<InteractionRule>& rules)
{
    const std::size_t n = identities.size();
    std::vector<InteractionHit> hits;
    if (n < 2)
        return hits;
    // Each identity is matched once against each side; pairs then only combine the answers.
    std::vector<char> onA(n), onB(n);
    QSet<QString> seen; // i, j and note id
    for (const InteractionRule& rule : rules) {
        int countA = 0, countB = 0;
        for (std::size_t i = 0; i < n; ++i) {
            onA[i] = identityMatchesSide(identities[i], rule.sideA);
            onB[i] = identityMatchesSide(identities[i], rule.sideB);
            countA += onA[i];
            countB += onB[i];
        }
        // A pair needs one drug on each side, so a rule with an unmatched side is finished here.
        if (countA == 0 || countB == 0)
            continue;
        for (std::size_t i = 0; i < n; ++i) {
            if (!onA[i] && !onB[i])
                continue;
            // Starting at i + 1 avoids mirrored pairs and keeps a drug that fits both sides from
            // interacting with itself. With drug 0 on side A and drug 2 on side B, the only hit is
            // (0, 2).
            for (std::size_t j = i + 1; j < n; ++j) {
                if (!((onA[i] && onB[j]) || (onA[j] && onB[i])))
                    continue;
                // Rules that share a note id give one hit per pair, for example under the key
                // "0:2:" plus the id. As this happens before sorting, the rule that comes first in
                // the input is the one kept.
                const QString key = QString::number(i) + u':' + QString::number(j) + u':' + rule.noteId;
                if (seen.contains(key))
                    continue;
                seen.insert(key);
                hits.push_back({identities[i], identities[j], rule});
            }
        }
    }
    std::stable_sort(hits.begin(), hits.end(), [](const InteractionHit& a, const InteractionHit& b) {
        return severityTitleLess(a.rule.severity, a.rule.title, b.rule.severity, b.rule.title);
    });
    return hits;
}

} // namespace rudo
