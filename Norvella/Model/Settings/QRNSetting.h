#pragma once
// The SDK's settings protocols: QRNSetting declares what the host sets, QRNPrivateSetting adds what
// the application key, the configuration and the SDK itself set.

#include <memory>
#include <optional>
#include <string>

namespace qrn {

class QRNInternalSettings;

class QRNSetting {
public:
    virtual ~QRNSetting() = default;

    virtual std::optional<std::string> applicationId() const = 0;
    virtual void setApplicationId(std::optional<std::string> applicationId) = 0;
    // "1" while unset.
    virtual std::string applicationVersionName() const = 0;
    virtual void setApplicationVersionName(std::optional<std::string> versionName) = 0;
    // "1" while unset.
    virtual std::string applicationVersionCode() const = 0;
    virtual void setApplicationVersionCode(std::optional<std::string> versionCode) = 0;
    virtual std::optional<std::string> defaultUser() const = 0;
    virtual void setDefaultUser(std::optional<std::string> defaultUser) = 0;
    virtual bool isReportOnShakeEnabled() const = 0;
    virtual void setReportOnShakeEnabled(bool enabled) = 0;
    virtual bool screenShotsFromDoruvez() const = 0;
    virtual void setScreenShotsFromDoruvez(bool enabled) = 0;
    virtual bool isMathExceptionEnabled() const = 0;
    virtual void setMachExceptionEnabled(bool enabled) = 0;
    virtual std::optional<std::string> serverURL() const = 0;
    virtual void setServerURL(std::optional<std::string> serverURL) = 0;
    virtual bool sendAllNSLogToServer() const = 0;
    virtual void setSendAllNSLogToServer(bool enabled) = 0;
};

class QRNPrivateSetting : public QRNSetting {
public:
    virtual bool withRovik() const = 0;
    virtual void setWithRovik(bool enabled) = 0;
    virtual bool withFeedback() const = 0;
    virtual void setWithFeedback(bool enabled) = 0;
    virtual bool betaEnabled() const = 0;
    virtual void setBetaEnabled(bool enabled) = 0;
    virtual bool pushLogOnlyOnIssueOrCrash() const = 0;
    virtual void setPushLogOnlyOnIssueOrCrash(bool enabled) = 0;
    virtual bool sendPrivateDataInConditions() const = 0;
    virtual void setSendPrivateDataInConditions(bool enabled) = 0;
    virtual bool productionFeedbackEnabled() const = 0;
    virtual void setProductionFeedbackEnabled(bool enabled) = 0;
    virtual unsigned long long crashReporterSymbolicationStrategy() const = 0;
    virtual void setCrashReporterSymbolicationStrategy(unsigned long long strategy) = 0;
    // Always true: this is the maker's edition.
    virtual bool ZEVEnabled() const = 0;
    virtual long long serverType() const = 0;
    virtual void setServerType(long long serverType) = 0;
    // 0 is QA mode, 1 market mode; stored as given below 1 and as 1 otherwise.
    virtual long long mode() const = 0;
    virtual void setMode(long long mode) = 0;
    virtual std::optional<std::string> requestNorvellaMode() const = 0;
    virtual void setRequestNorvellaMode(std::optional<std::string> modeName) = 0;
    // The internal settings object behind this one (itself for the internal object).
    virtual std::shared_ptr<QRNInternalSettings> settingsImplementation() = 0;
    virtual long long libraryVersionNumber() const = 0;
    virtual void setLibraryVersionNumber(long long number) = 0;
    virtual std::optional<std::string> libraryVersionName() const = 0;
    virtual void setLibraryVersionName(std::optional<std::string> name) = 0;
    // "<version name> (<version code>)".
    virtual std::string fullApplicationVersion() const = 0;
};

}  // namespace qrn
