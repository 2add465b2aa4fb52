#pragma once
// The SGK Medula pharmacy portal: the one place of its addresses, the rule of
// which addresses the portal window may load, and the messages between RUDO
// and that window. The window runs in a program of its own (RUDO-medula, built
// beside RUDO), so that only it loads the web engine, and only while the
// import screen is open. Check the start address against the portal before a
// release.
#include <QByteArray>
#include <QString>
#include <QUrl>

#include <deque>
#include <optional>

namespace rudo {

inline const QString kSgkDomain = QStringLiteral("sgk.gov.tr");
inline const QString kMedulaStartUrl = QStringLiteral("https://medeczane.sgk.gov.tr/eczane/login.jsp");
// The portal window's program, looked for beside the running program.
inline const QString kMedulaPortalProgram = QStringLiteral("RUDO-medula");

// Whether the portal window may load the address: https on the SGK domain or
// one of its sub-domains only.
bool isSgkAddress(const QUrl& url);

// The page the window shows in place of the web engine's own (English) error
// page when a portal page cannot be loaded: a fixed Turkish page saying what to
// check, with a link that loads `address` again when it is a portal address.
// The address's host, the link and the engine's `error` text go in
// HTML-escaped; the text is cut to kMaxUnreachableErrorChars.
inline constexpr qsizetype kMaxUnreachableErrorChars = 200;
QString medulaUnreachablePage(const QUrl& address, const QString& error);

// RUDO writes commands to the window's standard input, one a line: "read" asks
// for the open page, "show" brings the window to the front. The window closes
// when its standard input ends.
inline constexpr char kMedulaReadCommand[] = "read\n";
inline constexpr char kMedulaShowCommand[] = "show\n";
// A window that has not answered "read" by then is ended.
inline constexpr int kMedulaReadTimeoutMs = 30000;

// The window writes messages to its standard output: a header line
// "<kind> <byte count>\n" and that many bytes of UTF-8. "address": a page has
// finished loading, the text is its address; "page": the answer to "read", the
// open page's HTML (empty when there is none or it is longer than kMaxPageChars).
struct MedulaPortalMessage {
    enum class Kind { address, page };
    Kind kind;
    QString text;
};

inline constexpr qsizetype kMaxPageChars = 20 * 1024 * 1024;

QByteArray medulaPortalMessage(MedulaPortalMessage::Kind kind, const QString& text);

// Takes the window's messages out of its output as it arrives. The output is
// outside input: an unknown kind, a malformed header or a message over its
// limit ends the reading for good.
class MedulaPortalReader {
public:
    static constexpr qsizetype kMaxHeaderBytes = 32;
    static constexpr qsizetype kMaxAddressBytes = 16 * 1024;
    // A UTF-16 unit takes at most 3 bytes of UTF-8.
    static constexpr qsizetype kMaxPageBytes = 3 * kMaxPageChars;

    // Adds what was read; false once the output has gone wrong.
    bool feed(const QByteArray& bytes);
    // The next whole message, in the order sent.
    std::optional<MedulaPortalMessage> next();
    bool failed() const { return m_failed; }

private:
    QByteArray m_buffer;
    std::deque<MedulaPortalMessage> m_messages;
    bool m_failed = false;
};

} // namespace rudo
