/*
 * Produces the "build" entry from a small archive that outlives the process. Each call loads the
 * archive, compares its last version with the current one, raises that version's count and writes
 * the archive back. Gathering is therefore not a pure read: calling it twice in one run counts two
 * starts.
 */
#include "Norvella/Model/Conditions/QRNBuildConditionDataGroup.h"

#include "Norvella/Model/Conditions/QRNBuildVersionInfo.h"
#include "Norvella/Services/Storage/QRNFileManagerService.h"
#include "Platform/Components/Injection/Injector.h"

namespace qrn {

namespace {

// A new file service stands in when there is no default injector or it supplies none.
std::shared_ptr<QRNFileManagerService> baseFolderStore() {
    if (auto injector = di::defaultInjector())
        if (auto service = injector->getObject<QRNFileManagerService>()) return service;
    return std::make_shared<QRNFileManagerService>();
}

}  // namespace

base::Value QRNBuildConditionDataGroup::createBuildDictionaryWithSettings(
    const std::shared_ptr<QRNPrivateSetting>& settings) {
    // The class is registered before the read, so the archiver knows it when it meets the stored
    // object.
    QRNBuildVersionInfo::registerArchiveClass();
    auto store = baseFolderStore();
    auto info =
        std::dynamic_pointer_cast<QRNBuildVersionInfo>(store->unarchiveObjectFromFile(QRNBuildVersionInfo::FileName));
    // Noted before the replacement below hides it. A file that yields no object of this class
    // counts as an installation too.
    const bool installation = !info;
    if (!info) info = std::make_shared<QRNBuildVersionInfo>();

    // The settings answer "1" for a version code the host never set.
    const std::string version = settings ? settings->applicationVersionCode() : "1";
    // The old version is copied before it is overwritten. Going from "1" to "2" gives changed_from
    // "1"; on the first start there is no old version, so the entry is left out although the
    // versions differ.
    std::optional<std::string> changedFrom;
    if (info->lastVersionUsed() != version) {
        changedFrom = info->lastVersionUsed();
        info->setLastVersionUsed(version);
    }
    // Counts are kept per version, so returning to an earlier version continues its old count.
    long long launches = info->incrementVersionCountForVersion(version);
    store->archiveObject(info, QRNBuildVersionInfo::FileName);

    base::Value build = base::Value::object();
    build["installation"] = installation;
    build["launch_count"] = launches;
    if (changedFrom) build["changed_from"] = *changedFrom;
    return build;
}

std::optional<base::Value> QRNBuildConditionDataGroup::initialConditionDataWithSettings(
    const std::shared_ptr<QRNPrivateSetting>& settings) {
    base::Value result = base::Value::object();
    result["build"] = createBuildDictionaryWithSettings(settings);
    return result;
}

}  // namespace qrn
