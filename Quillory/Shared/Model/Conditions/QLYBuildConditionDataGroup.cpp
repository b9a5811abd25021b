/*
 * Loads the stored launch record, compares its last version with the running one, raises that
 * version's launch count and writes the record back before returning the login conditions. Each
 * call changes the file, so calling it twice in one start counts two launches.
 */
#include "Quillory/Shared/Model/Conditions/QLYBuildConditionDataGroup.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/KeyedArchiver.h"
#include "Quillory/Shared/Services/QLYFileManagerService.h"
#include "Quillory/Shared/Utility/QLYUtilities.h"

namespace qly {

std::optional<base::Value> QLYBuildConditionDataGroup::initialConditionData() {
    const std::string path = QLYFileManagerService::quilloryBasePath() + "/" + BuildVersionInfoFileName;
    auto stored = base::KeyedUnarchiver::unarchiveValueWithFile(path);
    // A file that is absent, unreadable or not a dictionary counts as a first installation and
    // starts an empty record.
    const bool installation = !stored || !stored->is_object();
    base::Value info = installation ? base::Value::object() : *stored;
    if (!info.contains("counts") || !info["counts"].is_object()) info["counts"] = base::Value::object();

    // A host that never set its version code counts as "1".
    const std::string version = QLYUtilities::applicationVersionCode().value_or("1");
    base::Value build = base::Value{{"installation", installation}};
    const auto last = base::stringFor(info, "lastVersionUsed");
    // The comparison must come before lastVersionUsed is overwritten below, or no change would
    // show.
    if (!installation && last && *last != version) build["changed_from"] = *last;
    info["lastVersionUsed"] = version;

    // Indexing adds a null entry for a new version, which then counts from 0. With counts {"7":
    // 3}, last version "7" and running version "8", the result has launch_count 1 and changed_from
    // "7"; going back to "7" later gives 4.
    base::Value& count = info["counts"][version];
    const long long launches = (count.is_number_integer() ? count.get<long long>() : 0) + 1;
    count = launches;
    build["launch_count"] = launches;

    QLYFileManagerService::makePrivateFolder(QLYFileManagerService::quilloryBasePath());
    QLYFileManagerService::writePrivateArchive(base::KeyedArchiver::archivedDataWithRootValue(info), path);
    return base::Value{{"build", build}};
}

}  // namespace qly
