#include "central/html_nesting.h"

#include <QByteArray>
#include <QHash>
#include <QSet>

#include <gumbo.h>

#include <algorithm>
#include <vector>

namespace rudo {
namespace {

using Names = QSet<QByteArray>;

// Elements that never hold others (and html, head and body, which the parser
// opens once whatever the page repeats).
const Names& unnested()
{
    static const Names names = {"area",  "base", "br",     "col",   "embed",    "hr",      "img",  "image",
                                "input", "keygen", "link", "meta",  "param",    "source",  "track", "wbr",
                                "frame", "basefont", "bgsound", "html", "head", "body"};
    return names;
}

// Elements whose end tag the parser looks for only up to these.
const Names& defaultScope()
{
    static const Names names = {"applet", "caption", "html",  "table", "td",   "th",     "marquee",       "object",
                                "template", "mi",    "mo",   "mn",     "ms",            "mtext",
                                "annotation-xml", "foreignobject", "desc", "title"};
    return names;
}
const Names& tableScope()
{
    static const Names names = {"html", "table", "template"};
    return names;
}
const Names& tableParts()
{
    static const Names names = {"table", "tbody", "thead", "tfoot", "tr", "td", "th", "caption"};
    return names;
}

// Elements that stop an end tag of an ordinary element: past one of them the
// end tag is ignored. The scope boundaries count among them.
const Names& special()
{
    static const Names names = [] {
        Names s = {"address", "applet",  "article", "aside",     "blockquote", "button",   "caption",  "center",
                   "colgroup", "dd",     "details", "dialog",    "dir",        "div",      "dl",       "dt",
                   "fieldset", "figcaption", "figure", "footer", "form",       "frameset", "h1",       "h2",
                   "h3",       "h4",     "h5",      "h6",        "header",     "hgroup",   "iframe",   "li",
                   "listing",  "main",   "marquee", "menu",      "nav",        "noembed",  "noframes", "noscript",
                   "object",   "ol",     "p",       "plaintext", "pre",        "script",   "search",   "section",
                   "select",   "style",  "summary", "table",     "tbody",      "td",       "template", "textarea",
                   "tfoot",    "th",     "thead",   "title",     "tr",         "ul",       "xmp"};
        s.unite(defaultScope());
        return s;
    }();
    return names;
}

// Elements the parser keeps in its list of open formatting elements: one
// closed implicitly (by the end tag of an element around it) is opened again
// before the next text or element.
const Names& formatting()
{
    static const Names names = {"a",     "b",     "big",    "code",   "em", "font", "i",
                                "nobr",  "s",     "small",  "strike", "strong", "tt", "u"};
    return names;
}

// Elements within which a formatting element closed implicitly is reopened;
// once they close, it is not.
const Names& markers()
{
    static const Names names = {"applet", "object", "marquee", "template", "td", "th", "caption"};
    return names;
}

// Parts of a table: outside one the parser ignores their tags.
const Names& tableSections()
{
    static const Names names = {"caption", "colgroup", "tbody", "thead", "tfoot", "tr", "td", "th"};
    return names;
}
const Names& rowGroups()
{
    static const Names names = {"tbody", "thead", "tfoot"};
    return names;
}

// Elements whose end tag the parser may ignore (a form's closes only the form,
// a frameset's depends on where it stands): they are never closed here.
const Names& keptTagNames()
{
    static const Names names = {"form", "frameset", "noscript"};
    return names;
}

// Elements whose content may be text rather than markup, depending on where
// they stand: within them start tags count and end tags close nothing.
const Names& maybeText()
{
    static const Names names = {"style", "textarea", "title", "xmp", "iframe", "noembed", "noframes", "plaintext"};
    return names;
}

// The start tag of an element closes these when one of them is the innermost
// open element, group by group (a row closes a cell, then the row before it).
const std::vector<Names>& closedBy(const QByteArray& name)
{
    static const QHash<QByteArray, std::vector<Names>> groups = {
        {"li", {{"p"}}},
        {"dd", {{"p"}}},
        {"dt", {{"p"}}},
        {"option", {{"option"}}},
        {"optgroup", {{"option"}}},
        {"td", {{"td", "th"}}},
        {"th", {{"td", "th"}}},
        {"tr", {{"td", "th"}, {"tr"}}},
        {"tbody", {{"td", "th"}, {"tr"}, {"tbody", "thead", "tfoot"}}},
        {"thead", {{"td", "th"}, {"tr"}, {"tbody", "thead", "tfoot"}}},
        {"tfoot", {{"td", "th"}, {"tr"}, {"tbody", "thead", "tfoot"}}},
        {"h1", {{"p"}, {"h1", "h2", "h3", "h4", "h5", "h6"}}},
        {"h2", {{"p"}, {"h1", "h2", "h3", "h4", "h5", "h6"}}},
        {"h3", {{"p"}, {"h1", "h2", "h3", "h4", "h5", "h6"}}},
        {"h4", {{"p"}, {"h1", "h2", "h3", "h4", "h5", "h6"}}},
        {"h5", {{"p"}, {"h1", "h2", "h3", "h4", "h5", "h6"}}},
        {"h6", {{"p"}, {"h1", "h2", "h3", "h4", "h5", "h6"}}},
    };
    static const std::vector<Names> paragraph = {{"p"}};
    static const std::vector<Names> none;
    if (const auto it = groups.constFind(name); it != groups.constEnd())
        return *it;
    // Every other block closes an open paragraph.
    return special().contains(name) ? paragraph : none;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A tag as the tokenizer reads it (from lower-cased markup): the name, where the tag ends
// and whether it closes itself ("/>"). Attribute values are read as the
// tokenizer reads them, so that a quote only opens a value after "=".
struct Tag {
    QByteArray name;
    QByteArray htmlName; // the name, or "?" for every element the parser does not know
    QByteArray attributes; // as written, to tell equal formatting elements apart
    qsizetype end = 0;
    bool selfClosing = false;
};

Tag readTag(QByteArrayView s, qsizetype at)
{
    const qsizetype n = s.size();
    Tag tag;
    qsizetype i = at;
    while (i < n && !isSpace(s[i]) && s[i] != '/' && s[i] != '>')
        ++i;
    tag.name = s.sliced(at, i - at).toByteArray();
    // In HTML content the parser tells elements it does not know apart by
    // nothing: an end tag of one closes the innermost of them.
    tag.htmlName = gumbo_tag_enum(tag.name.constData()) == GUMBO_TAG_UNKNOWN ? QByteArray("?") : tag.name;
    const qsizetype attributesFrom = i;
    while (i < n) {
        const char c = s[i];
        if (c == '>') {
            tag.attributes = s.sliced(attributesFrom, i - attributesFrom).trimmed().toByteArray();
            tag.end = i + 1;
            return tag;
        }
        if (isSpace(c)) {
            ++i;
            continue;
        }
        if (c == '/') {
            ++i;
            if (i < n && s[i] == '>') {
                tag.selfClosing = true;
                tag.attributes = s.sliced(attributesFrom, i - attributesFrom).trimmed().toByteArray();
                tag.end = i + 1;
                return tag;
            }
            continue;
        }
        // An attribute name (its first character may be "="), then perhaps a value.
        ++i;
        while (i < n && !isSpace(s[i]) && s[i] != '/' && s[i] != '>' && s[i] != '=')
            ++i;
        qsizetype j = i;
        while (j < n && isSpace(s[j]))
            ++j;
        if (j >= n || s[j] != '=')
            continue;
        i = j + 1;
        while (i < n && isSpace(s[i]))
            ++i;
        if (i < n && (s[i] == '"' || s[i] == '\'')) {
            const qsizetype close = s.indexOf(s[i], i + 1);
            i = close < 0 ? n : close + 1;
        } else {
            while (i < n && !isSpace(s[i]) && s[i] != '>')
                ++i;
        }
    }
    // A tag cut by the end of the page is dropped by the tokenizer.
    tag.end = n;
    tag.name.clear();
    return tag;
}

// Where a comment that starts at `open` ("<!--") ends, as the tokenizer ends
// it: "<!-->" and "<!--->" are whole comments; "-->" or "--!>" end the others.
qsizetype commentEnd(QByteArrayView s, qsizetype open)
{
    const qsizetype body = open + 4;
    if (s.sliced(body).startsWith(">"))
        return body + 1;
    if (s.sliced(body).startsWith("->"))
        return body + 2;
    const qsizetype plain = s.indexOf("-->", body);
    const qsizetype bang = s.indexOf("--!>", body);
    if (plain < 0 && bang < 0)
        return s.size();
    if (bang < 0 || (plain >= 0 && plain < bang))
        return plain + 3;
    return bang + 4;
}

// SVG and MathML elements whose content is read as HTML (or text).
const Names& foreignHoldingHtml()
{
    static const Names names = {"mi", "mo", "mn", "ms", "mtext", "annotation-xml", "foreignobject", "desc", "title"};
    return names;
}

// Elements that end SVG and MathML content where they stand.
bool breaksOutOfForeignContent(const Tag& tag)
{
    static const Names names = {"b",    "big",  "blockquote", "body", "br",   "center", "code",   "dd",    "div",
                                "dl",   "dt",   "em",         "embed", "h1",  "h2",     "h3",     "h4",    "h5",
                                "h6",   "head", "hr",         "i",    "img",  "li",     "listing", "menu", "meta",
                                "nobr", "ol",   "p",          "pre",  "ruby", "s",      "small",  "span",  "strong",
                                "strike", "sub", "sup",       "table", "tt",  "u",      "ul",     "var"};
    if (tag.name == "font")
        return tag.attributes.contains("color") || tag.attributes.contains("face") || tag.attributes.contains("size");
    return names.contains(tag.name);
}

// Special elements whose start tag reopens formatting elements all the same
// (as every other element's does, but for the blocks).
const Names& reopening()
{
    static const Names names = {"applet", "marquee", "object", "button", "select", "option", "optgroup", "xmp",
                                "math",   "svg",     "area",   "br",     "embed",  "img",    "input",    "keygen",
                                "wbr",    "image"};
    return names;
}

// A model of the parser's open elements and of its list of formatting
// elements to reopen, as far as nesting goes.
class OpenElements {
public:
    explicit OpenElements(int limit) : m_limit(limit) {}

    int deepest() const { return m_deepest; }
    bool passed() const { return m_deepest > m_limit; }
    bool isOpen(const QByteArray& name) const { return !m_at.value(name).isEmpty(); }
    // Whether tags are read as SVG or MathML: the innermost element is one of
    // theirs, and not one that holds HTML.
    bool inForeignContent() const
    {
        return !m_open.empty() && m_open.back().foreign && !foreignHoldingHtml().contains(m_open.back().name);
    }
    // Whether an SVG or MathML element, a template or a frameset is open:
    // where the parser may read a script's text as markup.
    bool scriptMayBeMarkup() const { return m_foreign > 0 || isOpen("template") || isOpen("frameset"); }

    // A start tag. Within what may be text it only opens (what it would close
    // by standing there may be no element at all).
    void start(const Tag& tag, bool mayClose)
    {
        const QByteArray& name = tag.htmlName;
        const QByteArray key = name + ' ' + tag.attributes;
        if (!mayClose) {
            const bool foreign = inForeignContent() || name == "svg" || name == "math";
            if (!unnested().contains(name) || foreign)
                push(foreign ? tag.name : name, key, formatting().contains(name), foreign);
            return;
        }
        // In SVG and MathML every element nests, but for those that end it.
        if (inForeignContent()) {
            if (!breaksOutOfForeignContent(tag)) {
                push(tag.name, key, false, true);
                return;
            }
            while (inForeignContent())
                pop(false);
        }
        if (name == "svg" || name == "math") {
            reopen();
            push(name, key, false, true);
            return;
        }
        if (tableSections().contains(name) && !isOpen("table") && !isOpen("template"))
            return;
        // A link or "nobr" inside another closes it first.
        if (name == "a" || name == "nobr")
            end(name);
        if (name == "li" || name == "dd" || name == "dt")
            closeListItem(name == "li" ? Names{"li"} : Names{"dd", "dt"});
        for (const Names& group : closedBy(name)) {
            if (!m_open.empty() && group.contains(innermost()))
                pop(false);
        }
        // Ruby parts end what may end without an end tag within the ruby.
        if ((name == "rb" || name == "rp" || name == "rt" || name == "rtc") && isOpen("ruby")) {
            static const Names implied = {"dd", "dt", "li", "option", "optgroup", "p", "rb", "rp", "rt", "rtc"};
            while (implied.contains(innermost()) && !(innermost() == "rtc" && (name == "rp" || name == "rt")))
                pop(false);
        }
        if (!special().contains(name) || reopening().contains(name))
            reopen();
        if (unnested().contains(name))
            return;
        // A cell or row outside a row or row group gets them implied.
        if ((name == "td" || name == "th") && innermost() != "tr") {
            if (!rowGroups().contains(innermost()))
                push("tbody", {}, false);
            push("tr", {}, false);
        } else if (name == "tr" && !rowGroups().contains(innermost())) {
            push("tbody", {}, false);
        }
        const bool listed = formatting().contains(name);
        if (listed)
            unlistFourthAlike(key);
        push(name, key, listed);
    }

    void end(const QByteArray& name)
    {
        // Within a frameset the parser takes no end tag but the frameset's.
        if (unnested().contains(name) || keptTagNames().contains(name) || isOpen("frameset"))
            return;
        // A heading's end tag closes the innermost heading of any level.
        static const QByteArrayList headings = {"h1", "h2", "h3", "h4", "h5", "h6"};
        int target = -1;
        for (const QByteArray& heading : headings.contains(name) ? headings : QByteArrayList{name}) {
            if (const QList<int> at = m_at.value(heading); !at.isEmpty())
                target = std::max(target, at.back());
        }
        if (target < 0) {
            forgetClosed(name);
            return;
        }
        const int stops = !special().contains(name)    ? kSpecial
                          : tableParts().contains(name) ? kTableScope
                          : name == "li"                ? kDefaultScope | kList
                          : name == "p"                 ? kDefaultScope | kButton
                                                        : kDefaultScope;
        for (int i = int(m_open.size()) - 1; i > target; --i) {
            if (m_open[size_t(i)].kinds & stops)
                return;
        }
        while (int(m_open.size()) > target + 1)
            pop(true);
        pop(false);
    }

    // The end of text that may have been an element's content: the element
    // closes if nothing was opened in it.
    void endText(const QByteArray& name)
    {
        if (innermost() == name)
            pop(false);
    }

    // Text, like most start tags, reopens the formatting elements closed
    // implicitly since the innermost marker.
    void reopen()
    {
        const int marker = innermostMarker();
        auto first = m_closed.end();
        while (first != m_closed.begin() && std::prev(first)->marker == marker)
            --first;
        std::vector<Closed> again(first, m_closed.end());
        m_closed.erase(first, m_closed.end());
        for (Closed& c : again)
            push(c.name, std::move(c.key), true, false, c.order);
    }

private:
    // What an open element stops: the end tags of ordinary elements, of
    // most blocks, of table parts.
    enum Kind { kSpecial = 1, kDefaultScope = 2, kTableScope = 4, kList = 8, kButton = 16 };

    struct Open {
        QByteArray name;
        QByteArray key; // name and attributes
        bool listed;    // among the formatting elements to reopen
        int kinds;
        bool foreign; // an SVG or MathML element
        qint64 order; // when it was listed: the list keeps this order
    };
    struct Closed {
        QByteArray name;
        QByteArray key;
        int marker; // the innermost marker when it was closed, or -1
        qint64 order;
    };

    int depth() const { return int(m_open.size() + m_closed.size()); }

    // A list item (or definition) closes the open one it stands in, unless a
    // block other than a div, an address or a paragraph lies between.
    void closeListItem(const Names& items)
    {
        static const Names passable = {"address", "div", "p"};
        for (int i = int(m_open.size()) - 1; i >= 0; --i) {
            const Open& at = m_open[size_t(i)];
            if (items.contains(at.name)) {
                while (int(m_open.size()) > i + 1)
                    pop(true);
                pop(false);
                return;
            }
            if ((at.kinds & kSpecial) && !passable.contains(at.name))
                return;
        }
    }
    QByteArray innermost() const { return m_open.empty() ? QByteArray() : m_open.back().name; }
    int innermostMarker() const { return m_markers.empty() ? -1 : m_markers.back(); }

    // A reopened element keeps its place in the list (`order`).
    void push(const QByteArray& name, QByteArray key, bool listed, bool foreign = false, qint64 order = -1)
    {
        m_foreign += foreign ? 1 : 0;
        const int index = int(m_open.size());
        m_at[name].push_back(index);
        if (markers().contains(name))
            m_markers.push_back(index);
        if (listed)
            m_listed[key].push_back(index);
        // Of SVG and MathML elements only those that hold HTML or text stop end tags.
        const int kinds = foreign ? (foreignHoldingHtml().contains(name) ? kSpecial | kDefaultScope : 0)
                                  : (special().contains(name) ? kSpecial : 0)
                | (defaultScope().contains(name) ? kDefaultScope : 0) | (tableScope().contains(name) ? kTableScope : 0)
                | (name == "ol" || name == "ul" ? kList : 0) | (name == "button" ? kButton : 0);
        m_open.push_back({name, std::move(key), listed, kinds, foreign, order >= 0 ? order : m_nextOrder++});
        m_deepest = std::max(m_deepest, depth());
    }

    // Closes the innermost element; a listed formatting element closed by
    // another's end tag is reopened later and still counts.
    void pop(bool implicitly)
    {
        const int index = int(m_open.size()) - 1;
        Open last = std::move(m_open.back());
        m_open.pop_back();
        m_foreign -= last.foreign ? 1 : 0;
        m_at[last.name].pop_back();
        if (last.listed)
            m_listed[last.key].pop_back();
        if (!m_markers.empty() && m_markers.back() == index) {
            m_markers.pop_back();
            while (!m_closed.empty() && m_closed.back().marker >= index)
                m_closed.pop_back();
        }
        if (implicitly && last.listed) {
            // Kept in the order they were listed, which is the order they reopen in.
            const auto at = std::upper_bound(m_closed.begin(), m_closed.end(), last.order,
                                             [](qint64 order, const Closed& c) { return order < c.order; });
            m_closed.insert(at, {std::move(last.name), std::move(last.key), innermostMarker(), last.order});
            m_deepest = std::max(m_deepest, depth());
        }
    }

    // The end tag of a formatting element that is not open drops it from those
    // to reopen within the innermost marker.
    void forgetClosed(const QByteArray& name)
    {
        const int marker = innermostMarker();
        for (auto it = m_closed.rbegin(); it != m_closed.rend() && it->marker == marker; ++it) {
            if (it->name == name) {
                m_closed.erase(std::next(it).base());
                return;
            }
        }
    }

    // The parser lists at most three alike formatting elements (same name and
    // attributes) after the innermost marker: a fourth unlists the earliest,
    // which stays open but is not reopened once closed.
    void unlistFourthAlike(const QByteArray& key)
    {
        const auto found = m_listed.find(key);
        if (found == m_listed.end())
            return;
        std::vector<int>& indices = *found;
        const auto inScope = std::upper_bound(indices.begin(), indices.end(), innermostMarker());
        if (indices.end() - inScope >= 3) {
            m_open[size_t(*inScope)].listed = false;
            indices.erase(inScope);
        }
    }

    int m_limit;
    int m_deepest = 0;
    std::vector<Open> m_open;
    int m_foreign = 0; // open SVG and MathML elements
    qint64 m_nextOrder = 0;
    QHash<QByteArray, QList<int>> m_at;               // where each name is open, outermost first
    QHash<QByteArray, std::vector<int>> m_listed;     // where listed formatting elements are open, by key
    std::vector<int> m_markers;                       // where the markers are open
    std::vector<Closed> m_closed;                     // listed, closed implicitly, to reopen
};

} // namespace

int htmlNestingDepth(QByteArrayView markup, int limit)
{
    // Tag names are matched in lower case.
    const QByteArray lower = markup.toByteArray().toLower();
    const QByteArrayView s = lower;
    const qsizetype n = s.size();
    OpenElements open(limit);
    // The element whose content may be text, while in it.
    QByteArray text;
    qsizetype i = 0;
    while (i < n && !open.passed()) {
        const qsizetype lt = s.indexOf('<', i);
        if (lt < 0 || lt + 1 >= n)
            break;
        if (lt > i && text.isEmpty())
            open.reopen();
        const char next = s[lt + 1];
        if (next == '/' && lt + 2 < n && isLetter(s[lt + 2])) {
            const Tag tag = readTag(s, lt + 2);
            i = tag.end;
            if (tag.name.isEmpty())
                continue;
            if (text.isEmpty()) {
                open.end(open.inForeignContent() ? tag.name : tag.htmlName);
            } else if (tag.name == text && text != "plaintext") {
                open.endText(text);
                text.clear();
            }
        } else if (isLetter(next)) {
            const Tag tag = readTag(s, lt + 1);
            i = tag.end;
            if (tag.name.isEmpty())
                continue;
            // Only foreign (SVG, MathML) elements close themselves with "/>".
            const bool foreign = (open.inForeignContent() && !breaksOutOfForeignContent(tag)) || tag.name == "svg"
                || tag.name == "math";
            // Within a frameset the parser may take no element but a frameset,
            // or the frameset may have been ignored: elements only open there.
            const bool mayClose = text.isEmpty() && !open.isOpen("frameset");
            if (tag.selfClosing && foreign && mayClose)
                continue;
            open.start(tag, mayClose);
            if (!text.isEmpty())
                continue;
            // A script's text is no markup in HTML content; it ends at the
            // first "</script" at the latest.
            if (tag.name == "script" && !open.scriptMayBeMarkup()) {
                const qsizetype end = s.indexOf("</script", i);
                i = end < 0 ? n : end;
            } else if (maybeText().contains(tag.name) || tag.name == "script") {
                text = tag.name;
            }
        } else if (!text.isEmpty()) {
            // Within what may be text, a comment may be none either.
            i = lt + 1;
        } else if (next == '!') {
            // A comment, or a declaration or bogus comment up to the first ">".
            if (s.sliced(lt).startsWith("<!--")) {
                i = commentEnd(s, lt);
            } else {
                const qsizetype close = s.indexOf('>', lt);
                i = close < 0 ? n : close + 1;
            }
        } else if (next == '/' && lt + 2 < n && s[lt + 2] == '>') {
            i = lt + 3;
        } else if (next == '/') {
            // A bogus comment up to the first ">".
            const qsizetype close = s.indexOf('>', lt);
            i = close < 0 ? n : close + 1;
        } else {
            i = lt + 1;
        }
    }
    return open.passed() ? limit + 1 : open.deepest();
}

} // namespace rudo
