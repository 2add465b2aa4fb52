// The Medula portal import: its address rule, the messages of the portal
// window, the page's tables and the screen, with a stand-in for the window.
#include "sgk_ui_support.h"

#include "sgk/html_table_parse.h"
#include "sgk/medula_portal.h"
#include "sgk/medula_portal_client.h"
#include "sgk/sgk_repository.h"
#include "sgk/ui/medula_import_screen.h"
#include "sgk/ui/sgk_import_screen.h"
#include "widgets/snack_bar.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <memory>

using namespace rudo;
using rudo::test::processEventsFor;
using rudo::test::waitFor;

namespace {

// Wraps the rows in the table of a whole HTML page. The script before it holds table markup inside
// a string, so every parse of such a page also has to get past that.
QString page(const QString& rows)
{
    return QStringLiteral("<html><head><script>var t='<table><tr><td>x</td><td>y</td></tr></table>';</script>"
                          "<style>td{}</style></head><body><table class=\"liste\">%1</table></body></html>")
        .arg(rows);
}

const QString kHeader = QStringLiteral("<tr><th>Fatura No</th><th>Dönem</th><th>Toplam Ödenecek Tutar</th></tr>");

// The text is taken by value, so it is kept in the coroutine itself and a temporary may be passed
// in.
QCoro::Task<QString> serve(QString html) { co_return html; }

const QString kListAddress = QStringLiteral("https://medeczane.sgk.gov.tr/eczane/fatura.jsp");
// Compared as a whole, and also waited for: the tests take this text as the sign that a window is
// running, both at first and after it is opened again.
const QString kOpenStatus = QStringLiteral("Medula portalı ayrı bir pencerede açık: girişi ve fatura listesini orada "
                                           "açın, sonra \"Bu sayfadaki faturaları al\" düğmesine basın.");

// A stand-in for the portal window: a shell script that writes its argument to
// "argument", reports the invoice list's address, answers "read" with `onRead`
// (shell commands; "$d/page.msg" holds a page with two invoices), notes "show"
// in "shown" and touches "ended" when its input ends or it is asked to
// terminate, as the window does.
QString fakeWindow(const QTemporaryDir& dir, const QByteArray& onRead)
{
    const auto write = [&dir](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // Both messages are encoded here and stored as files, so the script can send the exact bytes
    // with cat and needs no length counting or quoting of its own.
    write(QStringLiteral("address.msg"), medulaPortalMessage(MedulaPortalMessage::Kind::address, kListAddress));
    write(QStringLiteral("page.msg"),
          medulaPortalMessage(MedulaPortalMessage::Kind::page,
                              page(kHeader
                                   + QStringLiteral("<tr><td>SGK1</td><td>2025-01</td><td>1.000,00</td></tr>"
                                                    "<tr><td>SGK2</td><td>2025-01</td><td>500,00</td></tr>"))));
    // The order inside the script matters to the tests. The argument is written and the TERM trap
    // is set before the address goes out, so once the screen shows the address, the "argument"
    // file is complete and a request to terminate will leave "ended" behind. When the input
    // closes, read fails, the loop ends and the last line touches "ended" as well. Paths go
    // through $d because the script cannot count on its working directory.
    write(QStringLiteral("window.sh"), "#!/bin/sh\n"
                                       "d=\"$(dirname \"$0\")\"\n"
                                       "printf '%s' \"$1\" > \"$d/argument\"\n"
                                       "trap 'touch \"$d/ended\"; exit 0' TERM\n"
                                       "cat \"$d/address.msg\"\n"
                                       "while IFS= read -r command; do\n"
                                       "  case \"$command\" in\n"
                                       "    read) "
                                           + onRead
                                           + " ;;\n"
                                             "    show) echo shown >> \"$d/shown\" ;;\n"
                                             "  esac\n"
                                             "done\n"
                                             "touch \"$d/ended\"\n");
    const QString script = dir.filePath(QStringLiteral("window.sh"));
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return script;
}

// A window that never answers and does not leave when its input ends: it
// writes its process id to "pid" and, unless it ignores the request, notes
// "terminated" and leaves when asked to terminate.
QString stubbornWindow(const QTemporaryDir& dir, bool leavesOnTerminate)
{
    const QString script = dir.filePath(QStringLiteral("stubborn.sh"));
    QFile file(script);
    // This function returns a value, so the ASSERT macros, which return without one, cannot be
    // used here.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The trap is set before the process id is published, so whoever has read the id knows how the
    // script will take a TERM. The id is written to a temporary name and then renamed, so "pid"
    // never exists half written. The shell runs a trap only after its current command has
    // finished; the sleeps of 0.05 seconds keep that delay short.
    file.write(QByteArray("#!/bin/sh\n"
                          "d=\"$(dirname \"$0\")\"\n")
               + (leavesOnTerminate ? "trap 'echo > \"$d/terminated\"; exit 0' TERM\n" : "trap '' TERM\n")
               + "echo $$ > \"$d/pid.tmp\"; mv \"$d/pid.tmp\" \"$d/pid\"\n"
                 "while :; do sleep 0.05; done\n");
    file.close();
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return script;
}

// The process id the stubborn window wrote, once it has.
qint64 windowPid(const QTemporaryDir& dir)
{
    QFile file(dir.filePath(QStringLiteral("pid")));
    // Gives -1 when the file does not appear in time or cannot be opened. Callers must check for a
    // positive id before they use isGone(), because kill() takes -1 as a whole group of processes
    // and not as one.
    if (!waitFor([&] { return file.exists(); }) || !file.open(QIODevice::ReadOnly))
        return -1;
    return file.readAll().trimmed().toLongLong();
}

// Signal 0 sends nothing and only asks whether the process exists. ESRCH alone counts as gone:
// another error, such as a missing permission, means there still is a process. A process that has
// ended but has not been collected by its parent also still exists here.
bool isGone(qint64 pid) { return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH; }

QPushButton* showWindowButton(QWidget* screen)
{
    return screen->findChild<QPushButton*>(QStringLiteral("medula-pencere"));
}

} // namespace

TEST(MedulaPortal, ReaderTakesWholeMessagesInOrder)
{
    // "İşlem" has five letters but takes seven bytes in UTF-8, so a reader that mixed up letters
    // and bytes would cut the next message in the wrong place.
    const QString address = QStringLiteral("https://medeczane.sgk.gov.tr/eczane/İşlem.jsp");
    // The empty page in the middle must come out as a message of its own, and the line break
    // inside the last page must not be taken for the end of a header.
    const QByteArray stream = medulaPortalMessage(MedulaPortalMessage::Kind::address, address)
                              + medulaPortalMessage(MedulaPortalMessage::Kind::page, QString())
                              + medulaPortalMessage(MedulaPortalMessage::Kind::page, QStringLiteral("<p>ğ\nü</p>"));
    // All at once, and a byte at a time (headers and UTF-8 letters cut in two).
    for (const qsizetype chunk : {stream.size(), qsizetype(1)}) {
        MedulaPortalReader reader;
        for (qsizetype at = 0; at < stream.size(); at += chunk)
            ASSERT_TRUE(reader.feed(stream.mid(at, chunk)));
        std::vector<std::pair<MedulaPortalMessage::Kind, QString>> got;
        // Messages are taken out only after the whole stream has been fed, so the reader has to
        // keep all three, in order, until they are asked for.
        while (auto message = reader.next())
            got.emplace_back(message->kind, message->text);
        ASSERT_EQ(got.size(), 3u) << chunk;
        EXPECT_EQ(got[0], std::make_pair(MedulaPortalMessage::Kind::address, address));
        EXPECT_EQ(got[1], std::make_pair(MedulaPortalMessage::Kind::page, QString()));
        EXPECT_EQ(got[2], std::make_pair(MedulaPortalMessage::Kind::page, QStringLiteral("<p>ğ\nü</p>")));
    }
}

TEST(MedulaPortal, ReaderRefusesWhatIsNotAMessage)
{
    // Each of these is a header alone, one byte over its limit and with no body. It has to be
    // refused on the announced length, before any of the body arrives.
    const QByteArray tooLongAddress = "address " + QByteArray::number(MedulaPortalReader::kMaxAddressBytes + 1) + "\n";
    const QByteArray tooLongPage = "page " + QByteArray::number(MedulaPortalReader::kMaxPageBytes + 1) + "\n";
    // The faults are an unknown kind, a missing length, a sign before the number, a second number,
    // a doubled space, a length of ten digits, and forty letters with no line end, which are
    // refused at once and not waited on.
    for (const QByteArray& bad : {QByteArray("html 3\nabc"), QByteArray("page\n"), QByteArray("page -1\n"),
                                  QByteArray("page +1\nx"), QByteArray("page 1 2\nx"), QByteArray("page  1\nx"),
                                  QByteArray("page 1234567890\n"), QByteArray(40, 'a'), tooLongAddress, tooLongPage}) {
        MedulaPortalReader reader;
        EXPECT_FALSE(reader.feed(medulaPortalMessage(MedulaPortalMessage::Kind::page, QStringLiteral("ok")) + bad))
            << bad.left(40).constData();
        // Nothing read before or after the fault is handed on.
        EXPECT_FALSE(reader.next().has_value());
        // A fault is final for a reader: even a valid message is refused afterwards, so reading on
        // takes a new reader.
        EXPECT_FALSE(reader.feed(medulaPortalMessage(MedulaPortalMessage::Kind::page, QStringLiteral("ok"))));
        EXPECT_FALSE(reader.next().has_value());
    }
    // A header still on its way is not a fault yet.
    MedulaPortalReader waiting;
    // The header announces five bytes and two have come, so there is no message yet; the three
    // bytes of "cde" complete it.
    EXPECT_TRUE(waiting.feed("page 5\nab"));
    EXPECT_FALSE(waiting.next().has_value());
    EXPECT_TRUE(waiting.feed("cde"));
    EXPECT_EQ(waiting.next()->text, QStringLiteral("abcde"));
}

TEST(MedulaPortal, OnlyHttpsOnTheSgkDomain)
{
    // The host may be in capitals, may be the bare domain, and may have more than one label in
    // front of it.
    for (const char* ok :
         {"https://medeczane.sgk.gov.tr/eczane/x.jsp", "https://SGK.gov.tr/", "https://a.b.sgk.gov.tr/"})
        EXPECT_TRUE(isSgkAddress(QUrl(QString::fromLatin1(ok)))) << ok;
    // "evilsgk.gov.tr" ends with the domain's letters but has no dot before them, and the third
    // address merely begins with the domain. A plain test on the end, the start or a part of the
    // host would let one of them through.
    for (const char* no :
         {"http://medeczane.sgk.gov.tr/", "https://evilsgk.gov.tr/", "https://sgk.gov.tr.example.com/", ""})
        EXPECT_FALSE(isSgkAddress(QUrl(QString::fromLatin1(no)))) << no;
}

TEST(MedulaPortal, TheUnreachablePageIsAFixedTurkishPageWithWhatItShowsEscaped)
{
    const QString title = QStringLiteral("<h1>Medula portalına ulaşılamıyor</h1>");
    // Every text in `has` must be in the page and every text in `hasNot` must be missing. In the
    // second case "%1 %2" has to survive, so filling in the address or the error must not treat
    // their contents as placeholders, and "&" turns into "&amp;" while the escapes of the address
    // stay. In the last case 500 letters are cut to the limit; the "</p>" expected right after
    // them proves that no further letter follows.
    const struct {
        const char* address;
        QString error;
        QStringList has;
        QStringList hasNot;
    } cases[] = {
        {"https://medeczane.sgk.gov.tr/eczane/login.jsp",
         QStringLiteral("net::ERR_NAME_NOT_RESOLVED"),
         {QStringLiteral("Medula eczane portalı (medeczane.sgk.gov.tr) şu anda açılamadı."),
          QStringLiteral("internet bağlantısı"), QStringLiteral("SGK duyurularına bakın"),
          QStringLiteral("<a class=\"retry\" href=\"https://medeczane.sgk.gov.tr/eczane/login.jsp\">Yeniden dene</a>"),
          QStringLiteral("Teknik ayrıntı: net::ERR_NAME_NOT_RESOLVED")},
         {}},
        // Markup, quotes and placeholders in the error text or the address stay text.
        {"https://medeczane.sgk.gov.tr/a?x=%22%3E%3Cscript%3E&y=1",
         QStringLiteral("<script>alert(1)</script> \"&' %1 %2"),
         {QStringLiteral("href=\"https://medeczane.sgk.gov.tr/a?x=%22%3E%3Cscript%3E&amp;y=1\""),
          QStringLiteral("Teknik ayrıntı: &lt;script&gt;alert(1)&lt;/script&gt; &quot;&amp;' %1 %2</p>")},
         {QStringLiteral("<script>")}},
        // No way back to an address outside the portal; no empty detail line.
        {"http://medeczane.sgk.gov.tr/",
         QString(),
         {},
         {QStringLiteral("Yeniden dene"), QStringLiteral("Teknik ayrıntı")}},
        {"",
         QString(QStringLiteral("x")).repeated(500),
         {QStringLiteral("Medula eczane portalı şu anda açılamadı."),
          QStringLiteral("Teknik ayrıntı: ") + QString(QStringLiteral("x")).repeated(kMaxUnreachableErrorChars)
              + QStringLiteral("</p>")},
         {QStringLiteral("Yeniden dene")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const QString html = medulaUnreachablePage(QUrl(QString::fromLatin1(c.address)), c.error);
        EXPECT_TRUE(html.contains(title));
        for (const QString& part : c.has)
            EXPECT_TRUE(html.contains(part)) << part.toStdString();
        for (const QString& part : c.hasNot)
            EXPECT_FALSE(html.contains(part)) << part.toStdString();
    }
}

// The portal window itself, with every host name failing to resolve inside the
// web engine (no lookup leaves the machine): it shows the Turkish page in place
// of the engine's own, and keeps reporting the portal's address.
TEST(MedulaPortalWindow, AnUnreachablePortalShowsTheTurkishPage)
{
    // Without the variable the build directory is taken to be the one above the test program.
    const QString buildDir = qEnvironmentVariable("RUDO_BUILD_DIR");
    const QString program = (buildDir.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/..")
                                                : buildDir)
                            + QStringLiteral("/runner/") + kMedulaPortalProgram;
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    MedulaPortalProcess window;
    // Error output goes to the test's own, which leaves standard output to the messages: any other
    // text there would be a fault for the reader.
    window.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    window.start(program, {kMedulaStartUrl, QStringLiteral("--host-resolver-rules=MAP * ~NOTFOUND")});
    ASSERT_TRUE(window.waitForStarted(10000));
    // Lives outside the polled function because a message may arrive in pieces over several polls.
    MedulaPortalReader reader;
    QStringList addresses;
    QString page;
    QElapsedTimer asked;
    const bool shown = waitFor(
        [&] {
            // A fault ends the wait at once and not after 30 seconds. It returns true just as
            // success does, so reader.failed() has to be checked before `shown` means anything.
            if (!reader.feed(window.readAllStandardOutput()))
                return true;
            while (auto message = reader.next()) {
                if (message->kind == MedulaPortalMessage::Kind::address)
                    addresses << message->text;
                else
                    page = message->text;
            }
            if (page.contains(QStringLiteral("Medula portalına ulaşılamıyor")))
                return true;
            // Asks again for the open page until the Turkish one is there.
            if (!asked.isValid() || asked.elapsed() > 300) {
                window.write(kMedulaReadCommand);
                asked.start();
            }
            return false;
        },
        30000);
    ASSERT_FALSE(reader.failed());
    ASSERT_TRUE(shown) << page.left(300).toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("This site can")));
    EXPECT_TRUE(page.contains(QStringLiteral("Teknik ayrıntı: net::ERR_NAME_NOT_RESOLVED")));
    ASSERT_FALSE(addresses.isEmpty());
    // The address last reported is still the portal's own, although another page is shown in its
    // place.
    EXPECT_EQ(addresses.last(), kMedulaStartUrl);
}

TEST(MedulaPortal, HtmlTables)
{
    // Header in the third row with a row after it is found; in the fourth it is not.
    const QString pre = QStringLiteral("<tr><td>a</td><td>b</td></tr>");
    const QString data = QStringLiteral("<tr><td>SGK1</td><td>2025-01</td><td>1.000,00</td></tr>");
    EXPECT_EQ(faturalariCoz(page(pre + pre + kHeader + data)).size(), 1u);
    EXPECT_TRUE(faturalariCoz(page(pre + pre + pre + kHeader + data)).empty());
    EXPECT_EQ(faturalariCoz(page(kHeader + data)).size(), 1u);
    // A table with nothing but a header row is not returned at all.
    EXPECT_TRUE(parseHtmlTables(page(kHeader)).empty());

    // A nested table ends its outer table; outer rows after it belong to no table.
    const auto nested = parseHtmlTables(QStringLiteral(
        "<table><tr><td>o1</td><td>o2</td></tr><tr><td><table><tr><td>i1</td><td>i2</td></tr></table></td></tr>"
        "<tr><td>after</td><td>x</td></tr></table>"));
    // Read with full nesting, the outer table would have three rows. Two are expected, because the
    // inner closing tag ends it and the row with "after" is lost.
    ASSERT_EQ(nested.size(), 1u);
    EXPECT_EQ(nested[0].size(), 2u);
    EXPECT_EQ(nested[0][0], (QStringList{QStringLiteral("o1"), QStringLiteral("o2")}));

    // Entities are decoded once: "&amp;lt;" becomes "&lt;" and not "<". Both forms of the no-break
    // space become a plain space, runs of spaces shrink to one, and tags inside a cell are
    // dropped.
    const auto cells = parseHtmlTables(
        QStringLiteral("<table><tr><td>A&amp;B</td><td>&amp;lt;</td></tr><tr><td>x&nbsp;y</td><td>x\u00a0 "
                       "<b>y</b></td></tr></table>"));
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0][0], (QStringList{QStringLiteral("A&B"), QStringLiteral("&lt;")}));
    EXPECT_EQ(cells[0][1], (QStringList{QStringLiteral("x y"), QStringLiteral("x y")}));
    EXPECT_TRUE(parseHtmlTables(
                    QStringLiteral("<script><table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table></script>"))
                    .empty());

    // The separator is the semicolon, so "5,00" needs no quotes. The last cell holds a semicolon
    // and quotes, so it is quoted and its inner quotes are doubled. Parsing the result has to give
    // back the cell's first text.
    const HtmlTable t{{QStringLiteral("Fatura No"), QStringLiteral("Tutar"), QStringLiteral("Açıklama")},
                      {QStringLiteral("SGK1"), QStringLiteral("5,00"), QStringLiteral("A; \"B\"")}};
    EXPECT_EQ(tableToCsv(t), QStringLiteral("Fatura No;Tutar;Açıklama\nSGK1;5,00;\"A; \"\"B\"\"\""));
    const auto invoices = parseSgkCsv(tableToCsv(t));
    ASSERT_EQ(invoices.size(), 1u);
    EXPECT_EQ(invoices[0].groupText, QStringLiteral("A; \"B\""));
}

// Adds nothing to SgkScreenTest, which supplies open() and the shell; it gives these tests a suite
// name of their own.
class MedulaScreenTest : public test::SgkScreenTest {};

TEST_F(MedulaScreenTest, ReadsThePageIntoTheConfirmScreen)
{
    const QString html = page(kHeader
                              + QStringLiteral("<tr><td>SGK1</td><td>2025-01</td><td>1.000,00</td></tr>"
                                               "<tr><td>SGK2</td><td>2025-01</td><td>500,00</td></tr>"));
    int reads = 0;
    MedulaImportScreen::Options options;
    // Without a portal window the page comes from `reader`, so no process is started. The counter
    // is captured by reference to show how often the page was read.
    options.portalWindow = false;
    options.reader = [&reads, html]() {
        ++reads;
        return serve(html);
    };
    // Stays empty until the screen closes with a value, which tells "not closed yet" apart from
    // "closed with false".
    std::optional<QVariant> result;
    auto* screen = open(new MedulaImportScreen(options), &result);
    test::saveScreenshot(screen, QStringLiteral("sgk_medula_import"));
    // The tasks are held and not waited for here: the confirm screen that the read opens must
    // first be applied further down, and only then are both run to their end.
    auto first = screen->sayfadanAl();
    auto second = screen->sayfadanAl(); // while busy: nothing
    ASSERT_TRUE(waitFor([&] { return qobject_cast<SgkImportScreen*>(shell->currentPage()) != nullptr; }));
    EXPECT_EQ(reads, 1);
    auto* confirm = qobject_cast<SgkImportScreen*>(shell->currentPage());
    EXPECT_TRUE(confirm->isConfirmMode());
    // The count covers the two data rows and leaves out the header.
    EXPECT_EQ(confirm->fileName(), QStringLiteral("Medula sayfası (2 fatura)"));
    test::runTask(confirm->apply());
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    EXPECT_TRUE(result->toBool());
    EXPECT_EQ(SgkRepository().invoices().size(), 2u);
    test::runTask(std::move(first));
    test::runTask(std::move(second));
}

TEST_F(MedulaScreenTest, APageWithoutATableShowsTheNotice)
{
    MedulaImportScreen::Options options;
    options.portalWindow = false;
    options.reader = [] { return serve(QStringLiteral("<html><body>Giriş</body></html>")); };
    auto* screen = open(new MedulaImportScreen(options));
    test::runTask(screen->sayfadanAl());
    EXPECT_EQ(shell->snackBars()->currentText(), QStringLiteral("Bu sayfada fatura tablosu bulunamadı. Medula'da "
                                                                "fatura listesi ekranını açıp yeniden deneyin."));
    // The screen must be free again after a failed read, or the user could not try once more as
    // the notice suggests.
    EXPECT_FALSE(screen->isBusy());
    // No window runs to report an address, so the text from before the first report remains.
    EXPECT_EQ(screen->addressText(), QStringLiteral("yükleniyor…"));
}

TEST_F(MedulaScreenTest, ReadsThePageFromThePortalWindow)
{
    QTemporaryDir dir;
    MedulaImportScreen::Options options;
    options.program = fakeWindow(dir, "cat \"$d/page.msg\"");
    options.start = QUrl(kMedulaStartUrl);
    std::optional<QVariant> result;
    auto* screen = open(new MedulaImportScreen(options), &result);
    // The address on the screen shows that the script was started and that its first message
    // passed through the reader.
    ASSERT_TRUE(waitFor([&] { return screen->addressText() == kListAddress; }));
    EXPECT_EQ(screen->windowStatusText(), kOpenStatus);
    test::saveScreenshot(screen, QStringLiteral("sgk_medula_import_window"));
    EXPECT_TRUE(waitFor([&] { return QFile::exists(dir.filePath(QStringLiteral("argument"))); }));
    QFile argument(dir.filePath(QStringLiteral("argument")));
    ASSERT_TRUE(argument.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(argument.readAll()), kMedulaStartUrl);

    // With a window already running, the button sends "show" to it, which the script notes in its
    // file.
    QTest::mouseClick(showWindowButton(screen), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return QFile::exists(dir.filePath(QStringLiteral("shown"))); }));

    auto reading = screen->sayfadanAl();
    ASSERT_TRUE(waitFor([&] { return qobject_cast<SgkImportScreen*>(shell->currentPage()) != nullptr; }));
    auto* confirm = qobject_cast<SgkImportScreen*>(shell->currentPage());
    EXPECT_EQ(confirm->fileName(), QStringLiteral("Medula sayfası (2 fatura)"));
    test::runTask(confirm->apply());
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    EXPECT_TRUE(result->toBool());
    test::runTask(std::move(reading));
    EXPECT_EQ(SgkRepository().invoices().size(), 2u);
    // The screen has gone, and its window with it.
    EXPECT_TRUE(waitFor([&] { return QFile::exists(dir.filePath(QStringLiteral("ended"))); }));
}

TEST_F(MedulaScreenTest, AWindowThatFailsIsReportedAndCanBeOpenedAgain)
{
    // Each answer to "read" stands for one way to fail: a crash, a normal exit, a header whose
    // length is refused, and silence until the time limit. Each has its own message, so a crash is
    // told apart from a window the user closed.
    const std::vector<std::pair<QByteArray, QString>> cases = {
        {"kill -SEGV $$", QStringLiteral("Medula penceresi beklenmedik biçimde kapandı.")},
        {"exit 0", QStringLiteral("Medula penceresi kapatıldı.")},
        {"printf 'page 999999999999\\n'",
         QStringLiteral("Medula penceresinden okunamayan bir yanıt geldi; pencere kapatıldı.")},
        {":", QStringLiteral("Medula penceresi yanıt vermedi; pencere kapatıldı.")},
    };
    for (const auto& [onRead, message] : cases) {
        SCOPED_TRACE(onRead.constData());
        QTemporaryDir dir;
        MedulaImportScreen::Options options;
        options.program = fakeWindow(dir, onRead);
        // Kept short because the silent case has to wait it out in full.
        options.readTimeoutMs = 300;
        auto* screen = open(new MedulaImportScreen(options));
        // The read must find a running window; only then does the script get the command that
        // makes it fail.
        ASSERT_TRUE(waitFor([&] { return screen->windowStatusText() == kOpenStatus; }));
        test::runTask(screen->sayfadanAl());
        EXPECT_EQ(shell->snackBars()->currentText(), message);
        EXPECT_EQ(screen->windowStatusText(), message);
        EXPECT_FALSE(screen->isBusy());
        // After a failure the same button starts the program again, and the status returns to the
        // open text.
        QTest::mouseClick(showWindowButton(screen), Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return screen->windowStatusText() == kOpenStatus; }));
        // The screen is taken off and events run briefly, so the next case does not open its
        // screen on top of this one.
        shell->pop();
        test::processEventsFor(10);
    }
}

TEST_F(MedulaScreenTest, AMissingWindowProgramIsReported)
{
    QTemporaryDir dir;
    MedulaImportScreen::Options options;
    options.program = dir.filePath(QStringLiteral("RUDO-medula"));
    auto* screen = open(new MedulaImportScreen(options));
    const QString missing = QStringLiteral(
        "Medula penceresi açılamadı: RUDO-medula programı RUDO'nun yanında bulunamadı.");
    // Checked without a wait: the message has to be there as soon as the screen is open. The read
    // below then reports the same text in the snack bar.
    EXPECT_EQ(screen->windowStatusText(), missing);
    test::runTask(screen->sayfadanAl());
    EXPECT_EQ(shell->snackBars()->currentText(), missing);
    EXPECT_FALSE(screen->isBusy());
}

TEST(MedulaPortalClose, AClosedWindowIsAskedToTerminateAndKilledOnlyAfterTheGrace)
{
    struct Case {
        bool leavesOnTerminate;
        int graceMs;
    };
    // The first grace is as long as the wait below, so that window has to leave by the request
    // itself. The second window ignores the request and can only go by being killed, so its grace
    // is 200 ms to keep the test quick.
    for (const Case c : {Case{true, 20000}, Case{false, 200}}) {
        SCOPED_TRACE(c.leavesOnTerminate);
        QTemporaryDir dir;
        auto client = std::make_unique<MedulaPortalClient>(stubbornWindow(dir, c.leavesOnTerminate), QUrl(), 1000,
                                                           nullptr, c.graceMs);
        client->open();
        // Waiting for the id also makes sure that the script's trap is set; a TERM that came
        // earlier would end the shell without leaving "terminated".
        const qint64 pid = windowPid(dir);
        ASSERT_GT(pid, 0);
        client.reset(); // returns at once; the window is closed behind it
        // Still being there right after the reset shows that the destructor did not wait for the
        // window to leave.
        EXPECT_FALSE(isGone(pid));
        ASSERT_TRUE(waitFor([&] { return isGone(pid); }, 20000));
        // Asked first: a window that honours the request leaves on its own
        // long before the grace ends; one that does not is killed after it.
        EXPECT_EQ(QFile::exists(dir.filePath(QStringLiteral("terminated"))), c.leavesOnTerminate);
    }
}

TEST(MedulaPortalClose, AtExitTheWindowIsWaitedForBrieflyThenKilled)
{
    for (const bool leavesOnTerminate : {true, false}) {
        SCOPED_TRACE(leavesOnTerminate);
        QTemporaryDir dir;
        auto process = std::make_unique<MedulaPortalProcess>();
        process->start(stubbornWindow(dir, leavesOnTerminate), {});
        const qint64 pid = windowPid(dir);
        ASSERT_GT(pid, 0);
        // No event loop runs while it is destroyed: it waits, then kills.
        process.reset();
        // Checked without waitFor(), since the process must be gone by the time its destructor
        // returns. The file checked next shows that it was asked to terminate before any kill,
        // here too.
        EXPECT_TRUE(isGone(pid));
        EXPECT_EQ(QFile::exists(dir.filePath(QStringLiteral("terminated"))), leavesOnTerminate);
    }
}
