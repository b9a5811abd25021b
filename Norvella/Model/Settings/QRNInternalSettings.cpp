/*
 * Stores the settings and sends each public setter through a process-wide method table, so that a
 * setter's behaviour can be swapped at run time. registerClass() fills the table once with the
 * bodies that write the fields. mapPropertiesToPlistValues() applies a value from the plist
 * through its setter, then swaps that setter for one that only logs, and notes the value in the
 * lock table. Both tables are shared by all instances, so a lock holds for each of them. Default
 * construction lifts the locks again, while unarchiving writes the fields directly and leaves the
 * locks alone.
 */
#include "Norvella/Model/Settings/QRNInternalSettings.h"

#include "Norvella/Model/Settings/QRNSettingsRedaction.h"
#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/Utility/QRNMethodTable.h"
#include "Norvella/Utility/QRNUtilities.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Log.h"

#include <cctype>
#include <map>
#include <mutex>

namespace qrn {

namespace {

using Settings = QRNInternalSettings;

// Guards lockTable(). It is not recursive, so code holding it must not call
// propertiesMappedFromPlist().
std::mutex lockTableMutex;

// Maps a property name to the value as the plist gave it, before any capping: a mode of 5 is
// listed as 5 although the field holds 1.
base::Value& lockTable() {
    static base::Value& table =
        *new base::Value(base::Value::object());  // never destroyed: threads read it while the process quits
    return table;
}

std::mutex facadeMutex;

// Holds an empty function until setFacadeSettingsProvider() is called, and facadeSettings() then
// returns null.
Settings::FacadeSettingsProvider& facadeProvider() {
    static auto& provider =
        *new Settings::FacadeSettingsProvider;  // never destroyed: threads read it while the process quits
    return provider;
}

// Pairs a selector with the public setter, not with the body, so a call by name still goes through
// the method table and meets a lock there.
QRNSetterTable<Settings>& setterTable() {
    static auto& table = *new QRNSetterTable<Settings>;  // never destroyed: threads read it while the process quits
    return table;
}

// Installs the lock of one setter: a closure of the setter's own signature that only logs.
std::map<std::string, std::function<void(const std::string& property)>>& lockInstallers() {
    // Filled only inside the call_once of registerClass(), which is why later lookups take no
    // mutex.
    static auto& installers =
        *new std::map<std::string, std::function<void(const std::string&)>>;  // never destroyed: threads read it while
                                                                              // the process quits
    return installers;
}

// Enters one setter under the same selector in three places: the body in the method table, the
// public member in the setter table, and a closure that can lock it in the installer map. The
// selector must equal both the one the public setter passes to callSetter() and the one
// setterNameForProperty() builds. T must be the type callSetter() deduces, since the method's
// signature is made from it.
template <typename T>
void defineSetter(const std::string& selector, void (Settings::*publicSetter)(T),
                  std::function<void(Settings&, T)> body) {
    auto& table = QRNMethodTable::shared();
    table.addMethod(Settings::ClassName, selector, QRNMakeMethod(std::move(body)));
    setterTable().add(selector, publicSetter);
    // The closure keeps T, so mapPropertiesToPlistValues() can later install a lock of the right
    // signature knowing only the property's name.
    lockInstallers()[selector] = [selector](const std::string& property) {
        QRNUtilities::replaceMethodWithSelector<void(Settings&, T)>(
            selector,
            [property](Settings&, T) {
                // The new value is dropped without an error; this log line is the only trace of
                // the attempt.
                base::logDebug(
                    base::format(QRNLocalizedString(
                                     "Cannot change the %@ setting. It's value has been applied from info.plist file"),
                                 property));
            },
            Settings::ClassName);
    };
}

// Caps at 1 and lets lower values through, negatives included: 5 gives 1, 0 stays 0 and -2 stays
// -2.
long long clampedMode(long long mode) { return mode < 1 ? mode : 1; }

// Passes an absent text as a null argument, so it is not turned into an empty one.
base::FormatArg text(const std::optional<std::string>& value) {
    return value ? base::FormatArg(*value) : base::FormatArg(nullptr);
}

// A value of the lock table as a log line shows it: flags as 1 or 0, secrets masked.
std::string loggedValue(const std::string& property, const base::Value& value) {
    if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
    if (value.is_string()) {
        const std::string& raw = value.get_ref<const std::string&>();
        // The dereference relies on the redaction returning a text whenever it is given one; the
        // same holds for the server URL below.
        if (property == "applicationId") return *QRNRedactedApplicationKey(raw);
        if (property == "serverURL") return *QRNRedactedServerURL(raw);
        return raw;
    }
    if (value.is_null()) return "(null)";
    return base::toJSONString(value);
}

}  // namespace

// Can be called repeatedly: the load-time initializer and both constructors do so, and the first
// call does the work. It has to run before a public setter is used, because the setters find their
// bodies in the method table.
void QRNInternalSettings::registerClass() {
    static std::once_flag once;
    std::call_once(once, [] {
        QRNMethodTable::shared().registerClass(ClassName, std::nullopt);
        using Text = std::optional<std::string>;
        defineSetter<Text>("setApplicationId:", &Settings::setApplicationId,
                           [](Settings& s, Text v) { s.applicationId_ = std::move(v); });
        defineSetter<Text>("setApplicationVersionName:", &Settings::setApplicationVersionName,
                           [](Settings& s, Text v) { s.applicationVersionName_ = std::move(v); });
        defineSetter<Text>("setApplicationVersionCode:", &Settings::setApplicationVersionCode,
                           [](Settings& s, Text v) { s.applicationVersionCode_ = std::move(v); });
        defineSetter<Text>("setDefaultUser:", &Settings::setDefaultUser,
                           [](Settings& s, Text v) { s.defaultUser_ = std::move(v); });
        defineSetter<bool>("setReportOnShakeEnabled:", &Settings::setReportOnShakeEnabled,
                           [](Settings& s, bool v) { s.reportOnShakeEnabled_ = v; });
        defineSetter<bool>("setScreenShotsFromDoruvez:", &Settings::setScreenShotsFromDoruvez,
                           [](Settings& s, bool v) { s.screenShotsFromDoruvez_ = v; });
        defineSetter<bool>("setMachExceptionEnabled:", &Settings::setMachExceptionEnabled,
                           [](Settings& s, bool v) { s.machExceptionEnabled_ = v; });
        defineSetter<Text>("setServerURL:", &Settings::setServerURL,
                           [](Settings& s, Text v) { s.serverURL_ = std::move(v); });
        defineSetter<bool>("setSendAllNSLogToServer:", &Settings::setSendAllNSLogToServer,
                           [](Settings& s, bool v) { s.sendAllNSLogToServer_ = v; });
        defineSetter<bool>("setWithRovik:", &Settings::setWithRovik, [](Settings& s, bool v) { s.withRovik_ = v; });
        defineSetter<bool>("setWithFeedback:", &Settings::setWithFeedback,
                           [](Settings& s, bool v) { s.withFeedback_ = v; });
        defineSetter<bool>("setBetaEnabled:", &Settings::setBetaEnabled,
                           [](Settings& s, bool v) { s.betaEnabled_ = v; });
        defineSetter<bool>("setPushLogOnlyOnIssueOrCrash:", &Settings::setPushLogOnlyOnIssueOrCrash,
                           [](Settings& s, bool v) { s.pushLogOnlyOnIssueOrCrash_ = v; });
        defineSetter<bool>("setSendPrivateDataInConditions:", &Settings::setSendPrivateDataInConditions,
                           [](Settings& s, bool v) { s.sendPrivateDataInConditions_ = v; });
        defineSetter<bool>("setProductionFeedbackEnabled:", &Settings::setProductionFeedbackEnabled,
                           [](Settings& s, bool v) { s.productionFeedbackEnabled_ = v; });
        defineSetter<unsigned long long>(
            "setCrashReporterSymbolicationStrategy:", &Settings::setCrashReporterSymbolicationStrategy,
            [](Settings& s, unsigned long long v) { s.crashReporterSymbolicationStrategy_ = v; });
        defineSetter<long long>("setServerType:", &Settings::setServerType,
                                [](Settings& s, long long v) { s.serverType_ = v; });
        // The only body that alters its input: the mode is capped before it is stored.
        defineSetter<long long>("setMode:", &Settings::setMode,
                                [](Settings& s, long long v) { s.mode_ = clampedMode(v); });
        defineSetter<Text>("setRequestNorvellaMode:", &Settings::setRequestNorvellaMode,
                           [](Settings& s, Text v) { s.requestNorvellaMode_ = std::move(v); });
        defineSetter<long long>("setLibraryVersionNumber:", &Settings::setLibraryVersionNumber,
                                [](Settings& s, long long v) { s.libraryVersionNumber_ = v; });
        defineSetter<Text>("setLibraryVersionName:", &Settings::setLibraryVersionName,
                           [](Settings& s, Text v) { s.libraryVersionName_ = std::move(v); });

        base::ArchiverRegistry::shared().registerClass(
            ClassName, typeid(QRNInternalSettings),
            [](const base::Object& object, base::Coder& coder) {
                dynamic_cast<const QRNInternalSettings&>(object).encodeWithCoder(coder);
            },
            [](base::Coder& coder) -> base::ObjectPtr {
                // The plain constructor is used because the default one would lift the locks of
                // the settings already in use.
                auto settings = std::make_shared<QRNInternalSettings>(PlainTag{});
                if (!settings->initWithCoder(coder)) return nullptr;
                return settings;
            });
    });
}

namespace {
// Reading a settings archive must find the class even before any settings object was made.
[[maybe_unused]] const bool classRegistered = (QRNInternalSettings::registerClass(), true);
}  // namespace

// Leaves the fields at their initial values and calls no setter; initWithCoder() is expected to
// fill them.
QRNInternalSettings::QRNInternalSettings(PlainTag) { registerClass(); }

QRNInternalSettings::QRNInternalSettings() {
    registerClass();
    defaultFlagsConfiguration();
    // From here on the setters write their fields again and the lock table is empty, so plist
    // values have to be mapped anew after each default construction.
    revertSettersForMappedProperties();
}

// The body is looked up at the time of the call, so the one installed at that moment runs: either
// the one that writes the field or the lock that only logs.
template <typename T>
void QRNInternalSettings::callSetter(const char* selector, T value) {
    QRNMethodTable::shared().invoke<void(Settings&, T)>(ClassName, selector, *this, std::move(value));
}

// Like the setters below, this names a selector and touches no field. Writing applicationId_ here
// directly would bypass a plist lock.
void QRNInternalSettings::setApplicationId(std::optional<std::string> v) {
    callSetter("setApplicationId:", std::move(v));
}
void QRNInternalSettings::setApplicationVersionName(std::optional<std::string> v) {
    callSetter("setApplicationVersionName:", std::move(v));
}
void QRNInternalSettings::setApplicationVersionCode(std::optional<std::string> v) {
    callSetter("setApplicationVersionCode:", std::move(v));
}
void QRNInternalSettings::setDefaultUser(std::optional<std::string> v) { callSetter("setDefaultUser:", std::move(v)); }
void QRNInternalSettings::setReportOnShakeEnabled(bool v) { callSetter("setReportOnShakeEnabled:", v); }
void QRNInternalSettings::setScreenShotsFromDoruvez(bool v) { callSetter("setScreenShotsFromDoruvez:", v); }
void QRNInternalSettings::setMachExceptionEnabled(bool v) { callSetter("setMachExceptionEnabled:", v); }
void QRNInternalSettings::setServerURL(std::optional<std::string> v) { callSetter("setServerURL:", std::move(v)); }
void QRNInternalSettings::setSendAllNSLogToServer(bool v) { callSetter("setSendAllNSLogToServer:", v); }
void QRNInternalSettings::setWithRovik(bool v) { callSetter("setWithRovik:", v); }
void QRNInternalSettings::setWithFeedback(bool v) { callSetter("setWithFeedback:", v); }
void QRNInternalSettings::setBetaEnabled(bool v) { callSetter("setBetaEnabled:", v); }
void QRNInternalSettings::setPushLogOnlyOnIssueOrCrash(bool v) { callSetter("setPushLogOnlyOnIssueOrCrash:", v); }
void QRNInternalSettings::setSendPrivateDataInConditions(bool v) { callSetter("setSendPrivateDataInConditions:", v); }
void QRNInternalSettings::setProductionFeedbackEnabled(bool v) { callSetter("setProductionFeedbackEnabled:", v); }
void QRNInternalSettings::setCrashReporterSymbolicationStrategy(unsigned long long v) {
    callSetter("setCrashReporterSymbolicationStrategy:", v);
}
void QRNInternalSettings::setServerType(long long v) { callSetter("setServerType:", v); }
void QRNInternalSettings::setMode(long long v) { callSetter("setMode:", v); }
void QRNInternalSettings::setRequestNorvellaMode(std::optional<std::string> v) {
    callSetter("setRequestNorvellaMode:", std::move(v));
}
void QRNInternalSettings::setLibraryVersionNumber(long long v) { callSetter("setLibraryVersionNumber:", v); }
void QRNInternalSettings::setLibraryVersionName(std::optional<std::string> v) {
    callSetter("setLibraryVersionName:", std::move(v));
}

// Goes through the getters because the stored fields can be absent, while the getters yield plain
// texts.
std::string QRNInternalSettings::fullApplicationVersion() const {
    return base::format("%@ (%@)", applicationVersionName(), applicationVersionCode());
}

// Uses the public setters, so a flag whose setter is locked is not changed by its default.
void QRNInternalSettings::defaultFlagsConfiguration() {
    setReportOnShakeEnabled(true);
    setScreenShotsFromDoruvez(false);
    setMachExceptionEnabled(false);
    setWithRovik(false);
    setWithFeedback(true);
    setMode(0);
}

// Raises just the first character: "serverURL" becomes "setServerURL:", and an empty name becomes
// "set:".
std::string QRNInternalSettings::setterNameForProperty(const std::string& property) {
    std::string name = property;
    // toupper is defined only for unsigned char values and EOF, hence the inner cast for bytes
    // above 127.
    if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return "set" + name + ":";
}

void QRNInternalSettings::mapPropertiesToPlistValues(const QRNPlistPropertyMap& map) {
    auto bundle = base::Bundle::mainBundle();
    for (const auto& [property, key] : map) {
        const base::Value* value = bundle ? bundle->objectForInfoDictionaryKey(key) : nullptr;
        // Without a main bundle or without the key, the property keeps its value and its setter
        // stays open.
        if (!value) continue;
        const std::string setter = setterNameForProperty(property);
        // Has to come before the lock is installed, which would reduce this write to a log line.
        qrn_setValue(*this, *value, setter);
        // A property without a registered setter gets no lock, but it is still noted in the table
        // below.
        if (auto installer = lockInstallers().find(setter); installer != lockInstallers().end()) {
            installer->second(property);
        }
        // Taken after the setter and the installer have run, so neither executes with the mutex
        // held.
        std::lock_guard lock(lockTableMutex);
        lockTable()[property] = *value;
    }
    // Hands over a copy of the whole table, so the line also names properties mapped by earlier
    // calls.
    logInfoAboutSettingsAppliedFromPlist(propertiesMappedFromPlist());
}

// Writes one line for the whole table; a mode of 1 and a false reportOnShakeEnabled end it with
// "<mode=1, reportOnShakeEnabled=0>".
void QRNInternalSettings::logInfoAboutSettingsAppliedFromPlist(const base::Value& properties) const {
    if (!properties.is_object() || properties.empty()) return;
    std::string line = QRNLocalizedString("Settings applied from info.plist file: <");
    for (const auto& [property, value] : properties.items()) {
        line += base::format("%@=%@, ", property, loggedValue(property, value));
    }
    // Cuts the last ", ". There is one to cut, because an empty table has already returned above.
    line.resize(line.size() - 2);
    line += ">";
    base::logDebug(line);
}

void QRNInternalSettings::revertSettersForMappedProperties() {
    // Works on a copy, since the loop erases from the table itself and takes the mutex only for
    // that step.
    base::Value mapped = propertiesMappedFromPlist();
    for (const auto& [property, value] : mapped.items()) {
        QRNUtilities::revertOriginalImplementationOfMethod(setterNameForProperty(property), ClassName);
        std::lock_guard lock(lockTableMutex);
        lockTable().erase(property);
    }
}

base::Value QRNInternalSettings::propertiesMappedFromPlist() {
    std::lock_guard lock(lockTableMutex);
    // The copy is made before the guard releases the mutex, so the caller can read it without
    // locking.
    return lockTable();
}

void QRNInternalSettings::setFacadeSettingsProvider(FacadeSettingsProvider provider) {
    std::lock_guard lock(facadeMutex);
    facadeProvider() = std::move(provider);
}

std::shared_ptr<base::Object> QRNInternalSettings::facadeSettings() {
    FacadeSettingsProvider provider;
    {
        std::lock_guard lock(facadeMutex);
        // Copied out so that the provider runs unlocked; one that called
        // setFacadeSettingsProvider() would otherwise deadlock.
        provider = facadeProvider();
    }
    return provider ? provider() : nullptr;
}

// Opens with the class name of the facade, or "(null)" without one, and masks the application id
// and the server URL. It lists a selection: withRovik and mode, for instance, are not printed.
std::string QRNInternalSettings::description() const {
    std::shared_ptr<base::Object> facade = facadeSettings();
    const std::string facadeClass = facade ? facade->className() : "(null)";
    const auto applicationId = QRNRedactedApplicationKey(applicationId_);
    const auto serverURL = QRNRedactedServerURL(serverURL_);
    return base::format(
        "<%@: applicationId=%@, applicationVersionName=%@, applicationVersionCode=%@, defaultUser=%@, "
        "reportOnShakeEnabled=%d, screenShotsFromDoruvez=%d, machExceptionEnabled=%d, norvellaServerURL=%@, "
        "norvellaMode=%@, norvellaVersion=%ld>",
        facadeClass, text(applicationId), applicationVersionName(), applicationVersionCode(), text(defaultUser_),
        reportOnShakeEnabled_ ? 1 : 0, screenShotsFromDoruvez_ ? 1 : 0, machExceptionEnabled_ ? 1 : 0, text(serverURL),
        text(requestNorvellaMode_), static_cast<long>(libraryVersionNumber_));
}

// An absent text writes no key, which keeps it apart from an empty one. Only some settings are
// archived; serverType and betaEnabled, for example, are not. The keys must match those in
// initWithCoder(), and some differ from the property, such as "appId" for applicationId.
void QRNInternalSettings::encodeWithCoder(base::Coder& coder) const {
    if (applicationId_) coder.encodeString(*applicationId_, "appId");
    if (applicationVersionName_) coder.encodeString(*applicationVersionName_, "appVersionName");
    if (applicationVersionCode_) coder.encodeString(*applicationVersionCode_, "appVersionCode");
    if (defaultUser_) coder.encodeString(*defaultUser_, "defaultUser");
    coder.encodeBool(reportOnShakeEnabled_, "reportOnShakeEnabled");
    coder.encodeBool(withRovik_, "withRovik");
    coder.encodeBool(screenShotsFromDoruvez_, "screenShotsFromDoruvez");
    coder.encodeBool(machExceptionEnabled_, "machExceptionEnabled");
    if (serverURL_) coder.encodeString(*serverURL_, "serverURL");
    coder.encodeBool(pushLogOnlyOnIssueOrCrash_, "pushLogOnlyOnIssueOrCrash");
    coder.encodeInteger(mode_, "mode");
}

bool QRNInternalSettings::initWithCoder(base::Coder& coder) {
    // Straight into the stored values: no setters, so neither the locks nor the lock table change.
    applicationId_ = coder.decodeStringForKey("appId");
    applicationVersionName_ = coder.decodeStringForKey("appVersionName");
    applicationVersionCode_ = coder.decodeStringForKey("appVersionCode");
    defaultUser_ = coder.decodeStringForKey("defaultUser");
    reportOnShakeEnabled_ = coder.decodeBoolForKey("reportOnShakeEnabled");
    withRovik_ = coder.decodeBoolForKey("withRovik");
    screenShotsFromDoruvez_ = coder.decodeBoolForKey("screenShotsFromDoruvez");
    machExceptionEnabled_ = coder.decodeBoolForKey("machExceptionEnabled");
    serverURL_ = coder.decodeStringForKey("serverURL");
    pushLogOnlyOnIssueOrCrash_ = coder.decodeBoolForKey("pushLogOnlyOnIssueOrCrash");
    // Capped here too, because this path skips the body of setMode: and an archived 4 must also
    // end up as 1.
    mode_ = clampedMode(coder.decodeIntegerForKey("mode"));
    return true;
}

// Answers from the setter table, which locking does not touch, so a locked setter reports the same
// encoding.
std::optional<std::string> QRNInternalSettings::argumentTypeEncoding(const std::string& selector) const {
    return setterTable().encoding(selector);
}

// Ends in the public setter, so a call by name obeys a plist lock just as a direct call does.
void QRNInternalSettings::invokeSelector(const std::string& selector, const QRNArgument& argument) {
    setterTable().invoke(*this, selector, argument);
}

}  // namespace qrn
