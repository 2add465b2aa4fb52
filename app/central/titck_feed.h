#pragma once
// Reading the medicines agency's announcements page: its announcement cards
// become Announcement records.
#include "central/announcement.h"

#include <QList>
#include <QString>

#include <chrono>

namespace rudo {

// The failure of a page the parser could not finish within its budget.
inline const QString kPageRefused = QStringLiteral(
    "Duyuru sayfası okunamadı (sayfa, işlenemeyecek kadar karmaşık ya da bozuk).");

// What parsing one page may take: wall time, and memory for the parser's tree
// (a page of real cards as large as a fetch gives takes some 40 MB; shapes that
// make the parser copy elements take many times their size).
struct PageParseBudget {
    std::chrono::milliseconds time{3000};
    qint64 memory = 192 * 1024 * 1024;
};

// What one page yields at most. A real page lists a few dozen cards of a few
// hundred bytes each; these bound what any page costs after the parse: the
// list, and the cache text made of it. Texts are measured in bytes of UTF-8; a
// text cut to its limit ends with "…" within it.
inline constexpr int kMaxPageCards = 300; // the first cards in page order
inline constexpr int kMaxCardLink = 2048; // a card with a longer link is left out
inline constexpr int kMaxCardTitle = 600;
inline constexpr int kMaxCardUnit = 300;
inline constexpr int kMaxCardSummary = 1200;
inline constexpr int kMaxCardTags = 8; // the first tags with text
inline constexpr int kMaxCardTag = 120;
// All the cards of a page together, as the parser hands them over (their texts
// and a byte between fields): the cards past it are left out.
inline constexpr qsizetype kMaxPageCardBytes = 512 * 1024;

// The announcements page of the agency's site: TitckSite's base followed by
// "/duyuru" (no query). Card links are resolved against it.
QString titckAnnouncementsPage();

// The cards of the page in page order, possibly none, within the limits
// above. A card is an "a" element with an href whose classes include
// "announcement-v2-card"; its title, date, unit, tags and summary are the
// elements inside it with the classes "announcement-v2-title",
// "anno-badge-date", "anno-badge-unit", "anno-badge-tag" and
// "announcement-v2-desc". A card within a card is part of it, not a card of its
// own. One "a" tag of the page makes one card at most: where the parser
// reopens a link left open (in every later paragraph, say), its copies are the
// same card, read from the first of them that has a title. Cards without a
// title, or whose link is not an http(s) address once resolved against the
// page, are left out.
// The page is parsed in a child process, which is stopped once it runs out of
// time or memory; then FormatError(kPageRefused) is thrown (FormatError with
// another text when no child can be started). Blocks until then: keep it off
// the window thread.
QList<Announcement> parseAnnouncements(const QString& html);
// The same with links resolved against pageAddress; touches no shared state,
// so it may run on a worker thread.
QList<Announcement> parseAnnouncements(const QString& html, const QString& pageAddress, PageParseBudget budget = {});

} // namespace rudo
