#include "central/titck_feed.h"

#include "core/app_errors.h"
#include "core/forked_job.h"
#include "core/safe_link.h"
#include "core/titck_site.h"

#include <QChar>
#include <QRegularExpression>
#include <QUrl>

#include <gumbo.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

#include <sys/mman.h>
#include <unistd.h>

namespace rudo {
namespace {

const char* const kCardClass = "announcement-v2-card";
const char* const kTitleClass = "announcement-v2-title";
const char* const kDateClass = "anno-badge-date";
const char* const kUnitClass = "anno-badge-unit";
const char* const kTagClass = "anno-badge-tag";
const char* const kSummaryClass = "announcement-v2-desc";

// What the child writes: for each card its fields, each ended by kField (link,
// title, date, unit, summary, then its tags), and kCard; kEnd once every card
// is written. Texts are UTF-8 (the parser replaces bytes that are not), in
// which these bytes never stand.
constexpr char kField = '\xff';
constexpr char kCard = '\xfe';
constexpr char kEnd = '\xfd';
constexpr int kFixedFields = 5;

// The date badge is read for its first "dd.mm.yyyy" only.
constexpr int kMaxCardDate = 200;
// Tag elements looked at per card, those without text included: each is read
// over all it holds, and tags may hold tags.
constexpr int kMaxTagElements = 4 * kMaxCardTags;

// ---- In the child: plain C++ over the parser's tree, memory from an arena. ----

constexpr int kOverBudget = 112;

// Memory for the parser, taken from the system in large blocks and never
// handed back (the child's exit frees it); past the budget the child ends.
class Arena {
public:
    explicit Arena(qint64 budget) : m_budget(budget) {}

    void* allocate(size_t size)
    {
        size = (std::max<size_t>(size, 1) + 15) & ~size_t(15);
        m_used += qint64(size);
        if (m_used > m_budget)
            ::_exit(kOverBudget);
        if (size > m_left) {
            const size_t block = std::max<size_t>(size, 4 << 20);
            void* memory = ::mmap(nullptr, block, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (memory == MAP_FAILED)
                ::_exit(kOverBudget);
            m_next = static_cast<char*>(memory);
            m_left = block;
        }
        void* at = m_next;
        m_next += size;
        m_left -= size;
        return at;
    }

private:
    qint64 m_budget;
    qint64 m_used = 0;
    char* m_next = nullptr;
    size_t m_left = 0;
};

void* arenaAllocate(void* arena, size_t size) { return static_cast<Arena*>(arena)->allocate(size); }
void arenaRelease(void*, void*) {}

// A stack of nodes in the arena; it grows by doubling, so what it leaves
// behind is less than it holds.
class NodeStack {
public:
    explicit NodeStack(Arena& arena) : m_arena(arena) {}
    bool empty() const { return m_size == 0; }
    void clear() { m_size = 0; }
    void push(const GumboNode* node)
    {
        if (m_size == m_capacity) {
            const size_t capacity = std::max<size_t>(64, 2 * m_capacity);
            auto* grown = static_cast<const GumboNode**>(m_arena.allocate(capacity * sizeof(const GumboNode*)));
            if (m_size > 0)
                std::memcpy(grown, m_data, m_size * sizeof(const GumboNode*));
            m_data = grown;
            m_capacity = capacity;
        }
        m_data[m_size++] = node;
    }
    const GumboNode* pop() { return m_data[--m_size]; }

private:
    Arena& m_arena;
    const GumboNode** m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

bool isUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

// Whether the UTF-8 text holds a character that is not white space as
// QString::simplified sees it (QChar::isSpace: a table look-up, no memory
// taken). ASCII white space is a plain space here: a Field makes it so.
bool hasVisibleText(const char* s, size_t size)
{
    for (size_t i = 0; i < size;) {
        const auto lead = static_cast<unsigned char>(s[i]);
        if (lead < 0x80) {
            if (lead != ' ')
                return true;
            ++i;
            continue;
        }
        const size_t length = lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
        if (i + length > size)
            return true;
        char32_t code = lead & (0x7f >> length);
        for (size_t k = 1; k < length; ++k)
            code = (code << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
        if (!QChar::isSpace(code))
            return true;
        i += length;
    }
    return false;
}

// One text of a card, at most `capacity` bytes, in a buffer of its own: runs
// of ASCII white space and control characters become one space, and leading
// and trailing white space is dropped (the reader simplifies white space
// anyway). A text that does not fit is cut after a whole character and ends
// with an ellipsis; once cut it takes no more.
class Field {
public:
    Field(char* buffer, size_t capacity) : m_buffer(buffer), m_capacity(capacity) {}

    void clear()
    {
        m_size = 0;
        m_cut = false;
        m_space = false;
    }
    bool cut() const { return m_cut; }

    void append(const char* s)
    {
        for (; *s && !m_cut; ++s) {
            const auto c = static_cast<unsigned char>(*s);
            if (c <= 0x20 || c == 0x7f) {
                m_space = m_size > 0;
                continue;
            }
            if (m_space)
                put(' ');
            put(char(c));
            m_space = false;
        }
    }

    // Ends the text; one without a visible character ends empty.
    std::string_view finish()
    {
        static constexpr char kEllipsis[] = "\xe2\x80\xa6";
        constexpr size_t kEllipsisSize = sizeof kEllipsis - 1;
        if (m_cut) {
            m_size = m_capacity - kEllipsisSize;
            while (m_size > 0 && isUtf8Continuation(m_buffer[m_size]))
                --m_size;
            while (m_size > 0 && m_buffer[m_size - 1] == ' ')
                --m_size;
        }
        if (!hasVisibleText(m_buffer, m_size))
            m_size = 0;
        else if (m_cut) {
            std::memcpy(m_buffer + m_size, kEllipsis, kEllipsisSize);
            m_size += kEllipsisSize;
        }
        return {m_buffer, m_size};
    }

private:
    void put(char c)
    {
        if (m_size == m_capacity)
            m_cut = true;
        else
            m_buffer[m_size++] = c;
    }

    char* m_buffer;
    size_t m_capacity;
    size_t m_size = 0;
    bool m_cut = false;
    bool m_space = false;
};

// A field with its buffer.
template <size_t Capacity>
class FieldOf : public Field {
public:
    FieldOf() : Field(m_storage, Capacity) {}
    FieldOf(const FieldOf&) = delete;
    FieldOf& operator=(const FieldOf&) = delete;

private:
    char m_storage[Capacity];
};

// Writes to the pipe through a buffer, and counts what it wrote.
class Output {
public:
    explicit Output(int fd) : m_fd(fd) {}
    bool ok() const { return m_ok; }
    qsizetype written() const { return m_written; }

    void byte(char c)
    {
        if (m_used == sizeof m_buffer)
            flush();
        m_buffer[m_used++] = c;
        ++m_written;
    }
    void bytes(std::string_view s)
    {
        for (const char c : s)
            byte(c);
    }
    bool finish()
    {
        byte(kEnd);
        flush();
        return m_ok;
    }

private:
    void flush()
    {
        m_ok = m_ok && writeAll(m_fd, m_buffer, m_used);
        m_used = 0;
    }

    int m_fd;
    bool m_ok = true;
    qsizetype m_written = 0;
    size_t m_used = 0;
    char m_buffer[64 * 1024];
};

bool isElement(const GumboNode* node) { return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE; }

const GumboVector& childrenOf(const GumboNode* node)
{
    return node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
}

// Pushes the element children of `node` so that they pop in document order.
void pushChildElements(NodeStack& pending, const GumboNode* node)
{
    const GumboVector& children = childrenOf(node);
    for (unsigned i = children.length; i > 0; --i) {
        const auto* child = static_cast<const GumboNode*>(children.data[i - 1]);
        if (isElement(child))
            pending.push(child);
    }
}

bool isClassSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// Whether the element's class list holds the class (classes are separated by
// ASCII white space and compared exactly).
bool hasClass(const GumboNode* element, const char* name)
{
    const GumboAttribute* classes = gumbo_get_attribute(&element->v.element.attributes, "class");
    if (!classes)
        return false;
    const size_t length = std::strlen(name);
    for (const char* s = classes->value; *s;) {
        while (*s && isClassSpace(*s))
            ++s;
        const char* start = s;
        while (*s && !isClassSpace(*s))
            ++s;
        if (size_t(s - start) == length && std::memcmp(start, name, length) == 0)
            return true;
    }
    return false;
}

bool isCard(const GumboNode* n)
{
    return n->type == GUMBO_NODE_ELEMENT && n->v.element.tag == GUMBO_TAG_A
           && gumbo_get_attribute(&n->v.element.attributes, "href") && hasClass(n, kCardClass);
}

// The text of a fragment with a space at every element boundary, read into
// the field and finished there; comments are dropped. Character references
// were decoded once by the parser. Stops once the field is full.
std::string_view readText(Field& field, NodeStack& pending, const GumboNode* root)
{
    field.clear();
    // A null entry stands for the end of an element.
    pending.clear();
    pending.push(root);
    while (!pending.empty() && !field.cut()) {
        const GumboNode* node = pending.pop();
        if (!node) {
            field.append(" ");
            continue;
        }
        switch (node->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_CDATA:
        case GUMBO_NODE_WHITESPACE:
            field.append(node->v.text.text);
            break;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE:
        case GUMBO_NODE_DOCUMENT: {
            field.append(" ");
            pending.push(nullptr);
            const GumboVector& children = childrenOf(node);
            for (unsigned i = children.length; i > 0; --i)
                pending.push(static_cast<const GumboNode*>(children.data[i - 1]));
            break;
        }
        case GUMBO_NODE_COMMENT:
            break;
        }
    }
    return field.finish();
}

// The texts of one card, read into buffers of their sizes.
struct CardTexts {
    FieldOf<kMaxCardTitle> title;
    FieldOf<kMaxCardDate> date;
    FieldOf<kMaxCardUnit> unit;
    FieldOf<kMaxCardSummary> summary;
    FieldOf<kMaxCardTag> tags[kMaxCardTags];
};

enum class CardRead { written, leftOut, pageFull };

// One card: its link, then the text of the first element below it with each
// field's class and of the first tags with text, in document order. Left out
// without a title or with too long a link; nothing is written when the card
// would take the page's output past its limit.
CardRead writeCard(Output& out, NodeStack& pending, NodeStack& text, CardTexts& card, const GumboNode* element)
{
    const char* const firstOf[] = {kTitleClass, kDateClass, kUnitClass, kSummaryClass};
    Field* const fields[] = {&card.title, &card.date, &card.unit, &card.summary};
    // The card's fields as written: the link, the texts of firstOf, the tags.
    constexpr size_t kTagsAt = 1 + std::size(firstOf);
    std::string_view parts[kTagsAt + kMaxCardTags];
    parts[0] = gumbo_get_attribute(&element->v.element.attributes, "href")->value;
    if (parts[0].size() > size_t(kMaxCardLink))
        return CardRead::leftOut;
    const GumboNode* first[std::size(firstOf)] = {};
    size_t firstFound = 0;
    int tagElements = 0;
    int tagCount = 0;
    pending.clear();
    pushChildElements(pending, element);
    while (!pending.empty()) {
        const GumboNode* node = pending.pop();
        for (size_t i = 0; i < std::size(firstOf); ++i) {
            if (!first[i] && hasClass(node, firstOf[i])) {
                first[i] = node;
                ++firstFound;
            }
        }
        const bool tagsDone = tagCount == kMaxCardTags || tagElements == kMaxTagElements;
        if (!tagsDone && hasClass(node, kTagClass)) {
            ++tagElements;
            const std::string_view tag = readText(card.tags[tagCount], text, node);
            if (!tag.empty())
                parts[kTagsAt + size_t(tagCount++)] = tag;
        }
        if (firstFound == std::size(firstOf) && tagsDone)
            break;
        pushChildElements(pending, node);
    }
    if (!first[0])
        return CardRead::leftOut;
    for (size_t i = 0; i < std::size(firstOf); ++i) {
        if (first[i])
            parts[1 + i] = readText(*fields[i], text, first[i]);
    }
    if (parts[1].empty())
        return CardRead::leftOut;
    const size_t count = kTagsAt + size_t(tagCount);
    qsizetype size = 1; // the card's end
    for (size_t i = 0; i < count; ++i)
        size += qsizetype(parts[i].size()) + 1;
    // The page's end byte stays within the limit too.
    if (out.written() + size + 1 > kMaxPageCardBytes)
        return CardRead::pageFull;
    for (size_t i = 0; i < count; ++i) {
        out.bytes(parts[i]);
        out.byte(kField);
    }
    out.byte(kCard);
    return CardRead::written;
}

// The source positions of the "a" tags whose card is written, in order.
class WrittenTags {
public:
    bool contains(size_t offset) const { return std::binary_search(m_offsets, m_offsets + m_size, offset); }
    int size() const { return m_size; }
    void add(size_t offset)
    {
        size_t* at = std::lower_bound(m_offsets, m_offsets + m_size, offset);
        std::memmove(at + 1, at, size_t(m_offsets + m_size - at) * sizeof(size_t));
        *at = offset;
        ++m_size;
    }

private:
    size_t m_offsets[kMaxPageCards];
    int m_size = 0;
};

// The child's work: parses the page and writes its cards.
bool writeCards(const QByteArray& utf8, qint64 memory, int fd)
{
    Arena arena(memory);
    // No parse-error records: each one copies the stack of open elements.
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    options.allocator = arenaAllocate;
    options.deallocator = arenaRelease;
    options.userdata = &arena;
    // Never destroyed: the arena goes with the child.
    const GumboOutput* parsed = gumbo_parse_with_options(&options, utf8.constData(), size_t(utf8.size()));
    if (!parsed)
        return false;
    Output out(fd);
    NodeStack nodes(arena);
    NodeStack pending(arena);
    NodeStack text(arena);
    CardTexts card;
    WrittenTags written;
    // Cards in document order; what a card holds is part of it, cards too.
    // Every copy the parser makes of a link it reopens keeps the source
    // position of the "a" tag: the first of them with a title is the card.
    pushChildElements(nodes, parsed->document);
    while (!nodes.empty() && written.size() < kMaxPageCards && out.ok()) {
        const GumboNode* node = nodes.pop();
        if (!isCard(node)) {
            pushChildElements(nodes, node);
            continue;
        }
        const size_t source = node->v.element.start_pos.offset;
        if (written.contains(source))
            continue;
        const CardRead read = writeCard(out, pending, text, card, node);
        if (read == CardRead::pageFull)
            break;
        if (read == CardRead::written)
            written.add(source);
    }
    return out.finish();
}

// ---- In the program: the child's cards become announcements. ----

// The first "dd.mm.yyyy" of the text as local midnight of that day; nothing
// without one or for a day that does not exist.
std::optional<QDateTime> dateIn(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("([0-9]{2})\\.([0-9]{2})\\.([0-9]{4})"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate day(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!day.isValid())
        return std::nullopt;
    return day.startOfDay();
}

// The card's link resolved against the announcements page and passed through
// the safe-link test.
std::optional<QString> addressOf(const QString& href, const QUrl& page)
{
    const QUrl link(href.trimmed(), QUrl::StrictMode);
    if (!link.isValid())
        return std::nullopt;
    return safeHttpLink(page.resolved(link).toString());
}

std::optional<Announcement> announcementOf(QByteArrayView card, const QUrl& page)
{
    QStringList fields;
    for (qsizetype from = 0; from < card.size();) {
        const qsizetype end = card.indexOf(kField, from);
        if (end < 0)
            return std::nullopt; // not what the child writes
        // The link as written (addressOf trims it); texts with their white space simplified.
        const QString field = QString::fromUtf8(card.sliced(from, end - from));
        fields.append(fields.isEmpty() ? field : field.simplified());
        from = end + 1;
    }
    if (fields.size() < kFixedFields)
        return std::nullopt;
    Announcement a;
    a.title = fields[1];
    if (a.title.isEmpty())
        return std::nullopt;
    const auto address = addressOf(fields[0], page);
    if (!address)
        return std::nullopt;
    a.url = *address;
    a.date = dateIn(fields[2]);
    a.unit = fields[3];
    a.summary = fields[4];
    for (qsizetype i = kFixedFields; i < fields.size(); ++i) {
        if (!fields[i].isEmpty())
            a.tags.append(fields[i]);
    }
    return a;
}

} // namespace

QString titckAnnouncementsPage() { return TitckSite::base() + QStringLiteral("/duyuru"); }

QList<Announcement> parseAnnouncements(const QString& html)
{
    return parseAnnouncements(html, titckAnnouncementsPage());
}

QList<Announcement> parseAnnouncements(const QString& html, const QString& pageAddress, PageParseBudget budget)
{
    const QByteArray utf8 = html.toUtf8();
    const qint64 memory = budget.memory;
    // The parser's work is not bounded by the page's size (some shapes cost the
    // square of their open elements, or more) and it cannot be interrupted: it
    // runs in a child process that is killed once out of time or memory. It
    // hands over no more than the cards' limit, so what follows here is bounded
    // whatever the page.
    std::optional<QByteArray> written;
    try {
        written = runForked([&utf8, memory](int fd) { return writeCards(utf8, memory, fd); },
                            ForkedLimits{budget.time, kMaxPageCardBytes});
    } catch (const AppError& e) {
        // No child could be started: the page stays unread all the same.
        throw FormatError(QStringLiteral("Duyuru sayfası okunamadı: ") + e.message());
    }
    if (!written || !written->endsWith(kEnd))
        throw FormatError(kPageRefused);
    const QUrl page(pageAddress);
    QList<Announcement> items;
    const QByteArrayView cards = QByteArrayView(*written).chopped(1);
    for (qsizetype from = 0; from < cards.size();) {
        qsizetype end = cards.indexOf(kCard, from);
        if (end < 0)
            throw FormatError(kPageRefused);
        if (auto a = announcementOf(cards.sliced(from, end - from), page))
            items.append(std::move(*a));
        from = end + 1;
    }
    return items;
}

} // namespace rudo
