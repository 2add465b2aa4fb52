#pragma once
// An announcements page of the agency as the tests serve it: one card per
// (link, title), in order.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace rudo::test {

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

} // namespace rudo::test
