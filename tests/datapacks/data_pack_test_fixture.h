#pragma once
// Shared set-up of the data-pack tests: the boxes a pack install touches, a
// private asset root, the common record builders and the answer of a fixed
// local data server.
#include "common/local_http_server.h"
#include "common/test_support.h"
#include "core/app_errors.h"
#include "core/app_paths.h"
#include "core/asset_store.h"
#include "core/service_registry.h"
#include "datapacks/data_pack_boxes.h"
#include "drugs/drug_boxes.h"
#include "reference/document_store.h"
#include "reference/reference_boxes.h"
#include "storage/box.h"
#include "system/system_boxes.h"

#include <QDir>
#include <QHash>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace rudo::test {

// Opens every box a data-pack install reads or writes. The documents tests
// skip the content versions box.
inline void openDataPackTestBoxes(bool contentVersions = true)
{
    BoxStore::init(AppPaths::documentsDir());
    openDataPackBoxes();
    openMainReferenceBoxes();
    openCodeListBox();
    if (contentVersions)
        openContentVersionsBox();
    openUsageBoxes();
    openPaidDrugBoxes();
}

// Points the document store at the test's documents folder.
inline void useTestDocumentsFolder()
{
    DocumentStore::setDocumentsFolder(AppPaths::documentsDir() + QStringLiteral("/rudo_belgeler"));
}

// Drops the services and closes the boxes the test opened.
inline void closeDataPackTestBoxes()
{
    ServiceRegistry::resetForTests();
    BoxStore::closeAll();
}

// A fresh asset root under the temp folder with an empty "data" folder; the
// asset store reads from it. Returns the root.
inline QString useTempAssetRoot()
{
    const QString root = tempDir() + QStringLiteral("/assets_root");
    QDir().mkpath(root + QStringLiteral("/data"));
    AssetStore::setRootOverride(root);
    return root;
}

// The answer stored for `target`, or a 404 "yok" for any other path.
inline HttpAnswer answerOrMissing(const QHash<QByteArray, HttpAnswer>& answers, const QByteArray& target)
{
    if (answers.contains(target))
        return answers.value(target);
    HttpAnswer missing;
    missing.status = 404;
    missing.chunks = {"yok"};
    return missing;
}

// The message of the AppError `run` throws; empty when it throws none.
inline QString errorOf(const std::function<void()>& run)
{
    try {
        run();
    } catch (const AppError& e) {
        return e.message();
    }
    return {};
}

namespace pack_records {

using Json = nlohmann::ordered_json;

inline Json menuRecord(const std::string& id, const std::optional<std::string>& parent = std::nullopt)
{
    return {{"id", id},
            {"title", "Menü " + id},
            {"parentId", parent ? Json(*parent) : Json(nullptr)},
            {"sortOrder", 0},
            {"isPublished", true}};
}

inline Json contentRecord(const std::string& id, const std::string& menu, const char* fileId = nullptr)
{
    Json r = {{"id", id}, {"menuNodeId", menu}, {"type", fileId ? "document" : "note"}, {"title", "İçerik " + id}};
    if (fileId)
        r["fileId"] = fileId;
    return r;
}

} // namespace pack_records

} // namespace rudo::test
