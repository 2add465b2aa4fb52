#pragma once
// Reading the medicines agency's announcements page: its announcement cards
// become Announcement records.
#include "central/announcement.h"

#include <QList>
#include <QString>

namespace rudo {

// The announcements page of the agency's site: TitckSite's base followed by
// "/duyuru" (no query). Card links are resolved against it.
QString titckAnnouncementsPage();

// The cards of the page in page order, possibly none; never fails on page
// content. A card is an "a" element with an href whose classes include
// "announcement-v2-card"; its title, date, unit, tags and summary are the
// elements inside it with the classes "announcement-v2-title",
// "anno-badge-date", "anno-badge-unit", "anno-badge-tag" and
// "announcement-v2-desc". Cards without a title, or whose link is not an
// http(s) address once resolved against the page, are left out. A page that
// may nest elements more than 1,000 deep gives nothing without being parsed.
QList<Announcement> parseAnnouncements(const QString& html);
// The same with links resolved against pageAddress; touches no shared state,
// so it may run on a worker thread.
QList<Announcement> parseAnnouncements(const QString& html, const QString& pageAddress);

} // namespace rudo
