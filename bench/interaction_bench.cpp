// Interaction rules: 3,000 field notes under the four interaction branches in a
// tree of 5,000 menus and 50,000 items. The check of 8 identities against every
// rule is timed beside its baseline, each identity matched once against every
// rule side; one rule rebuild over the whole tree is timed too.
#include "bench_support.h"
#include "drugs/interaction_checker.h"

#include <benchmark/benchmark.h>

using namespace rudo;

namespace {

// The field notes are taken out of the item count, not added to it: at full scale 3,000 of the
// 50,000 items are rules and 47,000 are plain notes.
const int kMenus = bench::scaled(5000);
const int kItems = bench::scaled(50000);
const int kFieldNotes = bench::scaled(3000);

struct Tree {
    std::vector<MenuNode> menus;
    std::vector<ContentItem> contents;
};

const Tree& tree()
{
    // Built on the first call and kept for the whole process, so the benchmarks share one tree and
    // the references handed out stay valid.
    static const Tree t = [] {
        Tree t;
        const QStringList& branches = interactionMenuTitles();
        for (int i = 0; i < kMenus; ++i) {
            MenuNode m;
            m.id = QStringLiteral("m%1").arg(i);
            if (i < branches.size())
                m.title = branches.at(i);
            else {
                m.title = QStringLiteral("Menü %1").arg(i);
                // With four branch titles at m0 to m3, every later menu descends from one of them:
                // m4 to m8 hang under m0, m9 to m13 under m1. The plain notes therefore also lie
                // below the interaction branches.
                m.parentId = QStringLiteral("m%1").arg((i - 4) / 5);
            }
            t.menus.push_back(m);
        }
        const QStringList words = {
            QStringLiteral("Warfarin"),      QStringLiteral("Aspirin"),   QStringLiteral("Simvastatin"),
            QStringLiteral("Klaritromisin"), QStringLiteral("NSAİİ"),     QStringLiteral("Lityum"),
            QStringLiteral("Alkol"),         QStringLiteral("Greyfurt"),  QStringLiteral("Fluoksetin"),
            QStringLiteral("Tramadol"),      QStringLiteral("Metformin"), QStringLiteral("Digoksin")};
        for (int i = 0; i < kItems; ++i) {
            ContentItem c;
            c.id = QStringLiteral("c%1").arg(i);
            c.title = QStringLiteral("Not %1").arg(i);
            if (i < kFieldNotes) {
                c.menuNodeId = QStringLiteral("m%1").arg(i % 4);
                const QString a = words.at(i % words.size()) + QStringLiteral(" %1").arg(i);
                // The step of 7 visits all twelve words and never picks the word used in a: note 0
                // pairs Warfarin with Klaritromisin, note 1 pairs Aspirin with Metformin. The
                // number added to a makes each first side distinct.
                const QString b = words.at((i * 7 + 3) % words.size());
                c.noteText = QStringLiteral("§§LAB§§\nKapsam | ") + a + QStringLiteral(" ↔ ") + b
                             + QStringLiteral(
                                 "\nEtkileşimin Şiddeti ve Risk Kategorisi | Kategori C\nAçıklama | metin");
            } else {
                // Plain notes skip the four branch menus and spread over the rest, so item 4996
                // lands in m4 at full scale. The remainder needs more than four menus.
                c.menuNodeId = QStringLiteral("m%1").arg(4 + i % (kMenus - 4));
                c.noteText = QStringLiteral("Sıradan not %1, biraz metin.").arg(i);
            }
            t.contents.push_back(c);
        }
        return t;
    }();
    return t;
}

const std::vector<InteractionRule>& rules()
{
    // Callers fetch the rules before their timed loop, which keeps this one-time build out of the
    // matching figures.
    static const std::vector<InteractionRule> r = buildInteractionRules(tree().menus, tree().contents);
    return r;
}

std::vector<DrugIdentity> identities()
{
    // The names differ from the note words on purpose of coverage: "varfarin sodyum" is not
    // spelled like "Warfarin", and ibuprofen appears in no note by name, though NSAİİ does. Plain
    // text equality would miss both.
    return {identityOf(QStringLiteral("varfarin sodyum"), QStringLiteral("B01AA03"), std::nullopt, QStringLiteral("a")),
            identityOf(QStringLiteral("simvastatin"), QStringLiteral("C10AA01"), std::nullopt, QStringLiteral("b")),
            identityOf(QStringLiteral("klaritromisin"), QStringLiteral("J01FA09"), std::nullopt, QStringLiteral("c")),
            identityOf(QStringLiteral("ibuprofen"), QStringLiteral("M01AE01"), std::nullopt, QStringLiteral("d")),
            identityOf(QStringLiteral("fluoksetin"), QStringLiteral("N06AB03"), std::nullopt, QStringLiteral("e")),
            identityOf(QStringLiteral("tramadol"), QStringLiteral("N02AX02"), std::nullopt, QStringLiteral("f")),
            identityOf(QStringLiteral("metformin"), QStringLiteral("A10BA02"), std::nullopt, QStringLiteral("g")),
            DrugIdentity::alcohol()};
}

void BM_InteractionRuleRebuild(benchmark::State& state)
{
    const Tree& t = tree();
    for (auto _ : state)
        benchmark::DoNotOptimize(buildInteractionRules(t.menus, t.contents));
}

void BM_InteractionBaselineSideMatching(benchmark::State& state)
{
    const auto ids = identities();
    const auto& r = rules();
    for (auto _ : state) {
        int n = 0;
        for (const DrugIdentity& id : ids)
            for (const InteractionRule& rule : r)
                n += identityMatchesSide(id, rule.sideA) + identityMatchesSide(id, rule.sideB);
        benchmark::DoNotOptimize(n);
    }
}

void BM_InteractionCheck8(benchmark::State& state)
{
    const auto ids = identities();
    const auto& r = rules();
    for (auto _ : state)
        benchmark::DoNotOptimize(checkInteractions(ids, r));
}

void BM_InteractionRulesForDrug(benchmark::State& state)
{
    const auto ids = identities();
    const auto& r = rules();
    // Only the first identity, the warfarin one, is looked up here, against the same rules as the
    // full check.
    for (auto _ : state)
        benchmark::DoNotOptimize(rulesForDrug(ids[0], r));
}

} // namespace

// A rebuild walks the whole tree, so its count is fixed at five; the benchmarks below let the
// library choose theirs.
BENCHMARK(BM_InteractionRuleRebuild)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_InteractionBaselineSideMatching)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InteractionCheck8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InteractionRulesForDrug)->Unit(benchmark::kMillisecond);
