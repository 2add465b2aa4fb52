// The care card: its content choice and the PDF a patient gets.
#include "vault_fixture.h"

#include "patients/patient_pdf.h"
#include "pdf/pdf_export.h"

#include <QImage>
#include <QRegularExpression>
#include <poppler-qt6.h>

using namespace rudo;

namespace {

// Supplies one sample patient and a run of visits, and reads a finished PDF back as text through
// Poppler. The first test checks the report data before any drawing; the other two render it to
// bytes and look at what a reader of the paper would see. Fields that must stay off the card hold
// marker words, so a leak shows up as a plain text match.
class PatientPdfTest : public test::VaultFixture {
protected:
    static Patient patient()
    {
        Patient p;
        p.id = QStringLiteral("p1");
        p.code = QStringLiteral("H-0012");
        p.firstName = QStringLiteral("Ayşe");
        p.lastName = QStringLiteral("Yılmaz");
        p.phone = QStringLiteral("05321112233");
        // A marker found nowhere else in the sample: if it turns up in the PDF text, the notes
        // were printed. The visits carry similar markers for the complaint, the assessment and the
        // internal note.
        p.notes = QStringLiteral("GIZLI-NOT");
        p.allergies = QStringLiteral("Penisilin");
        // The second entry is blank, spaces included, and must be dropped: the test expects one
        // medication from these two.
        p.medications = {{QStringLiteral("Coraspin"), QStringLiteral("100 mg"), QStringLiteral("Sabah"), {}},
                         {QStringLiteral(" "), {}, {}, QStringLiteral("  ")}};
        p.createdAt = TrClock::now();
        return p;
    }
    // n visits, one a day back from today, newest first.
    static std::vector<PatientVisit> visits(int n, bool allTypes)
    {
        std::vector<PatientVisit> out;
        for (int i = 0; i < n; ++i) {
            PatientVisit v;
            v.id = QStringLiteral("v%1").arg(i);
            v.patientId = QStringLiteral("p1");
            // Index 0 is today and index i lies i days back, so list positions and dates can be
            // converted into each other in the tests.
            v.date = TrClock::now().addDays(-i);
            v.createdAt = v.date;
            v.type = QStringLiteral("Diyabet");
            // The value encodes the visit: visit 0 holds 100.25 for each type, visit 7 holds
            // 107.25. A quarter is exact in binary, so the two printed decimals do not depend on
            // rounding.
            if (allTypes)
                for (const PatientMeasurementType& t : patientMeasurementTypes())
                    v.measurements[QString::fromLatin1(t.key)] = 100 + i + 0.25;
            else
                v.measurements[QStringLiteral("weight")] = 70 + i;
            v.complaint = QStringLiteral("SIKAYET-%1").arg(i);
            v.assessment = QStringLiteral("DEGERLENDIRME");
            v.internalNote = QStringLiteral("IC-NOT");
            out.push_back(v);
        }
        return out;
    }
    static QString pdfText(const QByteArray& bytes)
    {
        std::unique_ptr<Poppler::Document> doc = Poppler::Document::loadFromData(bytes);
        // Bytes that do not load give an empty text. The checks for absent words would pass on
        // that, so they mean something only next to checks for words that must be present.
        if (!doc)
            return {};
        QString text;
        // An empty rectangle asks Poppler for the text of the whole page.
        for (int i = 0; i < doc->numPages(); ++i)
            text += doc->page(i)->text(QRectF()) + QLatin1Char('\n');
        return text;
    }
};

} // namespace

TEST_F(PatientPdfTest, MeasurementTablesSplitAtSixColumnsAndShowTheEightNewestVisits)
{
    const std::vector<PatientVisit> list = visits(12, true);
    const PatientReportData data = buildPatientReportData(patient(), list, std::nullopt, QString(), QString());
    // An ASSERT, because the lines below index both tables. The date column is repeated: seven
    // headers are the date and six values, six headers are the date and the remaining five.
    ASSERT_EQ(data.measurementTables.size(), 2u);
    EXPECT_EQ(data.measurementTables[0].headers,
              (QStringList{QStringLiteral("Tarih"), QStringLiteral("Sist. (mmHg)"), QStringLiteral("Diyast. (mmHg)"),
                           QStringLiteral("Nabız (/dk)"), QStringLiteral("AKŞ (mg/dL)"), QStringLiteral("TKŞ (mg/dL)"),
                           QStringLiteral("HbA1c (%)")}));
    EXPECT_EQ(data.measurementTables[1].headers[1], QStringLiteral("INR"));
    EXPECT_EQ(data.measurementTables[1].headers.size(), 6);
    ASSERT_EQ(data.measurementTables[0].rows.size(), 8u);
    // Rows run oldest to newest. Of twelve visits the newest eight are indexes 0 to 7, so the
    // first row is seven days back and the last is today's, with 100.25 written as "100,25".
    EXPECT_EQ(data.measurementTables[0].rows.front()[0], formatDateShort(TrClock::now().addDays(-7)));
    EXPECT_EQ(data.measurementTables[0].rows.back()[1], QStringLiteral("100,25"));
    EXPECT_EQ(data.medications.size(), 1u);
    EXPECT_EQ(data.infoRows.size(), 3u); // code, name, allergies

    // A card for a visit: that visit and the older ones only; only weight held.
    std::vector<PatientVisit> weights = visits(10, false);
    // Index 4 is four days back. A card for it takes visits 4 to 9, which makes six rows, and its
    // last row is the visit itself with 70 + 4 = 74.
    weights[4].referral = true;
    weights[4].patientNote = QStringLiteral(" Tuzu azaltın ");
    weights[4].nextFollowUp = TrClock::now().addDays(20);
    const PatientReportData card = buildPatientReportData(patient(), weights, weights[4], QString(), QString());
    ASSERT_EQ(card.measurementTables.size(), 1u);
    EXPECT_EQ(card.measurementTables[0].headers, (QStringList{QStringLiteral("Tarih"), QStringLiteral("Kilo (kg)")}));
    EXPECT_EQ(card.measurementTables[0].rows.size(), 6u);
    EXPECT_EQ(card.measurementTables[0].rows.back()[1], QStringLiteral("74"));
    EXPECT_EQ(card.recommendations.size(), 1u);
    EXPECT_EQ(card.recommendations[0].second, QStringLiteral("Tuzu azaltın"));
    EXPECT_EQ(card.referralLines,
              QStringList{formatDateShort(weights[4].date) + QStringLiteral(": Hekiminize başvurmanız önerilir.")});
    EXPECT_EQ(card.dateText, formatDateLong(weights[4].date));
    EXPECT_TRUE(card.nextFollowUpText.has_value());

    // Summary: only the three newest visits count for a referral.
    weights[4].referral = false;
    // Index 3 is the fourth newest visit, the first one outside the three that count, so it tests
    // the limit exactly.
    weights[3].referral = true;
    EXPECT_TRUE(buildPatientReportData(patient(), weights, std::nullopt, QString(), QString()).referralLines.isEmpty());
}

TEST_F(PatientPdfTest, ThePdfCarriesTheCardButNoPrivateText)
{
    const QByteArray bytes = patientReportPdf(
        buildPatientReportData(patient(), visits(12, true), std::nullopt, QString(), QString()));
    ASSERT_TRUE(bytes.startsWith("%PDF"));
    const QString text = pdfText(bytes);
    EXPECT_TRUE(text.contains(QStringLiteral("Eczacılık Bakım ve Takip Kartı"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Coraspin")));
    // Whitespace around the slash is optional because text extraction may or may not keep it. The
    // match also shows that this card fills two pages.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("1\\s*/\\s*2"))));
    EXPECT_EQ(text.count(QStringLiteral("İmza")), 2);
    // "SIKAYET" is the common start of the twelve numbered complaints, so one search covers them
    // all.
    for (const QString& secret : {QStringLiteral("05321112233"), QStringLiteral("GIZLI-NOT"), QStringLiteral("SIKAYET"),
                                  QStringLiteral("DEGERLENDIRME"), QStringLiteral("IC-NOT")})
        EXPECT_FALSE(text.contains(secret)) << secret.toStdString();
    EXPECT_EQ(patientReportFileName(QStringLiteral("H-0012")), QStringLiteral("Hasta Kartı H-0012.pdf"));
    // With the variable unset or empty no picture is written, and the checks above are unaffected.
    if (const QByteArray dir = qgetenv("RUDO_SCREENSHOT_DIR"); !dir.isEmpty()) {
        std::unique_ptr<Poppler::Document> doc = Poppler::Document::loadFromData(bytes);
        doc->page(0)->renderToImage(100, 100).save(QString::fromLocal8Bit(dir) + QStringLiteral("/care_card.png"));
    }
}

// However long the card, the disclaimer and both signature blocks (label,
// line and name) stay together on one page: never a name or an "İmza" line
// alone on a page of its own.
TEST_F(PatientPdfTest, TheSignaturesStayWithTheCardOnOnePage)
{
    // Line wrapping can break a phrase anywhere between words, so whitespace is removed from the
    // page text and the phrases searched for are written without spaces.
    const auto packed = [](QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s+"))); };
    // Growing the list one medication at a time moves the closing block down the page step by
    // step, so that the lengths where it no longer fits are met as well.
    for (int count = 0; count <= 40; ++count) {
        Patient p = patient();
        p.medications.clear();
        for (int i = 0; i < count; ++i)
            p.medications.push_back(
                {QStringLiteral("İlaç %1").arg(i), QStringLiteral("1 tablet"), QStringLiteral("Sabah"), {}});
        const QByteArray bytes = patientReportPdf(buildPatientReportData(
            p, visits(3, false), std::nullopt, QStringLiteral("Deniz Kaya"), QStringLiteral("Ege Eczanesi")));
        std::unique_ptr<Poppler::Document> doc = Poppler::Document::loadFromData(bytes);
        ASSERT_TRUE(doc) << count;
        int closingPages = 0;
        for (int i = 0; i < doc->numPages(); ++i) {
            const QString text = packed(doc->page(i)->text(QRectF()));
            const bool signatures = text.contains(QStringLiteral("Hasta/Yakını"));
            // The name and the signature line must be on a page exactly when the label is: either
            // one without the other fails here.
            EXPECT_EQ(text.contains(QStringLiteral("DenizKaya")), signatures) << count << " page " << i;
            EXPECT_EQ(text.contains(QStringLiteral("İmza")), signatures) << count << " page " << i;
            if (!signatures)
                continue;
            ++closingPages;
            EXPECT_TRUE(text.contains(QStringLiteral("Bukarteczacılıkbakım"))) << count;
            EXPECT_TRUE(text.contains(QStringLiteral("112'yiarayın."))) << count;
        }
        EXPECT_EQ(closingPages, 1) << count;
    }
}
