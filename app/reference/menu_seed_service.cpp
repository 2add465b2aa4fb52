/*
 * Seeds a fixed table of sub-menus below root menus that must already exist, and stores the
 * outcome in the settings box. run first asks lastResult, and a stored result ends it there.
 * Otherwise it takes the table group by group: it finds the root, descends through the path and
 * then makes sure of the children, looking titles up and adding nodes through MenuRepository. The
 * result is stored last, so a run broken off by an exception leaves no marker, and the next one
 * starts over and finds what was already added.
 */
#include "reference/menu_seed_service.h"

#include "core/record_fields.h"
#include "core/turkish_text.h"
#include "reference/menu_repository.h"
#include "storage/box.h"
#include "system/system_boxes.h"

namespace rudo {

namespace {

// One branch of the table. The path titles lead down from the root, one level each, and are
// created on the way when absent; the children go side by side under the last of them, or directly
// under the root when the path is empty.
struct SeedGroup {
    QString root;
    QStringList path;
    QStringList children;
};

const std::vector<SeedGroup>& seedGroups()
{
    // A root may head several groups. New menus are added last among their siblings, so the order
    // here is also the order in which they appear.
    static const std::vector<SeedGroup> groups = {
        {QStringLiteral("BİLİMSEL VERİLER"),
         {},
         {QStringLiteral("SGK ETKEN MADDE KOD LİSTESİ"), QStringLiteral("USP SINIFLANDIRMA")}},
        {QStringLiteral("ECZANE ECZACILIĞI"),
         {QStringLiteral("MAJİSTRAL")},
         {QStringLiteral("MAJİSTRAL FORMÜLLER"), QStringLiteral("MAJİSTRAL ETKEN MADDE LİSTESİ"),
          QStringLiteral("OTC ÜRÜNLER"), QStringLiteral("GEBELİK VE LAKTASYON KATEGORİLERİ")}},
        {QStringLiteral("KLİNİK VERİLER"), {QStringLiteral("TOKSİKOLOJİ")}, {QStringLiteral("DOPİNG")}},
        {QStringLiteral("ECZANE ECZACILIĞI"),
         {QStringLiteral("RENKLİ REÇETE")},
         {QStringLiteral("KIRMIZI REÇETEYE TABİ İLAÇLAR"), QStringLiteral("YEŞİL REÇETEYE TABİ İLAÇLAR"),
          QStringLiteral("MOR REÇETEYE TABİ İLAÇLAR"), QStringLiteral("TURUNCU REÇETEYE TABİ İLAÇLAR"),
          QStringLiteral("KONTROLE TABİ İLAÇLAR")}},
        {QStringLiteral("ECZANE ECZACILIĞI"),
         {QStringLiteral("SIRALI DAĞITIMA TABİ İLAÇ LİSTESİ")},
         {QStringLiteral("ANTİ-TNF REÇETELERİ"),
          QStringLiteral("ÇOCUK ESİRGEME KURUMU REÇETESİ"),
          QStringLiteral("DEMİR ŞELAT AJANLARI(Eski Talasemi)"),
          QStringLiteral("DENİZ KUVVETLERİ KOMUTANLIĞI REÇETELERİ"),
          QStringLiteral("DİYALİZ MERKEZLERİNDEN ÇIKAN Eritropoietin ve Darbepoetin HARİCİ reçeteler"),
          QStringLiteral("DİYALİZ SOLUSYON REÇETESİ"),
          QStringLiteral("ECZANE OLMAYAN YERLEŞİM MERKEZİ REÇETESİ"),
          QStringLiteral("ENZİM TEDAVİSİ REÇETELERİ"),
          QStringLiteral("ERİTROPOİETİN VE DARBEPOETİN REÇETESİ"),
          QStringLiteral("EVDE BAKIM HİZMETİ REÇETELERİ"),
          QStringLiteral("HAVA KUVVETLERİ KOMUTANLIĞI REÇETELERİ"),
          QStringLiteral("IXEKIZUMAB REÇETELERİ"),
          QStringLiteral("İKATİBANT REÇETELERİ"),
          QStringLiteral("İŞYERİ HEKİMİ REÇETESİ"),
          QStringLiteral("KANAKİNUMAB Reçeteleri"),
          QStringLiteral("KARA KUVVETLERİ KOMUTANLIĞI REÇETELERİ"),
          QStringLiteral("MAJİSTRAL REÇETELERİ"),
          QStringLiteral("MOR VE TURUNCU REÇETE"),
          QStringLiteral("ORAL BESLENME SOLÜSYONLARI"),
          QStringLiteral("ORGAN NAKLİ REÇETELERİ"),
          QStringLiteral("POLİS MESLEK YÜKSEK OKULU ÖĞRENCİ REÇETELERİ"),
          QStringLiteral("RİTUKSİMAB REÇETELERİ"),
          QStringLiteral("TÜP BEBEK VE TÜP BEBEK ÖNCESİ REÇETELERİ"),
          QStringLiteral("YATAN HASTA REÇETESİ")}},
    };
    return groups;
}

// Both sides are trimmed and lower-cased, so a title that differs only in case or outer spaces
// counts as present and is not added again.
bool titlesMatch(const QString& a, const QString& b) { return turkishLower(a.trimmed()) == turkishLower(b.trimmed()); }

// Returns a copy rather than a pointer into the children list, because that list is derived and
// gets rebuilt after a change such as addNode. Of several matches the first by sortOrder wins.
std::optional<MenuNode> findChild(const std::optional<QString>& parentId, const QString& title)
{
    for (const MenuNode& n : MenuRepository::childrenOf(parentId))
        if (titlesMatch(n.title, title))
            return n;
    return std::nullopt;
}

// Strings are taken by value because the coroutine may suspend in addNode and must still own them
// when it resumes. The list behind created belongs to the caller, who has to await this task
// before the list goes away. Only a menu that was really added is put on it.
QCoro::Task<MenuNode> ensureChild(QString parentId, QString title, QStringList* created)
{
    if (auto found = findChild(parentId, title))
        co_return *found;
    MenuNode node = co_await MenuRepository::addNode(parentId, title);
    created->append(title);
    co_return node;
}

} // namespace

QString MenuSeedService::markerKey() { return QStringLiteral("menu_seed_last_result_20260919"); }

std::optional<MenuSeedResult> MenuSeedService::lastResult()
{
    if (!BoxStore::isBoxOpen(kSettingsBox))
        return std::nullopt;
    const auto value = BoxStore::box(kSettingsBox)->get(markerKey());
    if (!value || !value->is_object())
        return std::nullopt;
    // Fields of the wrong type are passed over and keep their defaults, so even an empty map gives
    // a result (0 created, no missing roots) and makes run stop.
    MenuSeedResult r;
    auto count = value->find("createdCount");
    if (count != value->end() && count->is_number_integer())
        r.createdCount = count->get<int>();
    auto roots = value->find("missingRoots");
    if (roots != value->end() && roots->is_array())
        for (const Record& e : *roots)
            if (auto t = fields::asText(e))
                r.missingRoots.append(*t);
    return r;
}

QCoro::Task<MenuSeedResult> MenuSeedService::run()
{
    if (auto done = lastResult())
        co_return *done;
    QStringList created;
    QStringList missing;
    for (const SeedGroup& group : seedGroups()) {
        const auto root = findChild(std::nullopt, group.root);
        if (!root) {
            // Roots are not created here. The check keeps one entry for a root that heads several
            // groups: without ECZANE ECZACILIĞI three groups are skipped, yet it is listed once.
            if (!missing.contains(group.root))
                missing.append(group.root);
            continue;
        }
        // The menu that the next level goes under. For ECZANE ECZACILIĞI with the path MAJİSTRAL,
        // and only the root present, the path loop adds one menu and moves current to it, and the
        // children loop adds four more, so created grows by five.
        QString current = root->id;
        for (const QString& title : group.path)
            current = (co_await ensureChild(current, title, &created)).id;
        for (const QString& title : group.children)
            co_await ensureChild(current, title, &created);
    }
    MenuSeedResult result{static_cast<int>(created.size()), missing};
    Record map = Record::object();
    map["createdCount"] = result.createdCount;
    Record roots = Record::array();
    for (const QString& t : missing)
        roots.push_back(t.toStdString());
    map["missingRoots"] = roots;
    // The entry is written when roots were missing too, so later runs return this result and do
    // not look for those roots again.
    BoxStore::box(kSettingsBox)->put(markerKey(), map);
    co_return result;
}

} // namespace rudo
