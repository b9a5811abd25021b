#pragma once
// The starts seen per application version code, and the version of the last start. Kept as the
// keyed archive "buildVersionInfo" in the SDK base folder.

#include "Platform/Foundation/KeyedArchiver.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <optional>
#include <string>

namespace qrn {

class QRNBuildVersionInfo : public base::Object, public base::Archivable {
public:
    static constexpr const char* FileName = "buildVersionInfo";

    const std::optional<std::string>& lastVersionUsed() const { return lastVersionUsed_; }
    void setLastVersionUsed(std::optional<std::string> version) { lastVersionUsed_ = std::move(version); }
    // Version code text → number of starts.
    const base::Value& launchCounterDictionary() const { return launchCounterDictionary_; }

    // The stored count for the version (0 when absent) plus one; answers the new count.
    long long incrementVersionCountForVersion(const std::string& version);

    // Keys "lastVersionUsed" and "launchCounterDictionary".
    void encodeWithCoder(base::Coder& coder) const override;
    bool initWithCoder(base::Coder& coder) override;
    static void registerArchiveClass();

private:
    std::optional<std::string> lastVersionUsed_;
    base::Value launchCounterDictionary_ = base::Value::object();
};

}  // namespace qrn
