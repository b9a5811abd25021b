#pragma once
// The SDK core's way to its screens: QA mode binds QRNUIHandler (QRNRovikUIHandler for the
// testing service), market mode QRNHeadlessUIHandler, which shows nothing.

#include "Norvella/Model/Session/QRNWelcomeMessage.h"

#include <memory>
#include <vector>

namespace qrn {

class QRNUserDataModel;
class QRNTestCycle;
class QRNEndpointProviding;

// Optional methods.
class QRNUIHandlingDelegate {
public:
    virtual ~QRNUIHandlingDelegate() = default;
    virtual void testCycleSelected(const std::shared_ptr<QRNTestCycle>& /*testCycle*/) {}
};

class QRNUIHandling {
public:
    virtual ~QRNUIHandling() = default;
    virtual void showReportProblemScreen() = 0;
    virtual void showReportFeedbackScreen() = 0;
    virtual void showReportBugScreen() = 0;
    virtual void showLoginScreen() = 0;
    virtual void showLoginTableViewWithUsers(const std::vector<std::shared_ptr<QRNUserDataModel>>& users) = 0;
    virtual void showTestCyclesScreen(const std::vector<std::shared_ptr<QRNTestCycle>>& testCycles) = 0;
    virtual void showOfflineTestCycleScreen() = 0;
    virtual void showTutorialIfNecessary() = 0;
    virtual void setWelcomeMessage(std::shared_ptr<QRNWelcomeMessage> welcomeMessage) = 0;
    virtual void setEndpointProvider(std::shared_ptr<QRNEndpointProviding> endpointProvider) = 0;
    virtual void setDelegate(std::weak_ptr<QRNUIHandlingDelegate> delegate) = 0;
};

// What every UI handler keeps of what the UI connection hands it.
class QRNUIHandlingProperties : public QRNUIHandling {
public:
    void setWelcomeMessage(std::shared_ptr<QRNWelcomeMessage> welcomeMessage) override {
        welcomeMessage_ = std::move(welcomeMessage);
    }
    void setEndpointProvider(std::shared_ptr<QRNEndpointProviding> endpointProvider) override {
        endpointProvider_ = std::move(endpointProvider);
    }
    // Held weakly.
    void setDelegate(std::weak_ptr<QRNUIHandlingDelegate> delegate) override { delegate_ = std::move(delegate); }

    const std::shared_ptr<QRNWelcomeMessage>& welcomeMessage() const { return welcomeMessage_; }
    const std::shared_ptr<QRNEndpointProviding>& endpointProvider() const { return endpointProvider_; }
    std::shared_ptr<QRNUIHandlingDelegate> delegate() const { return delegate_.lock(); }

protected:
    std::shared_ptr<QRNWelcomeMessage> welcomeMessage_;
    std::shared_ptr<QRNEndpointProviding> endpointProvider_;
    std::weak_ptr<QRNUIHandlingDelegate> delegate_;
};

// Market mode: every screen request is a stub that does nothing; what it is given is only kept.
class QRNHeadlessUIHandler : public base::Object, public QRNUIHandlingProperties {
public:
    void showReportProblemScreen() override {}
    void showReportFeedbackScreen() override {}
    void showReportBugScreen() override {}
    void showLoginScreen() override {}
    void showLoginTableViewWithUsers(const std::vector<std::shared_ptr<QRNUserDataModel>>&) override {}
    void showTestCyclesScreen(const std::vector<std::shared_ptr<QRNTestCycle>>&) override {}
    void showOfflineTestCycleScreen() override {}
    void showTutorialIfNecessary() override {}
};

}  // namespace qrn
