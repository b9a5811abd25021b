/*
 * A read or write asks target() for the object and calls the accessor of the same name on it.
 * Nothing is cached in between, so a facade shows the current values of that object. Holders can
 * be stacked: QLYSettings gets its object from another holder. Rules such as the cap on the mode
 * or the plist locks are applied in the internal object and so hold for calls made through a
 * facade too.
 */
#pragma once
// Base of the settings holders and facades: every setting passes straight through to the internal
// settings object behind it (what the platform's message forwarding did for them).

#include "Norvella/Model/Settings/QRNInternalSettings.h"

namespace qrn {

// A subclass has to supply settingsImplementation(), and its result must not be null, because the
// accessors use it unchecked.
class QRNForwardingSettings : public base::Object, public QRNPrivateSetting {
public:
    // The internal object; made on first use.
    std::shared_ptr<QRNInternalSettings> settingsImplementation() override = 0;
    std::string description() const override;

    std::optional<std::string> applicationId() const override { return target()->applicationId(); }
    // Texts are taken by value and moved on, so the forwarding step adds no further copy.
    void setApplicationId(std::optional<std::string> v) override { target()->setApplicationId(std::move(v)); }
    // Reads back a plain text although the setter accepts none; the internal object decides what
    // stands in for a missing name.
    std::string applicationVersionName() const override { return target()->applicationVersionName(); }
    void setApplicationVersionName(std::optional<std::string> v) override {
        target()->setApplicationVersionName(std::move(v));
    }
    std::string applicationVersionCode() const override { return target()->applicationVersionCode(); }
    void setApplicationVersionCode(std::optional<std::string> v) override {
        target()->setApplicationVersionCode(std::move(v));
    }
    std::optional<std::string> defaultUser() const override { return target()->defaultUser(); }
    void setDefaultUser(std::optional<std::string> v) override { target()->setDefaultUser(std::move(v)); }
    bool isReportOnShakeEnabled() const override { return target()->isReportOnShakeEnabled(); }
    void setReportOnShakeEnabled(bool v) override { target()->setReportOnShakeEnabled(v); }
    bool screenShotsFromDoruvez() const override { return target()->screenShotsFromDoruvez(); }
    void setScreenShotsFromDoruvez(bool v) override { target()->setScreenShotsFromDoruvez(v); }
    // The getter is spelled with "Math" and the setter with "Mach"; an override in a subclass has
    // to use exactly these spellings.
    bool isMathExceptionEnabled() const override { return target()->isMathExceptionEnabled(); }
    void setMachExceptionEnabled(bool v) override { target()->setMachExceptionEnabled(v); }
    std::optional<std::string> serverURL() const override { return target()->serverURL(); }
    void setServerURL(std::optional<std::string> v) override { target()->setServerURL(std::move(v)); }
    bool sendAllNSLogToServer() const override { return target()->sendAllNSLogToServer(); }
    void setSendAllNSLogToServer(bool v) override { target()->setSendAllNSLogToServer(v); }

    // A subclass can fix a setting by overriding both halves, as QLYSettings does here; such calls
    // then no longer reach the internal object.
    bool withRovik() const override { return target()->withRovik(); }
    void setWithRovik(bool v) override { target()->setWithRovik(v); }
    bool withFeedback() const override { return target()->withFeedback(); }
    void setWithFeedback(bool v) override { target()->setWithFeedback(v); }
    bool betaEnabled() const override { return target()->betaEnabled(); }
    void setBetaEnabled(bool v) override { target()->setBetaEnabled(v); }
    bool pushLogOnlyOnIssueOrCrash() const override { return target()->pushLogOnlyOnIssueOrCrash(); }
    void setPushLogOnlyOnIssueOrCrash(bool v) override { target()->setPushLogOnlyOnIssueOrCrash(v); }
    bool sendPrivateDataInConditions() const override { return target()->sendPrivateDataInConditions(); }
    void setSendPrivateDataInConditions(bool v) override { target()->setSendPrivateDataInConditions(v); }
    bool productionFeedbackEnabled() const override { return target()->productionFeedbackEnabled(); }
    void setProductionFeedbackEnabled(bool v) override { target()->setProductionFeedbackEnabled(v); }
    unsigned long long crashReporterSymbolicationStrategy() const override {
        return target()->crashReporterSymbolicationStrategy();
    }
    void setCrashReporterSymbolicationStrategy(unsigned long long v) override {
        target()->setCrashReporterSymbolicationStrategy(v);
    }
    // Has no setter to forward, unlike the settings around it.
    bool ZEVEnabled() const override { return target()->ZEVEnabled(); }
    long long serverType() const override { return target()->serverType(); }
    void setServerType(long long v) override { target()->setServerType(v); }
    long long mode() const override { return target()->mode(); }
    // The stored mode can differ from v: the internal body caps it at 1, so 3 is stored as 1 and
    // -2 stays -2.
    void setMode(long long v) override { target()->setMode(v); }
    std::optional<std::string> requestNorvellaMode() const override { return target()->requestNorvellaMode(); }
    void setRequestNorvellaMode(std::optional<std::string> v) override {
        target()->setRequestNorvellaMode(std::move(v));
    }
    long long libraryVersionNumber() const override { return target()->libraryVersionNumber(); }
    void setLibraryVersionNumber(long long v) override { target()->setLibraryVersionNumber(v); }
    std::optional<std::string> libraryVersionName() const override { return target()->libraryVersionName(); }
    void setLibraryVersionName(std::optional<std::string> v) override { target()->setLibraryVersionName(std::move(v)); }
    // Composed by the internal object from version name and code: "2.1" and "45" give "2.1 (45)".
    std::string fullApplicationVersion() const override { return target()->fullApplicationVersion(); }

protected:
    // Reading a setting may create the objects behind it, as the first read of a holder does.
    std::shared_ptr<QRNInternalSettings> target() const {
        // The cast is needed because settingsImplementation() is not const, as it may create its
        // object. A facade must therefore not itself be declared const.
        return const_cast<QRNForwardingSettings*>(this)->settingsImplementation();
    }
};

}  // namespace qrn
