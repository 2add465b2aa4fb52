#pragma once
// The short list of open work items carried as the asset "assets/is_listesi.md"
// and the reading of its open section ("## … AÇIK İŞLER …") into sections of
// unticked items ("- [ ] …", grouped under "### " headings).
#include <QString>
#include <QStringList>

#include <vector>

namespace rudo {

struct WorkItem {
    // As written; "**" marks around the bold parts.
    QString text;

    // The text without any "**".
    QString plain() const;
    bool isDecision() const { return text.startsWith(QLatin1String("KARAR")); }
    // The text split at each "**": the odd-numbered pieces are bold.
    QStringList pieces() const { return text.split(QStringLiteral("**")); }
};

struct WorkSection {
    QString title;
    std::vector<WorkItem> items;
};

struct WorkList {
    std::vector<WorkSection> sections;

    int open() const;
    int decisions() const;
};

inline const QString kWorkListAsset = QStringLiteral("assets/is_listesi.md");

WorkList parseWorkList(const QString& text);

// The clipboard form of items: "• " and the plain text, one per line.
QString workItemsClipboardText(const std::vector<WorkItem>& items);

} // namespace rudo
