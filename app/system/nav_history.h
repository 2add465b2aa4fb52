#pragma once
// The navigation history: the places of the reference tree opened last (the
// recents, at most 25) and the starred ones (the favourites, at most 200), kept
// as reference texts under two keys of the settings box and shared by every
// user of the device. Nothing is cached: every call reads the box afresh, and
// writes are plain calls that throw StorageError.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace rudo {

class Box;

// A place in the reference tree: "m:" plus a menu id or "i:" plus a content
// item id. Any other text is carried but never resolves.
struct NavRef {
    static QString menu(const QString& id) { return QStringLiteral("m:") + id; }
    static QString item(const QString& id) { return QStringLiteral("i:") + id; }
    static bool isMenu(const QString& ref) { return ref.startsWith(QLatin1String("m:")); }
    static bool isItem(const QString& ref) { return ref.startsWith(QLatin1String("i:")); }
    // The text without its first two characters (the prefix is not checked).
    static QString idOf(const QString& ref) { return ref.mid(2); }
};

class NavHistory {
public:
    static constexpr int kMaxRecents = 25;
    static constexpr int kMaxFavorites = 200;

    // The process-wide slot that hears of every recorded visit first (start-up
    // points it at the usage records); it must not throw.
    using VisitHook = std::function<void(const QString& reference)>;
    static void setVisitHook(VisitHook hook);
    static const VisitHook& visitHook();

    explicit NavHistory(std::shared_ptr<Box> settings);

    // Fresh copies of the stored lists. A missing key, or a stored value that
    // is not a list, reads as an empty list; each element is read as its text.
    QStringList recents() const;
    QStringList favorites() const;

    // Hands the reference to the visit hook (not waited for), then puts it at
    // the front of the recents; nothing is written when it is already first.
    void recordVisit(const QString& reference);
    bool isFavorite(const QString& reference) const;
    // Removes the reference from the favourites, or puts it at their front;
    // yields whether it is a favourite afterwards.
    bool toggleFavorite(const QString& reference);
    // Deletes the recents.
    void clearRecents();

private:
    QStringList readList(const char* key) const;
    void writeList(const char* key, const QStringList& list);

    std::shared_ptr<Box> m_settings;
};

// A history over the open settings box (throws StorageError while it is closed).
NavHistory appNavHistory();

} // namespace rudo
