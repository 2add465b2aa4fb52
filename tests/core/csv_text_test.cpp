// The CSV decoder.
#include "core/csv_text.h"

#include <gtest/gtest.h>

using namespace rudo;

namespace {
using Rows = std::vector<QStringList>;
}

TEST(CsvTextTest, QuotedFieldsHoldDelimitersLineBreaksAndQuotes)
{
    // A quote inside a quoted field is written twice. In the second record, text after a closing
    // quote joins the field, so "x" followed by y gives xy, and the final delimiter opens one
    // more, empty field.
    const QString text = QStringLiteral("a;\"b;c\nd\";\"say \"\"hi\"\"\"\r\n\"x\"y;;z;");
    EXPECT_EQ(parseCsv(text, u';'), (Rows{{QStringLiteral("a"), QStringLiteral("b;c\nd"), QStringLiteral("say \"hi\"")},
                                          {QStringLiteral("xy"), QString(), QStringLiteral("z"), QString()}}));
    // An unclosed quote runs to the end.
    EXPECT_EQ(parseCsv(QStringLiteral("\"a;b\nc"), u';'), (Rows{{QStringLiteral("a;b\nc")}}));
}

TEST(CsvTextTest, RecordEndsByteOrderMarkAndEmptyRecords)
{
    const QString bom(QChar(0xFEFF));
    const Rows expected{{QStringLiteral("1"), QStringLiteral("2")}, {QStringLiteral("3"), QStringLiteral("4")}};
    // The four texts differ in byte order mark, line ends and blank records, yet carry the same
    // two records of data.
    for (const QString& text : {bom + QStringLiteral("1,2\n3,4\n"), QStringLiteral("1,2\r3,4"),
                                QStringLiteral("1,2\r\n\r\n3,4\r\n"), QStringLiteral("1,2\n,\n;\n3,4")}) {
        const auto rows = parseCsv(text, u',');
        // With a comma as delimiter the line ";" is ordinary text and stays as a record, while the
        // line "," holds only empty fields and is dropped.
        if (text.contains(u';'))
            EXPECT_EQ(rows, (Rows{{QStringLiteral("1"), QStringLiteral("2")},
                                  {QStringLiteral(";")},
                                  {QStringLiteral("3"), QStringLiteral("4")}}));
        else
            EXPECT_EQ(rows, expected) << text.toStdString();
    }
    EXPECT_TRUE(parseCsv(QString(), u',').empty());
    EXPECT_TRUE(parseCsv(bom, u',').empty());
    // Quoting does not save a record: two quoted empty fields are dropped like a blank line.
    EXPECT_EQ(parseCsv(QStringLiteral("\"\";\"\"\nx"), u';'), (Rows{{QStringLiteral("x")}}));
}

// The byte splitter gives the records of the text splitter, field for field.
TEST(CsvTextTest, Utf8SplitterMatchesTheTextSplitter)
{
    const QString bom(QChar(0xFEFF));
    // The Turkish letters take several bytes each. No byte of such a letter equals a delimiter,
    // quote or line end in UTF-8, so splitting by bytes can match splitting by characters.
    for (const QString& text : {QStringLiteral("a;\"b;c\nd\";\"say \"\"hi\"\"\"\r\n\"x\"y;;z;"),
                                QStringLiteral("\"a;b\nc"), bom + QStringLiteral("İLAÇ;Şurup\nçay;\"ğ\"\"ü\"ö\n"),
                                QStringLiteral("1;2\r3;4\r\n\r\n;\n\"\";\"\"\nx"), bom, QString()}) {
        Rows fromBytes;
        const QByteArray utf8 = text.toUtf8();
        forEachCsvRecordUtf8(utf8, ';', [&fromBytes](const std::vector<QByteArrayView>& fields) {
            QStringList record;
            // The views are turned into strings of their own inside the callback, so nothing kept
            // afterwards points into the splitter's data.
            for (QByteArrayView f : fields)
                record.append(QString::fromUtf8(f));
            fromBytes.push_back(record);
        });
        EXPECT_EQ(fromBytes, parseCsv(text, u';')) << text.toStdString();
    }
}
