#include "core/mask_home_dir.h"
#include "storage/safe_decode.h"

#include <gtest/gtest.h>

using namespace rudo;

namespace {
struct Item {
    QString name;
};

// Accepts maps with a text "name"; throws for anything else.
Item decodeItem(const Record& r) { return Item{QString::fromStdString(r.at("name").get<std::string>())}; }

// The same rule, answering "nothing" instead of throwing.
std::optional<Item> tryDecodeItem(const Record& r)
{
    if (!r.contains("name") || !r["name"].is_string())
        return std::nullopt;
    return Item{QString::fromStdString(r["name"].get<std::string>())};
}

// The counts start empty: the shared test main resets them after every test.
class DecodeAllTest : public ::testing::Test {};
} // namespace

TEST_F(DecodeAllTest, SkipsAndCountsWhatCannotBeDecoded)
{
    const std::vector<Record> values = {Record{{"name", "Parol"}}, Record("a text"), Record{{"other", 1}},
                                        Record{{"name", "Aferin"}}};
    const auto items = decodeAll<Item>(values, decodeItem, QStringLiteral("notes"));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].name, QStringLiteral("Parol"));
    EXPECT_EQ(items[1].name, QStringLiteral("Aferin"));
    EXPECT_EQ(CorruptRecords::counts().value(QStringLiteral("notes")), 2);

    // The same with a decoder that answers "nothing"; other boxes keep their entries.
    const auto again = decodeAll<Item>(values, tryDecodeItem, QStringLiteral("reminders"));
    EXPECT_EQ(again.size(), 2u);
    EXPECT_EQ(CorruptRecords::counts().value(QStringLiteral("reminders")), 2);
    EXPECT_EQ(CorruptRecords::counts().value(QStringLiteral("notes")), 2);

    // A later clean decoding removes the box's entry.
    decodeAll<Item>({Record{{"name", "x"}}}, decodeItem, QStringLiteral("notes"));
    EXPECT_FALSE(CorruptRecords::counts().contains(QStringLiteral("notes")));
    EXPECT_TRUE(decodeAll<Item>({}, decodeItem, QStringLiteral("reminders")).empty());
    EXPECT_TRUE(CorruptRecords::counts().isEmpty());
}

TEST_F(DecodeAllTest, ReportReplacesAndRemoves)
{
    CorruptRecords::report(QStringLiteral("b"), 3);
    CorruptRecords::report(QStringLiteral("b"), 1);
    EXPECT_EQ(CorruptRecords::counts().value(QStringLiteral("b")), 1);
    CorruptRecords::report(QStringLiteral("b"), -2);
    EXPECT_FALSE(CorruptRecords::counts().contains(QStringLiteral("b")));
}

namespace {
// Sets HOME and USERPROFILE for one test and puts the real values back after it.
class MaskHomeDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* var : {"HOME", "USERPROFILE"}) {
            m_saved.push_back({var, qEnvironmentVariableIsSet(var), qgetenv(var)});
            qunsetenv(var);
        }
    }
    void TearDown() override
    {
        for (const auto& s : m_saved) {
            if (s.wasSet)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }

private:
    struct Saved {
        const char* name;
        bool wasSet;
        QByteArray value;
    };
    std::vector<Saved> m_saved;
};
} // namespace

TEST_F(MaskHomeDirTest, ReplacesTheHomeDirectory)
{
    qputenv("HOME", "/home/eczaci");
    EXPECT_EQ(maskHomeDir(QStringLiteral("/home/eczaci/x")), QStringLiteral("~/x"));
    EXPECT_EQ(maskHomeDir(QStringLiteral("Açılamadı: /home/eczaci/a.hive ve /home/eczaci/b")),
              QStringLiteral("Açılamadı: ~/a.hive ve ~/b"));
    EXPECT_EQ(maskHomeDir(QStringLiteral("/tmp/x")), QStringLiteral("/tmp/x"));
    EXPECT_EQ(maskHomeDir(QString()), QString());

    // Given with trailing separators and spaces, the separator stays in the text.
    qputenv("HOME", " /home/eczaci/\\/ ");
    EXPECT_EQ(maskHomeDir(QStringLiteral("/home/eczaci/belgeler/x.pdf")), QStringLiteral("~/belgeler/x.pdf"));
}

TEST_F(MaskHomeDirTest, ShortHomesAreNeverReplaced)
{
    for (const char* home : {"/", "/h", "/h/", "  ", ""}) {
        qputenv("HOME", home);
        EXPECT_EQ(maskHomeDir(QStringLiteral("/h/x")), QStringLiteral("/h/x")) << home;
    }
    qputenv("HOME", "/ab");
    EXPECT_EQ(maskHomeDir(QStringLiteral("/ab/x")), QStringLiteral("~/x"));
}

TEST_F(MaskHomeDirTest, BackslashHomesAreReplacedInBothForms)
{
    qputenv("USERPROFILE", "C:\\Users\\Eczaci\\");
    EXPECT_EQ(maskHomeDir(QStringLiteral("C:\\Users\\Eczaci\\Belgeler\\a.hive | C:/Users/Eczaci/b")),
              QStringLiteral("~\\Belgeler\\a.hive | ~/b"));
    // HOME is applied too when both are set.
    qputenv("HOME", "/home/eczaci");
    EXPECT_EQ(maskHomeDir(QStringLiteral("/home/eczaci/x C:/Users/Eczaci/y")), QStringLiteral("~/x ~/y"));
}
