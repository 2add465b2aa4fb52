// The nesting estimate that keeps hostile pages from the HTML parser.
#include "central/html_nesting.h"

#include <QByteArray>

#include <gtest/gtest.h>
#include <gumbo.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

using namespace rudo;

namespace {

constexpr int kUnbounded = 1 << 30;

// How deep the parser's tree of the markup is: html, body and a leaf element
// come on top of the open elements the estimate counts.
int parsedDepth(const QByteArray& markup)
{
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    GumboOutput* output = gumbo_parse_with_options(&options, markup.constData(), size_t(markup.size()));
    int deepest = 0;
    std::vector<std::pair<const GumboNode*, int>> pending{{output->root, 1}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        const GumboVector& children = node->v.element.children;
        for (unsigned i = 0; i < children.length; ++i) {
            const auto* child = static_cast<const GumboNode*>(children.data[i]);
            if (child->type == GUMBO_NODE_ELEMENT || child->type == GUMBO_NODE_TEMPLATE)
                pending.emplace_back(child, depth + 1);
        }
    }
    gumbo_destroy_output(&options, output);
    return deepest;
}

} // namespace

TEST(HtmlNestingTest, OrdinaryPagesCountWhatTheParserNests)
{
    const std::vector<std::pair<QByteArray, int>> cases = {
        {"<div><span>a</span><p>b</p></div>", 2},
        // List items, paragraphs, cells, rows and headings left open are closed by the next.
        {"<ul>" + QByteArray("<li>x<p>y").repeated(500) + "</ul>", 3},
        {"<table>" + QByteArray("<tr><td>a<td>b").repeated(500) + "</table>", 4},
        {"<dl>" + QByteArray("<dt>a<dd>b").repeated(500) + "</dl>", 2},
        {QByteArray("<h2>a").repeated(500), 1},
        // A div's end tag closes what was left open inside it; a formatting
        // element left open is reopened, at most three alike.
        {QByteArray("<div><span><em>x</div>").repeated(500), 6},
        // Comments, declarations, void elements and the text of scripts hold nothing.
        {"<!DOCTYPE html><!-- <div><div> --><br><img src=x><script>if (a<b) x = '<div>';</SCRIPT><hr/>", 1},
        {"<title>Duyurular</title><style>a { color: red }</style><svg>" + QByteArray("<path d='M0 0'/>").repeated(500)
             + "</svg>",
         1},
        // Quoted attribute values may hold ">".
        {"<div title='<div>' data-x=\"a>b\"><i>x</i></div>", 2},
    };
    for (const auto& [markup, expected] : cases) {
        EXPECT_EQ(htmlNestingDepth(markup, kUnbounded), expected) << markup.left(60).toStdString();
        EXPECT_LE(parsedDepth(markup), expected + 3) << markup.left(60).toStdString();
    }
}

TEST(HtmlNestingTest, HostileNestingIsCountedAsDeepAsTheParserMakesIt)
{
    // Each nests one level or more per repetition in the parser.
    const QByteArrayList patterns = {
        "<div>",
        "<div/>",    // "/>" closes nothing outside SVG and MathML
        "<div></i>", // a stray end tag closes nothing
        "<span><div></span>",
        "<li><ul></li>",
        "<li><dd>",
        "<optgroup>",
        "<rb>",
        "<b><div></b>",
        "<div a\"><div>", // a quote inside a name opens no value
        "<!--><div>",     // an empty comment
        "<form><div></form>",
        "<p><object>",
        "<select><style></select><div>", // a style the parser ignores, so markup
        "<div><div><textarea></div></div></textarea>",
        "<table><td><table><td>",
    };
    QByteArrayList cases;
    for (const QByteArray& pattern : patterns)
        cases << pattern.repeated(300);
    // Formatting elements closed by their block and reopened, each unlike the others.
    QByteArray reopened;
    for (int i = 0; i < 300; ++i)
        reopened += "<div><b class=" + QByteArray::number(i) + "></div>x";
    cases << reopened;
    for (const QByteArray& markup : cases) {
        const int parsed = parsedDepth(markup);
        const int estimated = htmlNestingDepth(markup, kUnbounded);
        EXPECT_GE(parsed, 300) << markup.left(40).toStdString();
        EXPECT_GE(2 * estimated + 3, parsed) << markup.left(40).toStdString() << " estimated " << estimated;
        EXPECT_EQ(htmlNestingDepth(markup, 100), 101) << markup.left(40).toStdString();
    }
    // Elements set beside a table stay open all the same (the parser's work
    // follows its open elements, not its tree).
    EXPECT_EQ(htmlNestingDepth(QByteArray("<div><table></div>").repeated(300), 100), 101);
}

TEST(HtmlNestingTest, NoTagSoupNestsFarDeeperThanEstimated)
{
    // Short random runs of tags, each repeated: whatever nesting they build, the
    // estimate keeps pace with the parser within a small factor.
    const QByteArrayList tokens = {
        "<div>",     "</div>",     "<span>",    "</span>",   "<b>",          "</b>",      "<a href=x>", "</a>",
        "<i class='q'>", "</i>",   "<p>",       "</p>",      "<li>",         "</li>",     "<ul>",       "</ul>",
        "<dd>",      "<dt>",       "</dl>",     "<table>",   "</table>",     "<tr>",      "<td>",       "</td>",
        "<th>",      "</tr>",      "<tbody>",   "<caption>", "</caption>",   "<select>",  "</select>",  "<option>",
        "<optgroup>", "<button>",  "</button>", "<object>",  "</object>",    "<template>", "</template>", "<svg>",
        "</svg>",    "<g/>",       "<path>",    "<math>",    "<mi>",         "<h1>",      "<h3>",       "</h1>",
        "<form>",    "</form>",    "<nobr>",    "<ruby>",    "<rt>",         "<rp>",      "<textarea>", "</textarea>",
        "<title>",   "</title>",   "<style>",   "</style>",  "<script>",     "</script>", "<noscript>", "</noscript>",
        "<br>",      "<img/>",     "<hr>",      "<frameset>", "</frameset>", "<iframe>",  "</iframe>",  "<x-y>",
        "</x-y>",    "<font color=r>", "</font>", "<!--",    "-->",          "<!-->",     "<!x>",       "</ >",
        "text",      "<em>",       "</em>",     "<colgroup>", "<col>",       "<xmp>",     "</xmp>",     "<plaintext>",
        "<body>",    "</body>",    "<html>",    "<foreignObject>", "<desc>", "<marquee>", "</marquee>", "<applet>"};
    std::mt19937 random(1453);
    std::uniform_int_distribution<int> pick(0, int(tokens.size()) - 1);
    std::uniform_int_distribution<int> length(1, 6);
    for (int round = 0; round < 10000; ++round) {
        QByteArray pattern;
        for (int n = length(random); n > 0; --n)
            pattern += tokens[pick(random)];
        const QByteArray markup = pattern.repeated(60);
        const int parsed = parsedDepth(markup);
        const int estimated = htmlNestingDepth(markup, kUnbounded);
        EXPECT_LE(parsed, 2 * estimated + 4) << pattern.toStdString() << " estimated " << estimated;
    }
}
