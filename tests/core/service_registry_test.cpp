/*
 * Checks the registry through which global services are reset between tests and ended at exit.
 * Entries write their actions to a shared log, so the tests can compare both what ran and in which
 * order. The registry is one for the whole process and also holds entries of other code, hence the
 * name prefixes and the shutdown that closes each test.
 */
#include "core/service_registry.h"

#include "core/secure_store.h"
#include "core/tr_date.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using namespace rudo;

namespace {
// What the registry's actions did, in order.
using Log = std::shared_ptr<QStringList>;

// The first action is the one for a reset, the second the one for the shutdown. Both hold the log
// by shared pointer, so it lives as long as the entry does.
void addLogged(const Log& log, const QString& name)
{
    ServiceRegistry::add(
        name, [log, name] { log->append(QStringLiteral("reset ") + name); },
        [log, name] { log->append(QStringLiteral("end ") + name); });
}

// Counts its living instances through the given pointer, which shows when the holder has really
// destroyed its object.
struct Counted {
    explicit Counted(int* alive) : alive(alive) { ++*alive; }
    ~Counted() { --*alive; }
    int* alive;
};
} // namespace

TEST(ServiceRegistryTest, ResetsAndEndsNewestFirstAndKeepsTheFirstRegistration)
{
    const Log log = std::make_shared<QStringList>();
    const QString a = QStringLiteral("order.a"), b = QStringLiteral("order.b"), c = QStringLiteral("order.c");
    addLogged(log, a);
    addLogged(log, b);
    addLogged(log, c);
    ServiceRegistry::add(a, [log] { log->append(QStringLiteral("second a")); }); // keeps its place and actions
    EXPECT_EQ(ServiceRegistry::names().filter(QStringLiteral("order.")), (QStringList{a, b, c}));

    // The names passed are left out of the reset: b is skipped, and the others run newest first, c
    // before a.
    ServiceRegistry::resetForTests({b});
    EXPECT_EQ(*log, (QStringList{QStringLiteral("reset order.c"), QStringLiteral("reset order.a")}));
    log->clear();
    // The result tells whether an entry of that name exists; an unknown name is no error.
    EXPECT_TRUE(ServiceRegistry::reset(b));
    EXPECT_FALSE(ServiceRegistry::reset(QStringLiteral("order.none")));
    EXPECT_EQ(*log, QStringList{QStringLiteral("reset order.b")});

    // Resetting keeps the entries; the shutdown ends them newest first and forgets them.
    log->clear();
    ServiceRegistry::shutdown();
    EXPECT_EQ(*log, (QStringList{QStringLiteral("end order.c"), QStringLiteral("end order.b"),
                                 QStringLiteral("end order.a")}));
    EXPECT_TRUE(ServiceRegistry::names().filter(QStringLiteral("order.")).isEmpty());
}

TEST(ServiceRegistryTest, EveryEntryGetsItsTurnWhenAnEarlierOneFails)
{
    const Log log = std::make_shared<QStringList>();
    addLogged(log, QStringLiteral("fail.first"));
    ServiceRegistry::add(QStringLiteral("fail.middle"), [] { throw std::runtime_error("reset"); });
    addLogged(log, QStringLiteral("fail.last"));
    // The error of the middle entry comes out only after the rest have run: the log holds
    // fail.first, which is older and so has its turn later.
    EXPECT_THROW(ServiceRegistry::resetForTests(), std::runtime_error);
    EXPECT_EQ(*log, (QStringList{QStringLiteral("reset fail.last"), QStringLiteral("reset fail.first")}));
    // Forgets the entries, so that the throwing action can't fail a reset in a later test.
    ServiceRegistry::shutdown();
}

TEST(ServiceRegistryTest, ARegisteredServiceIsFreshAfterAResetAndEndsAtShutdown)
{
    // Static: the registry may still hold the holder when a check fails.
    static int alive = 0;
    static RegisteredService<Counted> holder(QStringLiteral("counted"));
    // The factory is used only when there is no object yet: the second get returns the same
    // address and the count stays at 1.
    Counted* first = &holder.get([] { return new Counted(&alive); });
    EXPECT_EQ(&holder.get([] { return new Counted(&alive); }), first);
    EXPECT_EQ(alive, 1);

    // The global state of the core registers too: the clock and the keychain.
    TrClock::setNow(QDateTime(QDate(2001, 2, 3), QTime(12, 0)));
    SecureStore::setInstance(std::make_unique<MemorySecureStore>());
    ServiceRegistry::resetForTests();
    EXPECT_EQ(alive, 0);
    EXPECT_NE(TrClock::now().date(), QDate(2001, 2, 3));
    EXPECT_EQ(dynamic_cast<MemorySecureStore*>(&SecureStore::instance()), nullptr); // the system keychain again

    // The same holder builds a new object after the reset, which gives the shutdown something to
    // destroy.
    holder.get([] { return new Counted(&alive); });
    EXPECT_EQ(alive, 1);
    ServiceRegistry::shutdown();
    EXPECT_EQ(alive, 0);
    EXPECT_FALSE(ServiceRegistry::names().contains(QStringLiteral("counted")));
}
