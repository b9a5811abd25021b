#pragma once
// All of the SDK's settings in one object. A value in the host's information-property list locks
// its setter for every settings object of the process: the setters run through the process-wide
// method slots (QRNMethodTable), and a locked slot only logs the lock message.

#include "Norvella/Model/Settings/QRNSetting.h"
#include "Norvella/Utility/Categories/NSObject+QRNAdditions.h"
#include "Platform/Foundation/KeyedArchiver.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qrn {

// Property name to information-property key, in the order they are applied.
using QRNPlistPropertyMap = std::vector<std::pair<std::string, std::string>>;

class QRNInternalSettings : public base::Object,
                            public QRNPrivateSetting,
                            public base::Archivable,
                            public QRNTypedSetterTarget {
public:
    static constexpr const char* ClassName = "QRNInternalSettings";

    // init: the default flags through the setters, then the locks of earlier objects released.
    QRNInternalSettings();
    // The plain object, every setting at its zero value (what reading an archive starts from).
    struct PlainTag {};
    explicit QRNInternalSettings(PlainTag);

    std::string className() const override { return ClassName; }
    std::string description() const override;

    // QRNSetting
    std::optional<std::string> applicationId() const override { return applicationId_; }
    void setApplicationId(std::optional<std::string> applicationId) override;
    std::string applicationVersionName() const override { return applicationVersionName_.value_or("1"); }
    void setApplicationVersionName(std::optional<std::string> versionName) override;
    std::string applicationVersionCode() const override { return applicationVersionCode_.value_or("1"); }
    void setApplicationVersionCode(std::optional<std::string> versionCode) override;
    std::optional<std::string> defaultUser() const override { return defaultUser_; }
    void setDefaultUser(std::optional<std::string> defaultUser) override;
    bool isReportOnShakeEnabled() const override { return reportOnShakeEnabled_; }
    void setReportOnShakeEnabled(bool enabled) override;
    bool screenShotsFromDoruvez() const override { return screenShotsFromDoruvez_; }
    void setScreenShotsFromDoruvez(bool enabled) override;
    bool isMathExceptionEnabled() const override { return machExceptionEnabled_; }
    void setMachExceptionEnabled(bool enabled) override;
    std::optional<std::string> serverURL() const override { return serverURL_; }
    void setServerURL(std::optional<std::string> serverURL) override;
    bool sendAllNSLogToServer() const override { return sendAllNSLogToServer_; }
    void setSendAllNSLogToServer(bool enabled) override;

    // QRNPrivateSetting
    bool withRovik() const override { return withRovik_; }
    void setWithRovik(bool enabled) override;
    bool withFeedback() const override { return withFeedback_; }
    void setWithFeedback(bool enabled) override;
    bool betaEnabled() const override { return betaEnabled_; }
    void setBetaEnabled(bool enabled) override;
    bool pushLogOnlyOnIssueOrCrash() const override { return pushLogOnlyOnIssueOrCrash_; }
    void setPushLogOnlyOnIssueOrCrash(bool enabled) override;
    bool sendPrivateDataInConditions() const override { return sendPrivateDataInConditions_; }
    void setSendPrivateDataInConditions(bool enabled) override;
    bool productionFeedbackEnabled() const override { return productionFeedbackEnabled_; }
    void setProductionFeedbackEnabled(bool enabled) override;
    unsigned long long crashReporterSymbolicationStrategy() const override {
        return crashReporterSymbolicationStrategy_;
    }
    void setCrashReporterSymbolicationStrategy(unsigned long long strategy) override;
    bool ZEVEnabled() const override { return true; }
    long long serverType() const override { return serverType_; }
    void setServerType(long long serverType) override;
    long long mode() const override { return mode_; }
    void setMode(long long mode) override;
    std::optional<std::string> requestNorvellaMode() const override { return requestNorvellaMode_; }
    void setRequestNorvellaMode(std::optional<std::string> modeName) override;
    std::shared_ptr<QRNInternalSettings> settingsImplementation() override { return sharedAs<QRNInternalSettings>(); }
    long long libraryVersionNumber() const override { return libraryVersionNumber_; }
    void setLibraryVersionNumber(long long number) override;
    std::optional<std::string> libraryVersionName() const override { return libraryVersionName_; }
    void setLibraryVersionName(std::optional<std::string> name) override;
    std::string fullApplicationVersion() const override;

    // The archive: the nine host values plus pushLogOnlyOnIssueOrCrash and the mode, so that an
    // earlier market-mode run read back is still one. Reading never touches the locks.
    void encodeWithCoder(base::Coder& coder) const override;
    bool initWithCoder(base::Coder& coder) override;

    void defaultFlagsConfiguration();
    // Applies every property-list value present through the property's own setter, then locks that
    // setter process-wide; logs the settings applied.
    void mapPropertiesToPlistValues(const QRNPlistPropertyMap& map);
    void logInfoAboutSettingsAppliedFromPlist(const base::Value& properties) const;
    // Frees every locked setter and empties the lock table.
    void revertSettersForMappedProperties();
    // The process-wide lock table: property name to the value applied from the property list.
    static base::Value propertiesMappedFromPlist();
    // "set" + the property name with its first letter in upper case + ":".
    static std::string setterNameForProperty(const std::string& property);

    // The object the SDK facade answers for its settings, whose class names the description.
    using FacadeSettingsProvider = std::function<std::shared_ptr<base::Object>()>;
    static void setFacadeSettingsProvider(FacadeSettingsProvider provider);
    // That object; none before a provider is set.
    static std::shared_ptr<base::Object> facadeSettings();

    // QRNTypedSetterTarget: every setter, by selector.
    std::optional<std::string> argumentTypeEncoding(const std::string& selector) const override;
    void invokeSelector(const std::string& selector, const QRNArgument& argument) override;

    // Registers the setters' method slots and the archive class (once; every constructor calls it).
    static void registerClass();

private:
    template <typename T>
    void callSetter(const char* selector, T value);

    std::optional<std::string> applicationId_;
    std::optional<std::string> applicationVersionName_;
    std::optional<std::string> applicationVersionCode_;
    std::optional<std::string> defaultUser_;
    bool reportOnShakeEnabled_ = false;
    bool screenShotsFromDoruvez_ = false;
    bool machExceptionEnabled_ = false;
    std::optional<std::string> serverURL_;
    bool sendAllNSLogToServer_ = false;
    bool withRovik_ = false;
    bool withFeedback_ = false;
    bool betaEnabled_ = false;
    bool pushLogOnlyOnIssueOrCrash_ = false;
    bool sendPrivateDataInConditions_ = false;
    bool productionFeedbackEnabled_ = false;
    unsigned long long crashReporterSymbolicationStrategy_ = 0;
    long long serverType_ = 0;
    long long mode_ = 0;
    std::optional<std::string> requestNorvellaMode_;
    long long libraryVersionNumber_ = 0;
    std::optional<std::string> libraryVersionName_;
};

}  // namespace qrn
