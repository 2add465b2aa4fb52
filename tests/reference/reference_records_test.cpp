/*
 * Checks how MenuNode and ContentItem are decoded from a Record by fromMap and encoded again by
 * toMap. The tests build small records in memory, decode them and compare fields, or encode an
 * object and compare key order, null handling and time text. Round trips tie both directions
 * together, so a field handled on one side only shows up as a difference. The tests share no state
 * and open no box.
 */
#include "core/record_fields.h"
#include "reference/content_item.h"
#include "reference/menu_node.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace rudo;

namespace {
// Collects the keys in the record's own iteration order, so comparing the result with a list
// checks the order of the keys as well as their presence.
std::vector<std::string> keysOf(const Record& map)
{
    std::vector<std::string> keys;
    for (auto it = map.begin(); it != map.end(); ++it)
        keys.push_back(it.key());
    return keys;
}
} // namespace

TEST(MenuNodeTest, MinimalMapReadsAsPublishedRootAndWritesSixKeys)
{
    // Only id and title are given here; the other four fields must come from defaults, and a node
    // without a parent counts as a root.
    const MenuNode n = MenuNode::fromMap(Record{{"id", "m1"}, {"title", "HUKUK"}});
    EXPECT_EQ(n.id, QStringLiteral("m1"));
    EXPECT_EQ(n.parentId, std::nullopt);
    EXPECT_EQ(n.sortOrder, 0);
    EXPECT_EQ(n.colorHex, std::nullopt);
    EXPECT_TRUE(n.isPublished);

    const Record m = n.toMap();
    EXPECT_EQ(keysOf(m), (std::vector<std::string>{"id", "title", "parentId", "sortOrder", "colorHex", "isPublished"}));
    // An unset optional is written as an explicit null, not left out, which is why the key list
    // above has six entries even for a minimal node.
    EXPECT_TRUE(m["colorHex"].is_null());
    EXPECT_TRUE(m["parentId"].is_null());

    // The four defaulted fields get values that differ from their defaults; otherwise a field lost
    // in either direction would decode to its default and still compare equal.
    MenuNode child = n;
    child.parentId = QStringLiteral("p");
    child.colorHex = QStringLiteral("FF0000");
    child.sortOrder = 4;
    child.isPublished = false;
    EXPECT_EQ(MenuNode::fromMap(child.toMap()), child);
}

TEST(MenuNodeTest, MistypedFieldsCannotBeDecoded)
{
    // Each record has a single fault, so a missing exception points at one field. Values are not
    // converted: the text "1" is refused as a sortOrder.
    const std::vector<Record> bad = {
        Record{{"title", "x"}},                                  // no id
        Record{{"id", 5}, {"title", "x"}},                       // number as id
        Record{{"id", "a"}, {"title", 3}},                       // number as title
        Record{{"id", "a"}, {"title", "x"}, {"sortOrder", "1"}}, // text as sortOrder
        Record{{"id", "a"}, {"title", "x"}, {"isPublished", "evet"}},
        Record{{"id", "a"}, {"title", "x"}, {"parentId", 7}},
    };
    for (const Record& r : bad)
        EXPECT_THROW(MenuNode::fromMap(r), RecordTypeError) << r.dump();
    // An explicit null in a field with a default is read like a missing key, not as a wrong type.
    EXPECT_TRUE(MenuNode::fromMap(Record{{"id", "a"}, {"title", "x"}, {"sortOrder", nullptr}, {"isPublished", nullptr}})
                    .isPublished);
}

TEST(ContentItemTest, WritesFourteenKeysInOrderAndUtcTimeWithZ)
{
    ContentItem c;
    c.id = QStringLiteral("i1");
    c.menuNodeId = QStringLiteral("m1");
    c.type = ContentType::link;
    c.title = QStringLiteral("Başlık");
    c.linkUrl = QStringLiteral("https://example.org");
    c.createdAt = QDateTime(QDate(2026, 9, 1), QTime(0, 0), QTimeZone::utc());
    const Record m = c.toMap();
    EXPECT_EQ(keysOf(m), (std::vector<std::string>{"id", "menuNodeId", "type", "title", "sortOrder", "createdAt",
                                                   "noteText", "linkUrl", "fileId", "filePath", "fileName", "source",
                                                   "sourceDate", "reviewStatus"}));
    EXPECT_EQ(m["createdAt"], "2026-09-01T00:00:00.000Z");
    EXPECT_EQ(m["type"], "link");
    EXPECT_TRUE(m["noteText"].is_null());
    EXPECT_EQ(ContentItem::fromMap(m), c);

    // A local time carries no zone designator and reads back as the same local time.
    c.createdAt = QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 89));
    // The 89 milliseconds are padded to three digits, giving .089.
    EXPECT_EQ(c.toMap()["createdAt"], "2025-03-04T05:06:07.089");
    EXPECT_EQ(ContentItem::fromMap(c.toMap()).createdAt, c.createdAt);
}

TEST(ContentItemTest, ReadsTypeByExactNameAndUnreadableTimeAsNow)
{
    // Unknown type text falls back to note without an error, and matching is case-sensitive:
    // "LINK" becomes a note, not a link.
    const struct {
        const char* name;
        ContentType type;
    } types[] = {{"Note", ContentType::note},
                 {"video", ContentType::note},
                 {"link", ContentType::link},
                 {"document", ContentType::document},
                 {"LINK", ContentType::note}};
    for (const auto& t : types) {
        const Record m{{"id", "i"}, {"menuNodeId", "m"}, {"type", t.name}, {"title", "t"}};
        EXPECT_EQ(ContentItem::fromMap(m).type, t.type) << t.name;
    }

    for (const Record& created : {Record(nullptr), Record(""), Record("gestern")}) {
        Record m{{"id", "i"}, {"menuNodeId", "m"}, {"type", "note"}, {"title", "t"}, {"createdAt", created}};
        // The decoder reads the clock itself, so the exact value is unknown; one second of slack
        // on either side brackets it.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        const ContentItem c = ContentItem::fromMap(m);
        EXPECT_GE(c.createdAt, before) << created.dump();
        EXPECT_LE(c.createdAt, QDateTime::currentDateTime().addSecs(1));
        EXPECT_EQ(c.createdAt.timeSpec(), Qt::LocalTime);
    }
    // A plain date reads as the start of that day; microseconds are cut to milliseconds.
    Record m{{"id", "i"}, {"menuNodeId", "m"}, {"type", "note"}, {"title", "t"}, {"createdAt", "2024-02-29"}};
    EXPECT_EQ(ContentItem::fromMap(m).createdAt, QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    m["createdAt"] = "2024-02-29T10:11:12.345678";
    // 345678 microseconds give 345 milliseconds; rounding would give 346.
    EXPECT_EQ(ContentItem::fromMap(m).createdAt, QDateTime(QDate(2024, 2, 29), QTime(10, 11, 12, 345)));

    // A missing type throws, although an unrecognised one is accepted as a note.
    EXPECT_THROW(ContentItem::fromMap(Record{{"id", "i"}, {"menuNodeId", "m"}, {"title", "t"}}), RecordTypeError);
    EXPECT_THROW(ContentItem::fromMap(
                     Record{{"id", "i"}, {"menuNodeId", "m"}, {"type", "note"}, {"title", "t"}, {"sortOrder", "2"}}),
                 RecordTypeError);
}
