/*
 * Holds the settings built from the application info, their keyed archive and their description,
 * and the server addresses. QLYSettings takes its start values from QLYApplicationInfo, and both
 * archive their optional texts through the same helper. The host and web console addresses live
 * outside the settings object, in function-local statics guarded by one mutex, so they are shared
 * by the whole process and are not part of an archive.
 */
#include "Quillory/Shared/Model/QLYSettings.h"

#include "Platform/Foundation/Format.h"
#include "Quillory/Shared/Utility/QLYUtilities.h"

#include <mutex>

namespace qly {

namespace {

// An absent text writes no key at all, so absence and an empty string stay distinct in the
// archive.
void encodeSettingsText(base::Coder& coder, const std::optional<std::string>& text, const char* key) {
    if (text) coder.encodeString(*text, key);
}

// "****" and the key's last 4 characters; "****" alone for a short key.
std::optional<std::string> maskedApplicationKey(const std::optional<std::string>& key) {
    if (!key) return std::nullopt;
    // A key "abcdef1234" becomes "****1234"; one of 4 characters or fewer is hidden whole, since
    // its last 4 would reveal all of it.
    return key->size() <= 4 ? std::string("****") : "****" + key->substr(key->size() - 4);
}

// One lock covers both hostValue() and webConsoleValue(). They return references, so a caller must
// take the lock first and hold it until it has finished reading or writing.
std::mutex& hostMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& hostValue() {
    // Starts from entry 2 of the table, the production server; at() throws if that entry is
    // removed.
    static std::string url = QLYHost::environments().at(2);
    return url;
}

}  // namespace

// The mode arrives as text and is kept as a number. Fields not set here, such as the default user,
// keep their defaults.
QLYSettings::QLYSettings(const QLYApplicationInfo& info)
    : applicationId_(info.applicationId),
      applicationVersionName_(info.applicationVersionName),
      applicationVersionCode_(info.applicationVersionCode),
      quilloryMode_(QLYUtilities::stringQuilloryModeToNumber(info.quilloryMode)),
      reportOnShake_(info.shakeGestureEnabled),
      reportOnDoubleSlide_(info.doubleSlideGestureEnabled),
      withRovik_(info.withRovik) {}

// Version "2.1" with code "34" gives "2.1 (34)".
std::string QLYSettings::fullApplicationVersion() const {
    return base::format("%@ (%@)", applicationVersionName_, applicationVersionCode_);
}

std::string QLYSettings::description() const {
    std::string text = base::format("<%@: ", className());
    text += base::format("applicationId=%@, ", maskedApplicationKey(applicationId_));
    text += base::format("applicationVersionName=%@, ", applicationVersionName_);
    text += base::format("applicationVersionCode=%@, ", applicationVersionCode_);
    text += base::format("defaultUser=%@, ", defaultUser_);
    text += base::format("reportOnShakeEnabled=%d, ", reportOnShake_ ? 1 : 0);
    text += base::format("reportOnDoubleSlideEnabled=%d, ", reportOnDoubleSlide_ ? 1 : 0);
    text += base::format("withRovik=%d, ", withRovik_ ? 1 : 0);
    text += base::format("screenShotsFromDoruvez=%d, ", screenShotsFromDoruvez_ ? 1 : 0);
    text += base::format("machExceptionEnabled=%d, ", machException_ ? 1 : 0);
    // Read from the process-wide value, so two settings objects show the same host. hostUrl()
    // takes hostMutex, so description() must not be called with that lock held.
    text += base::format("quilloryHostUrl=%@", QLYHost::hostUrl());
    text += base::format("quilloryMode=%@, ", requestQuilloryMode());
    text += base::format("quilloryVersion=%i, ", QuilloryVersion);
    text += ">";
    return text;
}

void QLYSettings::encodeWithCoder(base::Coder& coder) const {
    encodeSettingsText(coder, applicationId_, "appId");
    encodeSettingsText(coder, applicationVersionName_, "appVersionName");
    encodeSettingsText(coder, applicationVersionCode_, "appVersionCode");
    // Written as an integer here, but as text under the same key by QLYApplicationInfo, so the two
    // archives are not interchangeable.
    coder.encodeInteger(quilloryMode_, "quilloryMode");
    encodeSettingsText(coder, defaultUser_, "defaultUser");
    coder.encodeBool(reportOnShake_, "reportOnShakeEnabled");
    coder.encodeBool(reportOnDoubleSlide_, "reportOnDoubleSlideEnabled");
    coder.encodeBool(withRovik_, "withRovik");
    coder.encodeBool(screenShotsFromDoruvez_, "screenShotsFromDoruvez");
    coder.encodeBool(machException_, "machExceptionEnabled");
    coder.encodeInteger(packetStorageBudget_, "packetStorageBudget");
}

// The keys must match those in encodeWithCoder; their order is free, because values are looked up
// by name. The budget goes through its setter, while the other fields are assigned directly.
bool QLYSettings::initWithCoder(base::Coder& coder) {
    applicationId_ = coder.decodeStringForKey("appId");
    applicationVersionName_ = coder.decodeStringForKey("appVersionName");
    applicationVersionCode_ = coder.decodeStringForKey("appVersionCode");
    quilloryMode_ = coder.decodeIntegerForKey("quilloryMode");
    defaultUser_ = coder.decodeStringForKey("defaultUser");
    reportOnShake_ = coder.decodeBoolForKey("reportOnShakeEnabled");
    reportOnDoubleSlide_ = coder.decodeBoolForKey("reportOnDoubleSlideEnabled");
    withRovik_ = coder.decodeBoolForKey("withRovik");
    screenShotsFromDoruvez_ = coder.decodeBoolForKey("screenShotsFromDoruvez");
    machException_ = coder.decodeBoolForKey("machExceptionEnabled");
    // Archives of earlier versions have no budget: theirs is the default.
    if (coder.containsValueForKey("packetStorageBudget"))
        setPacketStorageBudget(coder.decodeIntegerForKey("packetStorageBudget"));
    return true;
}

void QLYApplicationInfo::encodeWithCoder(base::Coder& coder) const {
    encodeSettingsText(coder, applicationId, "appId");
    encodeSettingsText(coder, applicationVersionName, "appVersionName");
    encodeSettingsText(coder, applicationVersionCode, "appVersionCode");
    encodeSettingsText(coder, quilloryMode, "quilloryMode");
    coder.encodeBool(withRovik, "withRovik");
    coder.encodeBool(shakeGestureEnabled, "reportOnShakeEnabled");
    coder.encodeBool(doubleSlideGestureEnabled, "reportOnDoubleSlideEnabled");
}

bool QLYApplicationInfo::initWithCoder(base::Coder& coder) {
    applicationId = coder.decodeStringForKey("appId");
    applicationVersionName = coder.decodeStringForKey("appVersionName");
    applicationVersionCode = coder.decodeStringForKey("appVersionCode");
    quilloryMode = coder.decodeStringForKey("quilloryMode");
    withRovik = coder.decodeBoolForKey("withRovik");
    shakeGestureEnabled = coder.decodeBoolForKey("reportOnShakeEnabled");
    doubleSlideGestureEnabled = coder.decodeBoolForKey("reportOnDoubleSlideEnabled");
    return true;
}

std::string QLYHost::hostUrl() {
    std::lock_guard lock(hostMutex());
    // The copy is made while the lock is held, so a later setHostUrl does not change what the
    // caller got.
    return hostValue();
}

void QLYHost::setHostUrl(std::string url) {
    std::lock_guard lock(hostMutex());
    hostValue() = std::move(url);
}

namespace {
std::string& webConsoleValue() {
    static std::string value = QLYHost::DefaultWebConsoleURL;
    return value;
}
}  // namespace

std::string QLYHost::webConsoleUrl() {
    std::lock_guard lock(hostMutex());
    return webConsoleValue();
}

void QLYHost::setWebConsoleUrl(std::string url) {
    std::lock_guard lock(hostMutex());
    webConsoleValue() = std::move(url);
}

const std::map<int, std::string>& QLYHost::environments() {
    // Takes no lock, and must not take hostMutex: hostValue() first reads this table while that
    // mutex is held, and a thread may not lock a std::mutex it already owns. Numbers 1 and 2 both
    // lead to the production server.
    static const std::map<int, std::string> table = {
        {0, TestServerURL}, {1, ProductionServerURL}, {2, ProductionServerURL}, {3, ""}};
    return table;
}

void QLYRegisterSettingsArchiveClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        auto& registry = base::ArchiverRegistry::shared();
        registry.registerClass<QLYSettings>("QLYSettings");
        registry.registerClass<QLYApplicationInfo>("QLYApplicationInfo");
    });
}

}  // namespace qly
