#include "central/titck_feed.h"

#include "central/html_nesting.h"
#include "core/safe_link.h"
#include "core/titck_site.h"

#include <QRegularExpression>
#include <QUrl>

#include <gumbo.h>

#include <memory>
#include <vector>

namespace rudo {
namespace {

const char* const kCardClass = "announcement-v2-card";
const char* const kTitleClass = "announcement-v2-title";
const char* const kDateClass = "anno-badge-date";
const char* const kUnitClass = "anno-badge-unit";
const char* const kTagClass = "anno-badge-tag";
const char* const kSummaryClass = "announcement-v2-desc";

bool isElement(const GumboNode* node)
{
    return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}

const GumboVector& childrenOf(const GumboNode* node)
{
    return node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
}

std::optional<QString> attribute(const GumboNode* element, const char* name)
{
    const GumboAttribute* a = gumbo_get_attribute(&element->v.element.attributes, name);
    if (!a)
        return std::nullopt;
    return QString::fromUtf8(a->value);
}

// Whether the element's class list holds the class (classes are separated by
// ASCII white space and compared exactly).
bool hasClass(const GumboNode* element, const char* name)
{
    const auto classes = attribute(element, "class");
    if (!classes)
        return false;
    static const QRegularExpression separators(QStringLiteral("[\\t\\n\\f\\r ]+"));
    return classes->split(separators, Qt::SkipEmptyParts).contains(QLatin1String(name));
}

// Every element below `root` (not `root` itself) for which `match` holds, in
// document order; the walk keeps its own stack, so deep nesting cannot
// exhaust the call stack.
template <typename Match>
std::vector<const GumboNode*> findAll(const GumboNode* root, Match match, bool firstOnly = false)
{
    std::vector<const GumboNode*> found;
    std::vector<const GumboNode*> pending;
    const auto pushChildren = [&pending](const GumboNode* node) {
        const GumboVector& children = childrenOf(node);
        for (unsigned i = children.length; i > 0; --i) {
            const auto* child = static_cast<const GumboNode*>(children.data[i - 1]);
            if (isElement(child))
                pending.push_back(child);
        }
    };
    pushChildren(root);
    while (!pending.empty()) {
        const GumboNode* node = pending.back();
        pending.pop_back();
        if (match(node)) {
            found.push_back(node);
            if (firstOnly)
                break;
        }
        pushChildren(node);
    }
    return found;
}

const GumboNode* findFirst(const GumboNode* root, const char* className)
{
    const auto found = findAll(root, [className](const GumboNode* n) { return hasClass(n, className); }, true);
    return found.empty() ? nullptr : found.front();
}

// The text of a fragment: comments dropped, a space at every element
// boundary, runs of white space as one space, trimmed. Character references
// were decoded once by the parser.
QString cleanText(const GumboNode* root)
{
    QString out;
    // A null entry stands for the end of an element.
    std::vector<const GumboNode*> pending{root};
    while (!pending.empty()) {
        const GumboNode* node = pending.back();
        pending.pop_back();
        if (!node) {
            out += QLatin1Char(' ');
            continue;
        }
        switch (node->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_CDATA:
        case GUMBO_NODE_WHITESPACE:
            out += QString::fromUtf8(node->v.text.text);
            break;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE:
        case GUMBO_NODE_DOCUMENT: {
            out += QLatin1Char(' ');
            pending.push_back(nullptr);
            const GumboVector& children = childrenOf(node);
            for (unsigned i = children.length; i > 0; --i)
                pending.push_back(static_cast<const GumboNode*>(children.data[i - 1]));
            break;
        }
        case GUMBO_NODE_COMMENT:
            break;
        }
    }
    return out.simplified();
}

QString cleanTextOf(const GumboNode* card, const char* className)
{
    const GumboNode* node = findFirst(card, className);
    return node ? cleanText(node) : QString();
}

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

// Elements nested deeper than this make no announcements page; such a page is
// never handed to the parser (its work grows with the square of the nesting).
constexpr int kMaxNesting = 1000;

struct OutputDeleter {
    void operator()(GumboOutput* output) const { gumbo_destroy_output(&kGumboDefaultOptions, output); }
};

} // namespace

QString titckAnnouncementsPage() { return TitckSite::base() + QStringLiteral("/duyuru"); }

QList<Announcement> parseAnnouncements(const QString& html) { return parseAnnouncements(html, titckAnnouncementsPage()); }

QList<Announcement> parseAnnouncements(const QString& html, const QString& pageAddress)
{
    const QByteArray utf8 = html.toUtf8();
    if (htmlNestingDepth(utf8, kMaxNesting) > kMaxNesting)
        return {};
    // No parse-error records: each one copies the stack of open elements, which
    // makes deeply nested markup cost memory by the square of its depth.
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    const std::unique_ptr<GumboOutput, OutputDeleter> output(
        gumbo_parse_with_options(&options, utf8.constData(), static_cast<size_t>(utf8.size())));
    if (!output)
        return {};
    const QUrl page(pageAddress);

    const auto cards = findAll(output->document, [](const GumboNode* n) {
        return n->type == GUMBO_NODE_ELEMENT && n->v.element.tag == GUMBO_TAG_A
            && gumbo_get_attribute(&n->v.element.attributes, "href") && hasClass(n, kCardClass);
    });
    QList<Announcement> items;
    for (const GumboNode* card : cards) {
        Announcement a;
        a.title = cleanTextOf(card, kTitleClass);
        if (a.title.isEmpty())
            continue;
        const auto address = addressOf(*attribute(card, "href"), page);
        if (!address)
            continue;
        a.url = *address;
        a.date = dateIn(cleanTextOf(card, kDateClass));
        a.unit = cleanTextOf(card, kUnitClass);
        for (const GumboNode* tag : findAll(card, [](const GumboNode* n) { return hasClass(n, kTagClass); })) {
            const QString text = cleanText(tag);
            if (!text.isEmpty())
                a.tags.append(text);
        }
        a.summary = cleanTextOf(card, kSummaryClass);
        items.append(std::move(a));
    }
    return items;
}

} // namespace rudo
