#pragma once
// The personal boxes (encryptedBoxNames()): stored encrypted under one key kept
// in the keychain; the marker box (kSecureMetaBox) records which are encrypted. A
// plain box from an earlier version is migrated once (with a copy of its file
// kept until the encrypted box is verified); a box that cannot be opened
// becomes an empty placeholder for the rest of the process.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace rudo {

// The personal boxes in their opening order.
const QStringList& encryptedBoxNames();
// Where a pharmacist meets the records of a personal box: the title of its
// screen or section as the app shows it ("Masraf İşlemleri"); a box without a
// screen of its own gets the one it serves. Empty for a name that is not a
// personal box.
QString personalBoxSection(const QString& boxName);
// The sections of the boxes, each once, in the boxes' order; a box without one
// is named by what it holds ("Diğer kişisel kayıtlar"), never by its file.
QStringList sectionsOfBoxes(const QStringList& boxes);
// "A", "A ve B", "A, B ve C". With namedAtMost set, a longer list names one
// item fewer and counts the rest: "A, B ve 4 bölüm daha".
QString turkishList(QStringList items, std::optional<qsizetype> namedAtMost = std::nullopt);

// Why a personal box was replaced by a placeholder.
enum class BoxLockReason {
    unreadableFile, // its file does not read under the key: damaged bytes (or another key)
    // Without a key, a file that is a plain box damaged past telling or an
    // encrypted one whose marker was lost: its bytes cannot tell which.
    unreadableFileOrNoKey,
    noKey, // no key could be read from the keychain
    // Opening it had to write (its move into the encrypted form, the copy kept
    // for the move, its marker) and the disk had no space left.
    diskFull,
    other, // a lock held by another process; a move, copy or marker write failed for another cause
};
// The reasons in the order the texts about locked boxes name them.
inline constexpr BoxLockReason kBoxLockReasons[] = {BoxLockReason::unreadableFile, BoxLockReason::unreadableFileOrNoKey,
                                                    BoxLockReason::noKey, BoxLockReason::diskFull,
                                                    BoxLockReason::other};

struct PersonalBoxesReport {
    QStringList encrypted;        // opened encrypted, the migrated ones included
    QStringList migrated;         // plain records moved into the encrypted form in this run
    QStringList locked;           // replaced by a placeholder
    QStringList plain;            // left plain because no key was available
    std::optional<QString> error; // the first error of the opening
    // No key, and not for a failing keychain: it answered without the key
    // that encrypted boxes were stored under.
    bool keyMissing = false;
    // The keychain library's own text of a key-store failure (shown only as
    // technical detail; the error holds the Turkish sentence).
    std::optional<QString> errorDetail;
    // Why each box of `locked` was locked.
    QHash<QString, BoxLockReason> lockReasons;
    // The folder of the box files the opening read.
    QString directory;

    // The recorded reason; other for a box without one.
    BoxLockReason lockReason(const QString& name) const { return lockReasons.value(name, BoxLockReason::other); }
    // The boxes of `locked` locked for that reason, in its order; with `among`,
    // only those among them.
    QStringList lockedFor(BoxLockReason reason, const std::optional<QStringList>& among = std::nullopt) const;
    // The file of the named box in `directory`.
    QString boxFile(const QString& name) const;
    bool allEncrypted() const { return locked.isEmpty() && plain.isEmpty(); }
    // Whether the personal key is in use: every personal box opened under it
    // (none locked, none plain), and at least one.
    bool keyInUse() const { return allEncrypted() && !encrypted.isEmpty(); }
};

// "Kayıtları açılamayan bölümler: A ve B (kayıt dosyaları bozuk)": the sections
// of boxes locked for that one reason, as the window's notice and the settings
// name them (up to six, "tüm kişisel bölümler" for every one), with the reason
// in parentheses (none for `other`).
QString lockedSectionsHeading(const QStringList& boxes, BoxLockReason reason);
// " (kayıt dosyası bozuk)", " (kayıt dosyaları bozuk)" for more than one
// file, " (şifreleme anahtarı okunamadı)" and the like: the reason in
// parentheses, with its leading space; empty for `other`.
QString lockReasonNote(BoxLockReason reason, qsizetype files);
// " Kayıtlar silinmedi; nasıl geri alınacağı en üstteki uyarıda yazıyor.": how
// a text about locked records ends, pointing to the window's notice (with its
// leading space).
QString lockedRecordsKeptClause();
// " Kayıtlar silinmedi. RUDO'nun verilerinin bulunduğu diskte yer açın (...).
// RUDO yeniden açılınca yeniden denenir.": how a text about records locked
// for want of disk space ends: what to free, and that the next start tries
// again (with its leading space).
QString diskFullLockedClause();
// How a text about records locked for that reason ends: diskFullLockedClause()
// for a full disk, else lockedRecordsKeptClause().
QString lockedRecordsEnding(BoxLockReason reason);
// The heading of the boxes locked for one reason and how the text ends: the
// clause for a full disk, else the one pointing to the window's notice.
QString lockedSectionsLine(const QStringList& boxes, BoxLockReason reason);
// The personal boxes whose records a section holds (personalBoxSection), in
// their opening order; none for a title that is no box's section.
QStringList boxesOfSection(const QString& section);

// Whether this process stores the personal data encrypted
// (PersonalBoxes::last().keyInUse()).
bool personalDataEncrypted();
// What a fixed text that says the personal data is stored encrypted adds while
// personal boxes store what is entered unencrypted (opened plain, without a
// key), and before the opening, when nothing is known: a clause in
// parentheses, with its leading space, saying why. Empty otherwise: boxes
// locked waiting for their key store nothing unencrypted.
QString unencryptedClause();

// Why no key is at hand, in the words of the window's notice and in lower
// case, to follow a colon: "şifreleme anahtarı sistem anahtarlığında
// bulunamadı" when the keychain answered without it (keyMissing), else
// "sistem anahtarlığına erişilemedi".
QString missingKeyCause(const PersonalBoxesReport& report);
// What brings back the records that wait for their key, in lower case: the
// keychain reached again, or the key put back into it, and a new start (the
// boxes open at start-up).
QString missingKeySteps(const PersonalBoxesReport& report);

// The box key in the keychain, as its standard Base64 text.
class SecureBoxKeyStore {
public:
    // The keychain entry that holds the key.
    static QString entryName();
    // The decoded key, or nothing when the entry is absent. Throws KeychainError
    // when the keychain fails, when nothing answers in time or the user gives
    // up waiting for the keyring (KeyringWait), and when the stored text is not
    // Base64.
    static QCoro::Task<std::optional<QByteArray>> read();
    static QCoro::Task<> write(QByteArray key);

    // The longest wait for one keychain call that nothing answers; past it the
    // call counts as failed (3 s until set; the ServiceRegistry's reset
    // returns to it). A keyring that answers and asks the user is waited for.
    static void setTimeLimit(std::chrono::milliseconds limit);
    static std::chrono::milliseconds timeLimit();
};

class PersonalBoxes {
public:
    // Opens (or migrates, or replaces by placeholders) every personal box in the
    // documents directory at path. Fails only when the stored key does not have
    // 32 bytes. Registers the report and the placeholders with the
    // ServiceRegistry, whose reset discards both.
    static QCoro::Task<PersonalBoxesReport> open(QString path);
    // The report of the current process (empty until open starts).
    static const PersonalBoxesReport& last();

    // Closes the placeholder boxes and removes their temporary folders.
    static void discardPlaceholders();
};

} // namespace rudo
