#pragma once
// The QA-mode UI handler and its testing-service variant. The screens they open (report window,
// login screens, test cycles, tutorial) come with the QA screens' work; for now they keep what
// they are given and show nothing.

#include "Norvella/Services/Screens/QRNUIHandling.h"

namespace qrn {

class QRNUIHandler : public base::Object, public QRNUIHandling {
public:
    void showReportProblemScreen() override {}
    void showReportFeedbackScreen() override {}
    void showReportBugScreen() override {}
    void showLoginScreen() override {}
    void showLoginTableViewWithUsers(const std::vector<std::shared_ptr<QRNUserDataModel>>&) override {}
    void showTestCyclesScreen(const std::vector<std::shared_ptr<QRNTestCycle>>&) override {}
    void showOfflineTestCycleScreen() override {}
    void showTutorialIfNecessary() override {}

    void setWelcomeMessage(std::shared_ptr<QRNWelcomeMessage> welcomeMessage) override { welcomeMessage_ = std::move(welcomeMessage); }
    void setEndpointProvider(std::shared_ptr<QRNEndpointProviding> endpointProvider) override {
        endpointProvider_ = std::move(endpointProvider);
    }
    void setDelegate(std::weak_ptr<QRNUIHandlingDelegate> delegate) override { delegate_ = std::move(delegate); }

    const std::shared_ptr<QRNWelcomeMessage>& welcomeMessage() const { return welcomeMessage_; }
    const std::shared_ptr<QRNEndpointProviding>& endpointProvider() const { return endpointProvider_; }
    std::shared_ptr<QRNUIHandlingDelegate> delegate() const { return delegate_.lock(); }

private:
    std::shared_ptr<QRNWelcomeMessage> welcomeMessage_;
    std::shared_ptr<QRNEndpointProviding> endpointProvider_;
    std::weak_ptr<QRNUIHandlingDelegate> delegate_;
};

class QRNRovikUIHandler : public QRNUIHandler {};

}  // namespace qrn
