/*
 * Starts index builds in the background and lets requests for the same lists share one. A request
 * is first compared with the running build, then planned, and only a plan of enough weight goes to
 * a coroutine that computes on a worker and installs afterwards. The shared state keeps the latest
 * build and its number, by which a finishing build knows whether the entry is still its own.
 */
#include "notes/search_warmup.h"

#include "core/run_heavy.h"
#include "core/service_registry.h"
#include "reference/content_repository.h"
#include "reference/document_store.h"
#include "reference/menu_repository.h"
#include "system/usage_service.h"

#include <exception>
#include <memory>

namespace rudo {
namespace {

// Keeps the lists the build was started with so that later requests can be compared with them; the
// document texts are represented by their count alone.
struct RunningBuild {
    Completer<> done;
    MenuList menus;
    ContentList contents;
    qsizetype documentTextCount = 0;
    quint64 id = 0;
};

struct WarmupState {
    std::optional<RunningBuild> running;
    quint64 lastId = 0;
    // Lives as long as this state: a build started before a reset finds it
    // expired and installs nothing.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

RegisteredService<WarmupState>& warmupHolder()
{
    static RegisteredService<WarmupState> holder(QStringLiteral("SearchWarmup"));
    return holder;
}

WarmupState& warmup()
{
    return warmupHolder().get([] { return new WarmupState; });
}

// Builds the job on a worker and installs the parts on this thread.
QCoro::Task<> runBuild(std::shared_ptr<SearchIndexPlan> plan, SearchIndexBuilder build, Completer<> done, quint64 id,
                       std::weak_ptr<int> alive)
{
    // The parameters are taken by value because the coroutine outlives its caller's locals once it
    // suspends.
    try {
        SearchIndexJob job = std::move(plan->job);
        SearchIndexParts parts = co_await runHeavy(std::move(build), std::move(job), true);
        // Checked after the wait, since the state may have been reset while the worker ran.
        if (!alive.expired())
            plan->install(std::move(parts));
    } catch (const std::exception& error) {
        // The next search builds whatever is stale in place.
        if (!alive.expired())
            UsageService::instance().recordError(QString::fromUtf8(error.what()), std::nullopt,
                                                 QStringLiteral("platform"));
    } catch (...) {
        if (!alive.expired())
            UsageService::instance().recordError(QStringLiteral("Arama dizini oluşturulamadı."), std::nullopt,
                                                 QStringLiteral("platform"));
    }
    if (!alive.expired()) {
        WarmupState& state = warmup();
        // A newer build may have taken the place meanwhile. If build 2 started while build 1 ran,
        // the end of build 1 must leave the entry for 2 alone.
        if (state.running && state.running->id == id)
            state.running.reset();
    }
    // Reached after success, failure and reset alike, so waiters do not hang. It comes after the
    // entry is cleared, so a waiter asking again at once does not get this finished build.
    done.complete();
}

} // namespace

std::optional<Completer<>> prepareSearchIndexes(const ContentList& contents, const DocumentTexts& documentTexts,
                                                const MenuList& menus, const SearchIndexBuilder& build)
{
    WarmupState& state = warmup();
    if (state.running && state.running->menus == menus && state.running->contents == contents
        && state.running->documentTextCount == documentTexts.size())
        return state.running->done;

    std::optional<SearchIndexPlan> plan = planSearchIndexes(contents, documentTexts, menus);
    if (!plan || plan->weight() < kBackgroundBuildWeight)
        return std::nullopt;

    RunningBuild running{Completer<>(), menus, contents, documentTexts.size(), ++state.lastId};
    // Stored before the coroutine starts, because it runs at once up to its first suspension.
    // Stored later, a build that had already ended would remain listed as running.
    state.running = running;
    runBuild(std::make_shared<SearchIndexPlan>(std::move(*plan)), build, running.done, running.id,
             std::weak_ptr<int>(state.alive));
    // Taken from the local copy, as the shared entry may already be cleared by now.
    return running.done;
}

std::optional<Completer<>> prepareAppSearchIndexes()
{
    return prepareSearchIndexes(ContentRepository::allList(), DocumentStore::loadSearchTexts(),
                                MenuRepository::allList());
}

} // namespace rudo
