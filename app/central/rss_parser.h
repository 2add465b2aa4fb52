#pragma once
// Reading web feeds: RSS 2.0 and older ("item" inside the channel), RSS 1.0
// ("item" beside the channel) and Atom ("entry") all give clean entries,
// without being told the format. No state, no input or output.
//
// Titles and sources are outside text; cleanFeedText turns an escaped "&lt;b&gt;"
// into "<b>", so every label that shows them must use Qt::PlainText.
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace rudo {

struct FeedEntry {
    QString title;                 // cleaned; never empty in what parseFeed yields
    QString link;                  // an http(s) address with a host, as safeHttpLink gives it
    QString source;                // the cleaned publisher's name, or empty
    std::optional<QDateTime> date; // UTC

    friend bool operator==(const FeedEntry&, const FeedEntry&) = default;
};

// The entries of the feed in document order: every element whose local name is
// "item" or "entry", at any depth; entries without a title or a usable link are
// left out. Nothing is sorted, merged or cut. Throws FormatError "Akış geçerli
// XML değil." when the text is not well-formed XML, and FormatError with its own
// message for a document type that declares anything (entities among them),
// elements nested more than 64 deep or more than 16 M characters of text.
QList<FeedEntry> parseFeed(const QString& text);

// An ISO 8601 date-time (a time without zone is local time), else the first
// RFC 822 date-time found in the text ("Fri, 03 May 2024 10:20:00 +0300"), in
// UTC; nothing when neither reads.
std::optional<QDateTime> parseFeedDate(const QString& text);

// The text without mark-up tags and with the common HTML character references
// decoded (hexadecimal ones stay), white space collapsed and trimmed.
QString cleanFeedText(const QString& text);

} // namespace rudo
