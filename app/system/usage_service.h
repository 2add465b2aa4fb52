#pragma once
// Local usage statistics in the box "usage_stats": per day and user the logins,
// module openings and active seconds; per day the module openings and the error
// count; the list of recorded errors and the list of rank promotions. Nothing
// leaves the device. Every operation does nothing while the box is not open.
//
// Callers never wait for these writes: no operation throws. A failed write is
// recorded through recordError, which itself swallows everything.
#include "storage/box.h"
#include "system/badge_action.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace rudo {

class UsageService {
public:
    static constexpr int kMaxErrors = 200;
    static constexpr int kMaxPromotions = 500;
    static constexpr int kMaxMessageLength = 300;
    static constexpr int kMaxStackLength = 500;
    static constexpr int kKeepDays = 400;

    // The logged-in user's id, or nothing. Start-up installs the account
    // controller's; until then nobody is logged in.
    using UserProvider = std::function<std::optional<QString>()>;
    // A stored record by id, or nothing (the content store, the menu node store).
    using RecordLookup = std::function<std::optional<Record>(const QString& id)>;

    // Created on first use; registered with the ServiceRegistry.
    static UsageService& instance();

    void setCurrentUserProvider(UserProvider provider);
    // The provider's answer; an empty id counts as nobody.
    std::optional<QString> currentUserId() const;
    // Where navigation visits look up content items and menu nodes; unset
    // lookups find nothing.
    void setContentLookup(RecordLookup lookup);
    void setMenuLookup(RecordLookup lookup);

    void recordLogin(const QString& userId);
    // Counts an opening by the logged-in user; nothing when nobody is logged in.
    void recordModule(const QString& name);
    // login: nothing; openContent: "olay:icerik"; useTool: "arac:" + key.
    void recordBadgeAction(BadgeAction action, const std::optional<QString>& key = std::nullopt);
    // Counts "menu:" + the root title of a visited "m:" or "i:" reference.
    void recordNavVisit(const QString& reference);
    void addActiveSeconds(const QString& userId, qint64 seconds);
    // Never throws. Message and place are masked; the message is cut to 300
    // characters, the stack to 500; a repeat of the last entry raises its count.
    void recordError(const QString& message, const std::optional<QString>& stack, const QString& where) noexcept;
    void recordPromotion(const QString& rankBefore, qint64 points, const QString& rankReached, const QString& userId);
    // Deletes the day records older than 400 days; the number deleted.
    int prune();

    // The first 8 hex digits of the SHA-256 of the id; nothing for a missing or empty id.
    static std::optional<QString> userDigest(const std::optional<QString>& userId);
    // 2026-10-06
    static QString usageDayKey(const QDate& date);

private:
    UsageService() = default;
    void addToUserCounter(const QString& userId, const char* counter, qint64 amount);
    void doRecordModule(const QString& name);
    void reportFailure(const std::exception& error) noexcept;

    UserProvider m_userProvider;
    RecordLookup m_contentLookup;
    RecordLookup m_menuLookup;
};

} // namespace rudo
