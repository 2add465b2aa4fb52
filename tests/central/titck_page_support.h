#pragma once
// Pages the announcement tests read: the agency's page as the tests serve it,
// and a page that makes the parser's tree large.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace rudo::test {

// One card per (link, title), in order.
inline QByteArray titckPage(const QList<QPair<QString, QString>>& cards)
{
    QString html = QStringLiteral("<!DOCTYPE html><html><body><main>");
    for (const auto& [link, title] : cards)
        html += QStringLiteral("<a href=\"%1\" class=\"announcement-v2-card\">"
                               "<span class=\"anno-badge anno-badge-date\">05.03.2026</span>"
                               "<h2 class=\"announcement-v2-title\">%2</h2></a>")
                    .arg(link, title.toHtmlEscaped());
    return (html + QStringLiteral("</main></body></html>")).toUtf8();
}

// Nine hundred formatting elements left open, then `blocks` blocks: the parser
// reopens them all in every block, so a few bytes of page make thousands of
// elements.
inline QByteArray reopenedFormattingPage(int blocks)
{
    QByteArray html = "<div>";
    for (int i = 0; i < 900; ++i)
        html += "<b class=" + QByteArray::number(i) + ">";
    return html + "</div>" + QByteArray("<div>x</div>").repeated(blocks);
}

} // namespace rudo::test
