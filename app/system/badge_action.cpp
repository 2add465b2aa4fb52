/*
 * Maps each badge action to its stored name, Turkish label, points and daily limits through
 * functions that hold no state. A value outside the enum falls past the switches to an empty
 * string or a maximum of 0.
 */
#include "system/badge_action.h"

namespace rudo {

QString badgeActionName(BadgeAction action)
{
    switch (action) {
    case BadgeAction::login:
        return QStringLiteral("login");
    case BadgeAction::openContent:
        return QStringLiteral("openContent");
    case BadgeAction::useTool:
        return QStringLiteral("useTool");
    }
    return {};
}

std::optional<BadgeAction> badgeActionFromName(const QString& name)
{
    // Compares with what badgeActionName gives, case-sensitively, so both directions agree. A new
    // action must join this list too, or its name yields nothing.
    for (BadgeAction a : {BadgeAction::login, BadgeAction::openContent, BadgeAction::useTool})
        if (badgeActionName(a) == name)
            return a;
    return std::nullopt;
}

QString badgeActionLabel(BadgeAction action)
{
    switch (action) {
    case BadgeAction::login:
        return QStringLiteral("Giriş yapmak");
    case BadgeAction::openContent:
        return QStringLiteral("İçerik (not/belge) açmak");
    case BadgeAction::useTool:
        return QStringLiteral("Araç kullanmak (etkileşim, doz ayarı, barkod, ilaç veritabanı)");
    }
    return {};
}

int badgeActionPoints(BadgeAction) { return 0; }

int badgeActionMaxPerDay(BadgeAction action)
{
    switch (action) {
    case BadgeAction::login:
        return 1;
    case BadgeAction::openContent:
        return 10;
    case BadgeAction::useTool:
        return 5;
    }
    return 0;
}

bool badgeActionOncePerKey(BadgeAction action) { return action != BadgeAction::login; }

} // namespace rudo
