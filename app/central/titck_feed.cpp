#include "central/titck_feed.h"

#include "core/app_errors.h"
#include "core/forked_job.h"
#include "core/safe_link.h"
#include "core/titck_site.h"

#include <QRegularExpression>
#include <QUrl>

#include <gumbo.h>

#include <algorithm>
#include <cstring>
#include <iterator>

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

// A text is written once for each card it stands in, so nested cards repeat
// it; more than this is no announcements page.
constexpr qsizetype kMaxOutput = 64 * 1024 * 1024;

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
    size_t size() const { return m_size; }
    const GumboNode* operator[](size_t i) const { return m_data[i]; }

private:
    Arena& m_arena;
    const GumboNode** m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

// Writes to the pipe through a buffer; within a text, runs of ASCII white space
// become one space (the reader simplifies white space anyway).
class Output {
public:
    explicit Output(int fd) : m_fd(fd) {}
    bool ok() const { return m_ok; }

    void byte(char c)
    {
        if (m_used == sizeof m_buffer)
            flush();
        m_buffer[m_used++] = c;
        m_space = false;
    }
    void raw(const char* s)
    {
        for (; *s; ++s)
            byte(*s);
    }
    void text(const char* s)
    {
        for (; *s; ++s) {
            const char c = *s;
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
                if (!m_space)
                    byte(' ');
                m_space = true;
            } else {
                byte(c);
            }
        }
    }
    void field() { byte(kField); }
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
    bool m_space = false;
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

// The text of a fragment with a space at every element boundary; comments
// are dropped. Character references were decoded once by the parser.
void writeText(Output& out, NodeStack& pending, const GumboNode* root)
{
    // A null entry stands for the end of an element.
    pending.clear();
    pending.push(root);
    while (!pending.empty()) {
        const GumboNode* node = pending.pop();
        if (!node) {
            out.text(" ");
            continue;
        }
        switch (node->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_CDATA:
        case GUMBO_NODE_WHITESPACE:
            out.text(node->v.text.text);
            break;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE:
        case GUMBO_NODE_DOCUMENT: {
            out.text(" ");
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
}

// One card: its link, then the text of the first element below it with each
// field's class (the tags: of every such element), in document order.
void writeCard(Output& out, NodeStack& pending, NodeStack& tags, const GumboNode* card)
{
    const char* const firstOf[] = {kTitleClass, kDateClass, kUnitClass, kSummaryClass};
    const GumboNode* first[std::size(firstOf)] = {};
    tags.clear();
    pending.clear();
    pushChildElements(pending, card);
    while (!pending.empty()) {
        const GumboNode* node = pending.pop();
        for (size_t i = 0; i < std::size(firstOf); ++i) {
            if (!first[i] && hasClass(node, firstOf[i]))
                first[i] = node;
        }
        if (hasClass(node, kTagClass))
            tags.push(node);
        pushChildElements(pending, node);
    }
    out.raw(gumbo_get_attribute(&card->v.element.attributes, "href")->value);
    out.field();
    for (const GumboNode* node : first) {
        if (node)
            writeText(out, pending, node);
        out.field();
    }
    for (size_t i = 0; i < tags.size(); ++i) {
        writeText(out, pending, tags[i]);
        out.field();
    }
    out.byte(kCard);
}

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
    NodeStack cards(arena);
    NodeStack pending(arena);
    NodeStack tags(arena);
    // Cards in document order, those within cards too.
    pushChildElements(cards, parsed->document);
    while (!cards.empty() && out.ok()) {
        const GumboNode* node = cards.pop();
        if (isCard(node))
            writeCard(out, pending, tags, node);
        pushChildElements(cards, node);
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
    // runs in a child process that is killed once out of time or memory.
    std::optional<QByteArray> written;
    try {
        written = runForked([&utf8, memory](int fd) { return writeCards(utf8, memory, fd); },
                            ForkedLimits{budget.time, kMaxOutput});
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
