// What an exception says: on a screen always Turkish and never a type's name,
// in the logs the library's own text.
#include "common/print_qstring.h"
#include "core/app_errors.h"
#include "core/background_tasks.h"
#include "core/disk_full.h"
#include "core/record.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <ios>
#include <system_error>
#include <vector>

using namespace rudo;

namespace {

// Runs the callable and hands back what it threw, so an exception raised by a library can stand in
// the table beside those made by hand. The pointer is empty if nothing was thrown.
template <typename F>
std::exception_ptr failureOf(F&& f)
{
    try {
        f();
    } catch (...) {
        return std::current_exception();
    }
    return {};
}

// Uses the generic category, whose messages are the system's own texts for errno values.
std::exception_ptr systemError(int err, const char* what = "write")
{
    return std::make_exception_ptr(std::system_error(err, std::generic_category(), what));
}

} // namespace

TEST(ExceptionTextTest, AScreenGetsTurkishWithoutTypeNamesAndTheLogsTheLibrarysText)
{
    const QString systemFailed = QStringLiteral("Sistem işlemi başarısız: ");
    // The cases separate what may reach the screen. A file system error shows the system's reason
    // but leaves its path to the log. A stream failure is also a system error, yet its category
    // belongs to the library, so only the general sentence is shown. JSON errors share one text
    // for bad format, and other standard exceptions get the general one for the unexpected.
    const struct {
        const char* name;
        std::exception_ptr error;
        QString shown;
        QString logged; // a part of the log's text
    } cases[] = {
        {"the application's own error", std::make_exception_ptr(StateError(QStringLiteral("Kasa kilitli."))),
         QStringLiteral("Kasa kilitli."), QStringLiteral("Kasa kilitli.")},
        {"out of memory", std::make_exception_ptr(std::bad_alloc()), QStringLiteral("Bellek yetersiz."),
         QStringLiteral("bad_alloc")},
        {"a failed system call: the system's own text, no path",
         std::make_exception_ptr(std::filesystem::filesystem_error("cannot create directories", "/home/eczaci/gizli",
                                                                   std::make_error_code(std::errc::permission_denied))),
         systemFailed + QString::fromLocal8Bit(std::generic_category().message(EACCES)),
         QStringLiteral("/home/eczaci/gizli")},
        {"a system error of a library's own category",
         std::make_exception_ptr(std::ios_base::failure("stream", std::make_error_code(std::io_errc::stream))),
         QStringLiteral("Sistem işlemi başarısız."), QStringLiteral("stream")},
        {"a record that is not JSON", failureOf([] { const Record r = Record::parse("{\"a\":"); }),
         QStringLiteral("Veri beklenen biçimde değil."), QStringLiteral("parse_error")},
        {"a value of another type", failureOf([] { (void)Record(1).get<std::string>(); }),
         QStringLiteral("Veri beklenen biçimde değil."), QStringLiteral("type_error")},
        {"an index out of range", failureOf([] { (void)std::vector<int>().at(3); }),
         QStringLiteral("Beklenmeyen bir hata oluştu."), QStringLiteral("_M_range_check")},
        {"a library's English", std::make_exception_ptr(std::runtime_error("secure random source failed")),
         QStringLiteral("Beklenmeyen bir hata oluştu."), QStringLiteral("secure random source failed")},
        {"no exception class", std::make_exception_ptr(42), QStringLiteral("Bilinmeyen hata"),
         QStringLiteral("Bilinmeyen hata")},
    };
    for (const auto& c : cases) {
        // An empty pointer here means that the expression meant to throw did not, and the later
        // checks would say nothing about it.
        ASSERT_TRUE(c.error) << c.name;
        const QString shown = exceptionText(c.error);
        EXPECT_EQ(shown, c.shown) << c.name;
        // Holds for every case, whatever its expected text: no C++ type name may come through.
        EXPECT_FALSE(shown.contains(QStringLiteral("std::"))) << c.name;
        EXPECT_TRUE(exceptionLogText(c.error).contains(c.logged))
            << c.name << ": " << exceptionLogText(c.error).toStdString();
    }
    // With no exception there is nothing to tell, so the text is empty.
    EXPECT_EQ(exceptionText({}), QString());
}

// A full disk is still told as one: the system's text of it stays in the message.
TEST(ExceptionTextTest, AFullDiskInASystemErrorIsToldAsOne)
{
    // A used-up quota (EDQUOT) counts as a full disk just like ENOSPC. Both are recognised by the
    // system's wording that follows the Turkish prefix, so dropping that wording from the screen
    // text would break the detection. A refused permission must not match.
    for (const int err : {ENOSPC, EDQUOT})
        EXPECT_TRUE(isDiskFullText(exceptionText(systemError(err)))) << err;
    EXPECT_FALSE(isDiskFullText(exceptionText(systemError(EACCES))));
}
