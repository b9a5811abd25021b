#include "Norvella/Model/Conditions/QRNBuildVersionInfo.h"

#include <mutex>

namespace qrn {

long long QRNBuildVersionInfo::incrementVersionCountForVersion(const std::string& version) {
    long long count = base::integerFor(launchCounterDictionary_, version).value_or(0) + 1;
    launchCounterDictionary_[version] = count;
    return count;
}

void QRNBuildVersionInfo::encodeWithCoder(base::Coder& coder) const {
    if (lastVersionUsed_) coder.encodeString(*lastVersionUsed_, "lastVersionUsed");
    coder.encodeValue(launchCounterDictionary_, "launchCounterDictionary");
}

bool QRNBuildVersionInfo::initWithCoder(base::Coder& coder) {
    lastVersionUsed_ = coder.decodeStringForKey("lastVersionUsed");
    auto counters = coder.decodeValueForKey("launchCounterDictionary");
    // Only whole counts survive a damaged entry; the rest of the table stays usable.
    launchCounterDictionary_ = base::Value::object();
    if (counters && counters->is_object()) {
        for (auto it = counters->begin(); it != counters->end(); ++it)
            if (it.value().is_number_integer()) launchCounterDictionary_[it.key()] = it.value();
    }
    return true;
}

void QRNBuildVersionInfo::registerArchiveClass() {
    static std::once_flag once;
    std::call_once(once, [] { base::ArchiverRegistry::shared().registerClass<QRNBuildVersionInfo>("QRNBuildVersionInfo"); });
}

}  // namespace qrn
