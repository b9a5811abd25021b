#pragma once
// The configuration a host hands to the older edition's start call (keyed-archivable; every
// session archives it into its folder), its build-wide switches, the server address table and the
// record that earlier SDK versions archived in its place.

#include "Platform/Foundation/KeyedArchiver.h"
#include "Platform/Foundation/Object.h"

#include <map>
#include <optional>
#include <string>

namespace qly {

class QLYApplicationInfo;

class QLYSettings : public base::Object, public base::Archivable {
public:
    // The edition's own version, as requests and the description name it.
    static constexpr int QuilloryVersion = 1900;
    static constexpr const char* LibraryVersionName = "Quillory iOS Library 1.9.00";
    // How much of the user's storage packets waiting for the server may take.
    static constexpr long long DefaultPacketStorageBudget = 20LL * 1024 * 1024;

    QLYSettings() = default;
    // initWithApplicationInfo: — the mode text through the start-mode table (which raises
    // "Quillory: wrong start mode" for a text outside it).
    explicit QLYSettings(const QLYApplicationInfo& info);

    const std::optional<std::string>& applicationId() const { return applicationId_; }
    void setApplicationId(std::optional<std::string> value) { applicationId_ = std::move(value); }
    const std::optional<std::string>& applicationVersionName() const { return applicationVersionName_; }
    void setApplicationVersionName(std::optional<std::string> value) { applicationVersionName_ = std::move(value); }
    const std::optional<std::string>& applicationVersionCode() const { return applicationVersionCode_; }
    void setApplicationVersionCode(std::optional<std::string> value) { applicationVersionCode_ = std::move(value); }
    // 0 QA, 1 silent or market.
    long long quilloryMode() const { return quilloryMode_; }
    void setQuilloryMode(long long mode) { quilloryMode_ = mode; }
    const std::optional<std::string>& defaultUser() const { return defaultUser_; }
    void setDefaultUser(std::optional<std::string> value) { defaultUser_ = std::move(value); }
    bool isReportOnShakeEnabled() const { return reportOnShake_; }
    void setReportOnShakeEnabled(bool on) { reportOnShake_ = on; }
    bool isReportOnDoubleSlideEnabled() const { return reportOnDoubleSlide_; }
    void setReportOnDoubleSlideEnabled(bool on) { reportOnDoubleSlide_ = on; }
    bool withRovik() const { return withRovik_; }
    void setWithRovik(bool on) { withRovik_ = on; }
    bool screenShotsFromDoruvez() const { return screenShotsFromDoruvez_; }
    void setScreenShotsFromDoruvez(bool on) { screenShotsFromDoruvez_ = on; }
    // The getter's name differs from the setter's in one letter, as hosts know them.
    bool isMathExceptionEnabled() const { return machException_; }
    void setMachExceptionEnabled(bool on) { machException_ = on; }
    // Bytes of waiting packets a session folder keeps through an outage; past them the oldest go.
    long long packetStorageBudget() const { return packetStorageBudget_; }
    void setPacketStorageBudget(long long bytes) {
        packetStorageBudget_ = bytes > 0 ? bytes : DefaultPacketStorageBudget;
    }

    // Fixed switches of this edition.
    static std::string requestQuilloryMode() { return "QA_MODE"; }
    static int crashReporterSymbolicationStrategy() { return 3; }
    static bool pushLogOnlyOnIssueOrCrash() { return false; }
    static bool sendPrivateDataInConditions() { return true; }

    // "name (code)".
    std::string fullApplicationVersion() const;
    // The one line the start message prints; the application key shows only its last 4 characters.
    std::string description() const override;

    void encodeWithCoder(base::Coder& coder) const override;
    bool initWithCoder(base::Coder& coder) override;

private:
    std::optional<std::string> applicationId_;
    std::optional<std::string> applicationVersionName_;
    std::optional<std::string> applicationVersionCode_;
    long long quilloryMode_ = 0;
    std::optional<std::string> defaultUser_;
    bool reportOnShake_ = false;
    bool reportOnDoubleSlide_ = false;
    bool withRovik_ = false;
    bool screenShotsFromDoruvez_ = false;
    bool machException_ = false;
    long long packetStorageBudget_ = DefaultPacketStorageBudget;
};

// The settings record of earlier SDK versions; only read back.
class QLYApplicationInfo : public base::Object, public base::Archivable {
public:
    std::optional<std::string> applicationId;
    std::optional<std::string> applicationVersionName;
    std::optional<std::string> applicationVersionCode;
    // One of the start-mode constants.
    std::optional<std::string> quilloryMode;
    bool withRovik = false;
    bool shakeGestureEnabled = false;
    bool doubleSlideGestureEnabled = false;

    void encodeWithCoder(base::Coder& coder) const override;
    bool initWithCoder(base::Coder& coder) override;
};

// The server base address every request goes to (no trailing "/"), one value for the process.
class QLYHost {
public:
    // The two server addresses of this build.
    static constexpr const char* TestServerURL = "https://test.quillory.example";
    static constexpr const char* ProductionServerURL = "https://api.quillory.example";

    static std::string hostUrl();
    static void setHostUrl(std::string url);
    // The QA service's web console, named in the account toasts.
    static constexpr const char* DefaultWebConsoleURL = "https://web.quillory.example";
    static std::string webConsoleUrl();
    static void setWebConsoleUrl(std::string url);
    // The environments by key: 0 test, 1 and 2 production, 3 empty.
    static const std::map<int, std::string>& environments();
};

// Makes the settings classes known to the keyed archiver (once).
void QLYRegisterSettingsArchiveClasses();

}  // namespace qly
