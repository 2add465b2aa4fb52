/*
 * Checks how sentences about kidneys, liver and dosing are picked out of notes for a drug, and how
 * a Child-Pugh score is added up. Notes are built in memory, mostly padded to the length the
 * search asks for, and go either to the direct search or to an index made for one list. Hand-made
 * notes first pin the rules of the direct search, which then serves as the yardstick for the index
 * on pseudo-random lists. The kept shared index outlives a single call, so the test that sets it
 * also clears it. The Child-Pugh table stands apart and works on boundary values and NaN.
 */
#include "calculators/organ_function.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace rudo;

namespace {

// Speaks of kidney failure and a lower dose but names no drug, so whether it is taken depends on
// the title of the note around it.
const QString kKidney = QStringLiteral("Böbrek yetmezliğinde doz azaltılmalıdır."); // 39 folded characters

// Builds a note that is long enough to be searched, so an empty answer in a test comes from the
// rule under test and not from the length limit.
ContentItem note(const QString& id, const QString& title, QString body)
{
    // The filler starts with a line break, which keeps it apart from the last real sentence, and
    // it mentions neither organ nor dose. It adds 20 characters a round: the 40 of kKidney need
    // eight rounds to reach exactly 200.
    while (body.size() < 200)
        body += QStringLiteral("\nGenel bilgi satırı.");
    ContentItem item;
    item.id = id;
    item.title = title;
    item.noteText = body;
    return item;
}

} // namespace

TEST(OrganFunctionNotes, KeyWordNeedsFourCharacters)
{
    const QList<ContentItem> items{note(QStringLiteral("1"), QStringLiteral("ASA notu"), kKidney)};
    // The title does hold "ASA", so the empty answer comes from the three-letter name and not from
    // a missing match.
    EXPECT_TRUE(findOrganFunctionNotes(QStringLiteral("ASA"), items).isEmpty());
    // Punctuation and spaces split the name into "a", "b" and "c"; the letters are not joined to
    // make a longer key.
    EXPECT_TRUE(findOrganFunctionNotes(QStringLiteral("a-b c"), items).isEmpty());
    // The first substance's first word of four letters or more is the key.
    const QList<ContentItem> combo{note(QStringLiteral("1"), QStringLiteral("Amoksisilin"), kKidney)};
    EXPECT_EQ(findOrganFunctionNotes(QStringLiteral("Amoksisilin + Klavulanik asit"), combo).size(), 1);
}

TEST(OrganFunctionNotes, ShortNotesAreNeverSearched)
{
    ContentItem shortNote;
    shortNote.title = QStringLiteral("Metformin");
    // Trailing spaces count towards the length: the text is filled to 199 characters, one below
    // the limit. The note is built by hand because note() would pad it to 200.
    shortNote.noteText = kKidney + QString(199 - kKidney.size(), QLatin1Char(' '));
    ASSERT_EQ(shortNote.noteText->size(), 199);
    EXPECT_TRUE(findOrganFunctionNotes(QStringLiteral("Metformin"), {shortNote}).isEmpty());
    // The one added space brings the text to 200, the shortest that is searched. Title and
    // sentence stay the same, so the length alone turns no hit into one.
    shortNote.noteText = *shortNote.noteText + QLatin1Char(' ');
    EXPECT_EQ(findOrganFunctionNotes(QStringLiteral("Metformin"), {shortNote}).size(), 1);
}

TEST(OrganFunctionNotes, TitleHitTakesEveryOrganDoseSentence)
{
    // No sentence in this body names the drug. The title does, and that is enough for its organ
    // sentences to count; the lower-case query also shows that case is ignored.
    const ContentItem titled = note(QStringLiteral("1"), QStringLiteral("Metformin kullanımı"),
                                    kKidney
                                        + QStringLiteral(" Renal doz azalt. Karaciğer hastalığında dikkat edilmeli!"
                                                         " Yemekle alınır."));
    const QList<OrganNoteHit> hits = findOrganFunctionNotes(QStringLiteral("metformin"), {titled});
    // Stops the test here when the count is wrong, since hits[0] is read below.
    ASSERT_EQ(hits.size(), 1);
    // "Renal doz azalt." folds to 16 characters and is not taken.
    EXPECT_EQ(hits[0].sentences, (QStringList{kKidney, QStringLiteral("Karaciğer hastalığında dikkat edilmeli!")}));
    EXPECT_EQ(hits[0].item.id, QStringLiteral("1"));
}

TEST(OrganFunctionNotes, WithoutTitleTheBodyMustNameTheDrugTwice)
{
    // This sentence names both drug and organ, yet alone in a note with another title it gives
    // nothing: one mention in the body is taken as passing.
    const QString once = QStringLiteral("Metformin böbrek yetmezliğinde doz ayarı gerektirir.");
    EXPECT_TRUE(findOrganFunctionNotes(QStringLiteral("Metformin"),
                                       {note(QStringLiteral("1"), QStringLiteral("Diyabet"), once)})
                    .isEmpty());
    // The last line supplies the second mention, so the note now counts. Without a title hit a
    // sentence must name the drug itself: kKidney is left out although it would be taken under a
    // matching title, and the last line is left out because it says nothing of an organ.
    const QList<OrganNoteHit> hits = findOrganFunctionNotes(
        QStringLiteral("Metformin"),
        {note(QStringLiteral("1"), QStringLiteral("Diyabet"),
              once + QStringLiteral("\n\n") + kKidney + QStringLiteral("\nMetformin ilk seçenektir."))});
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0].sentences, QStringList{once});
}

TEST(OrganFunctionNotes, AtMostThreeSentencesAndTenHitsMostFirst)
{
    // Five matching sentences per note, numbered from 0, so that the limit of three and the order
    // of the kept ones can both be seen.
    QString five;
    for (int i = 0; i < 5; ++i)
        five += QStringLiteral("Cümle %1: böbrek yetmezliğinde doz azaltılır. ").arg(i);
    QList<ContentItem> items;
    // The note with a single sentence goes in first. Eleven notes match and ten are returned, so
    // cutting the list before sorting would keep "one" and drop a fuller note.
    items << note(QStringLiteral("one"), QStringLiteral("Metformin tek"), kKidney);
    for (int i = 0; i < 10; ++i)
        items << note(QStringLiteral("many%1").arg(i), QStringLiteral("Metformin çok"), five);
    const QList<OrganNoteHit> hits = findOrganFunctionNotes(QStringLiteral("Metformin"), items);
    ASSERT_EQ(hits.size(), 10);
    for (const OrganNoteHit& hit : hits) {
        EXPECT_EQ(hit.sentences.size(), 3);
        EXPECT_NE(hit.item.id, QStringLiteral("one"));
    }
    EXPECT_EQ(hits[0].sentences[0], QStringLiteral("Cümle 0: böbrek yetmezliğinde doz azaltılır."));
    // Leaves "one", "many0" and "many1". Nothing is cut off now, and the single-sentence note
    // moves from first place to last, which shows the order by number of sentences.
    items.resize(3);
    const QList<OrganNoteHit> few = findOrganFunctionNotes(QStringLiteral("Metformin"), items);
    ASSERT_EQ(few.size(), 3);
    EXPECT_EQ(few.last().item.id, QStringLiteral("one"));
}

namespace {

// A list where many notes hold hits with one, two or three sentences, named
// in the title or in the body, among notes that name the drug once, inside
// longer words, or not at all.
std::shared_ptr<const std::vector<ContentItem>> mixedNotes(unsigned seed)
{
    // The drug appears in several guises: a plain word, before a comma, with a suffix, in capitals
    // with a dotted İ and a hyphen. Other sentences concern another drug, or name a drug without
    // an organ.
    const QStringList sentences{QStringLiteral("Metformin böbrek yetmezliğinde doz azaltılmalıdır."),
                                QStringLiteral("Metformin, eGFR 30 altında kontrendikedir!"),
                                QStringLiteral("Karaciğer yetmezliğinde metformin kullanımından kaçınılmalı."),
                                QStringLiteral("Metforminli tedavide renal klirens izlenir, doz ayarı yapılır."),
                                QStringLiteral("Sülfametoksazol hepatik yetmezlikte dikkatle; doz düşürülür."),
                                QStringLiteral("Yemekle alınır ve bol su içilir, Metformin için de geçerlidir."),
                                QStringLiteral("Genel bilgi: ilaç saklama koşullarına dikkat edilir."),
                                QStringLiteral("METFORMİN-HCl renal klirens düşükse doz azaltılır.")};
    auto items = std::make_shared<std::vector<ContentItem>>();
    unsigned state = seed;
    // A small linear congruential generator, so a seed gives the same list again and a failure can
    // be repeated. Unsigned overflow wraps by definition, and the upper bits are used because the
    // low bits of such a generator have short periods.
    const auto next = [&state](unsigned n) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % n;
    };
    for (int i = 0; i < 80; ++i) {
        QString body;
        // Zero to three sentences, so some bodies hold nothing but filler.
        const unsigned count = next(4);
        for (unsigned k = 0; k < count; ++k)
            body += sentences[qsizetype(next(unsigned(sentences.size())))]
                    + (next(3) == 0 ? QStringLiteral("\n") : QStringLiteral(" "));
        ContentItem item = note(QString::number(i),
                                next(25) == 0 ? QStringLiteral("Metformin notu") : QStringLiteral("Not %1").arg(i),
                                body);
        // Cuts the unpadded body, not item.noteText, so the result has at most 150 characters.
        if (next(10) == 0)
            item.noteText = body.left(150); // short: never searched
        items->push_back(item);
    }
    return items;
}

// Flattens hits into lines such as "7:first|second", so one comparison covers ids, sentences and
// the order of both, and a failure prints readable text.
QStringList described(const QList<OrganNoteHit>& hits)
{
    QStringList out;
    for (const OrganNoteHit& hit : hits)
        out << hit.item.id + QLatin1Char(':') + hit.sentences.join(QLatin1Char('|'));
    return out;
}

} // namespace

TEST(OrganNoteIndex, FindsWhatTheNotesThemselvesGive)
{
    // Covers names that are part of a longer word ("formin"), longer than the usual form
    // ("Metforminli"), too short for a key ("ASA", "HCl"), absent from the notes ("Parasetamol"),
    // and a word that is itself an organ term ("renal").
    const QStringList drugs{QStringLiteral("Metformin"),
                            QStringLiteral("metformin hidroklorür"),
                            QStringLiteral("Sülfametoksazol + Trimetoprim"),
                            QStringLiteral("formin"),
                            QStringLiteral("Metforminli"),
                            QStringLiteral("ASA"),
                            QStringLiteral("Parasetamol"),
                            QStringLiteral("HCl"),
                            QStringLiteral("renal")};
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        const auto items = mixedNotes(seed);
        OrganNoteIndex index(items);
        for (const QString& drug : drugs) {
            // The expected value comes from scanning the same list directly, so the index may be
            // faster but must not change hits, sentences or order.
            const QList<OrganNoteHit> expected = findOrganFunctionNotes(drug, items);
            EXPECT_EQ(described(index.find(drug, items)), described(expected)) << seed << ' ' << qPrintable(drug);
        }
        // Asked again (from the index's memory of its last queries), the same.
        EXPECT_EQ(described(index.find(drugs[0], items)), described(findOrganFunctionNotes(drugs[0], items)));
    }
    // The mix does reach the limit of hits, with fewer sentences than the most.
    const QList<OrganNoteHit> hits = findOrganFunctionNotes(QStringLiteral("Metformin"), mixedNotes(1));
    // Guards the comparison above: if the mix gave few or equal hits, the cut to ten and the
    // sorting would go untested.
    ASSERT_EQ(hits.size(), 10);
    EXPECT_LT(hits.last().sentences.size(), hits.first().sentences.size());
}

TEST(OrganNoteIndex, AnswersOnlyForItsOwnList)
{
    const auto items = mixedNotes(1);
    // Same contents at another address: the index belongs to one list object, and equal notes are
    // not enough.
    const auto copy = std::make_shared<const std::vector<ContentItem>>(*items);
    OrganNoteIndex index(items);
    EXPECT_TRUE(index.isFor(items));
    EXPECT_FALSE(index.isFor(copy));
    EXPECT_FALSE(index.isFor(nullptr));
    // A foreign list gives an empty answer, although the same query on the original list finds ten
    // hits. A caller must check isFor() before reading empty as "no notes".
    EXPECT_TRUE(index.find(QStringLiteral("Metformin"), copy).isEmpty());

    EXPECT_EQ(sharedOrganNoteIndex(items), nullptr);
    auto kept = std::make_shared<OrganNoteIndex>(items);
    keepSharedOrganNoteIndex(kept);
    EXPECT_EQ(sharedOrganNoteIndex(items), kept);
    EXPECT_EQ(sharedOrganNoteIndex(copy), nullptr);
    // Passing null drops the kept index, so it does not carry over into other tests.
    keepSharedOrganNoteIndex(nullptr);
    EXPECT_EQ(sharedOrganNoteIndex(items), nullptr);
}

TEST(ChildPugh, ScoresAndClasses)
{
    // NaN stands for a value that cannot be placed in a range; the last two rows show that it
    // earns the worst mark, 3 points. With NaN bilirubin the sum is 3 + 1 + 1 + 1 + 1 = 7.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double bilirubin, albumin, inr;
        Ascites ascites;
        Encephalopathy enc;
        int score;
        const char* grade;
    } cases[] = {
        {2, 3.5, 1.7, Ascites::none, Encephalopathy::none, 8, "B"},
        {1, 4, 1, Ascites::none, Encephalopathy::none, 5, "A"},
        {3.1, 2.7, 2.4, Ascites::moderateSevere, Encephalopathy::grade34, 15, "C"},
        {2, 4, 1, Ascites::none, Encephalopathy::none, 6, "A"},
        {2, 3.5, 1, Ascites::none, Encephalopathy::none, 7, "B"},
        {3, 2.8, 2.3, Ascites::none, Encephalopathy::none, 8, "B"},
        {3, 2.8, 2.3, Ascites::mild, Encephalopathy::none, 9, "B"},
        {3, 2.8, 2.3, Ascites::mild, Encephalopathy::grade12, 10, "C"},
        {nan, 4, 1, Ascites::none, Encephalopathy::none, 7, "B"},
        {1, nan, nan, Ascites::none, Encephalopathy::grade12, 10, "C"},
    };
    for (const auto& c : cases) {
        // The arguments come in another order than the table columns. Albumin, bilirubin and INR
        // are all doubles, so a swap would compile without a word.
        const ChildPughResult r = childPugh(c.albumin, c.ascites, c.bilirubin, c.enc, c.inr);
        EXPECT_EQ(r.score, c.score) << c.bilirubin << " " << c.albumin << " " << c.inr;
        EXPECT_EQ(r.grade, QString::fromLatin1(c.grade));
    }
}
