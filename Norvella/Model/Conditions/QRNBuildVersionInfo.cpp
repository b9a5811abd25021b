/*
 * Keeps the start counts per version and the last version used, and turns them into a keyed
 * archive and back. Decoding filters the counts, so that incrementVersionCountForVersion can work
 * on whatever table results.
 */
#include "Norvella/Model/Conditions/QRNBuildVersionInfo.h"

#include <limits>
#include <mutex>

namespace qrn {

long long QRNBuildVersionInfo::incrementVersionCountForVersion(const std::string& version) {
    long long stored = base::integerFor(launchCounterDictionary_, version).value_or(0);
    // A damaged file's count stays at the largest one instead of overflowing at every start.
    long long count = stored < std::numeric_limits<long long>::max() ? stored + 1 : stored;
    launchCounterDictionary_[version] = count;
    return count;
}

// A missing last version is left out of the archive, not written as empty text.
void QRNBuildVersionInfo::encodeWithCoder(base::Coder& coder) const {
    if (lastVersionUsed_) coder.encodeString(*lastVersionUsed_, "lastVersionUsed");
    coder.encodeValue(launchCounterDictionary_, "launchCounterDictionary");
}

bool QRNBuildVersionInfo::initWithCoder(base::Coder& coder) {
    lastVersionUsed_ = coder.decodeStringForKey("lastVersionUsed");
    auto counters = coder.decodeValueForKey("launchCounterDictionary");
    // Unsigned values need the extra check because they can exceed the signed range:
    // 9223372036854775807 is kept, 9223372036854775808 is dropped, and so is a fraction such as
    // 2.5.
    auto isCount = [](const base::Value& value) {
        constexpr auto largest = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
        return value.is_number_integer() && (!value.is_number_unsigned() || value.get<unsigned long long>() <= largest);
    };
    // Only whole counts that fit survive a damaged entry; the rest of the table stays usable.
    launchCounterDictionary_ = base::Value::object();
    if (counters && counters->is_object()) {
        for (auto it = counters->begin(); it != counters->end(); ++it)
            if (isCount(it.value())) launchCounterDictionary_[it.key()] = it.value();
    }
    // Decoding succeeds even when both keys are missing; the object then has an empty table, and
    // the next count starts at 1.
    return true;
}

// May be called before every use; the flag lets only the first call register, also when threads
// race.
void QRNBuildVersionInfo::registerArchiveClass() {
    static std::once_flag once;
    std::call_once(once,
                   [] { base::ArchiverRegistry::shared().registerClass<QRNBuildVersionInfo>("QRNBuildVersionInfo"); });
}

}  // namespace qrn
