/*
 * Reads the open section of a Markdown task list into titled sections of unticked items, counts
 * them and turns items into clipboard text. The parser makes one forward pass, gathering items
 * under the current heading. The counts are worked out from the sections at each call, so they
 * follow any change to the lists.
 */
#include "system/work_list.h"

namespace rudo {

QString WorkItem::plain() const
{
    QString out = text;
    out.remove(QStringLiteral("**"));
    return out;
}

int WorkList::open() const
{
    int n = 0;
    for (const WorkSection& section : sections)
        n += static_cast<int>(section.items.size());
    return n;
}

int WorkList::decisions() const
{
    int n = 0;
    for (const WorkSection& section : sections)
        for (const WorkItem& item : section.items)
            n += item.isDecision() ? 1 : 0;
    return n;
}

namespace {
QString trimmedEnd(const QString& line)
{
    qsizetype end = line.size();
    while (end > 0 && line.at(end - 1).isSpace())
        --end;
    return line.left(end);
}
} // namespace

WorkList parseWorkList(const QString& text)
{
    WorkList list;
    WorkSection current;
    // Keeps a section only if it has a title and items, so a heading with nothing open under it
    // disappears. The reset makes the moved-from section usable again.
    auto close = [&] {
        if (!current.title.isEmpty() && !current.items.empty())
            list.sections.push_back(std::move(current));
        current = WorkSection{};
    };
    bool inOpen = false;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = trimmedEnd(raw);
        if (!inOpen) {
            if (line.startsWith(QLatin1String("## ")) && line.contains(QStringLiteral("AÇIK İŞLER")))
                inOpen = true;
            continue;
        }
        // "### " headings do not match here, as their third character is "#" and not a space.
        if (line.startsWith(QLatin1String("## ")))
            break;
        if (line.startsWith(QLatin1String("### "))) {
            close();
            current.title = line.mid(4).trimmed();
        } else if (line.startsWith(QLatin1String("- [ ] "))) {
            if (current.title.isEmpty())
                current.title = QStringLiteral("Açık işler");
            // Skips the six characters of "- [ ] ". An item with no text never gets here: trimming
            // its end leaves "- [ ]", which fails the prefix test.
            current.items.push_back(WorkItem{line.mid(6).trimmed()});
        }
    }
    // The last section has no following heading to close it.
    close();
    return list;
}

QString workItemsClipboardText(const std::vector<WorkItem>& items)
{
    QStringList lines;
    for (const WorkItem& item : items)
        lines << QStringLiteral("• ") + item.plain();
    return lines.join(QLatin1Char('\n'));
}

} // namespace rudo
