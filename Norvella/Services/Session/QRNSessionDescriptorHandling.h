#pragma once
// Applies the server's session descriptor (login and identify answers). Market mode binds the
// plain handler, which leaves the descriptor as it is; QA mode binds its subclass, which offers
// the update and the test cycles.

#include "Norvella/Model/Session/QRNSessionDescriptor.h"
#include "Norvella/Model/Session/QRNTestCycle.h"
#include "Platform/Foundation/Object.h"

#include <memory>
#include <optional>
#include <vector>

namespace qrn {

class QRNSessionDescriptorHandling;

// Both methods are optional.
class QRNSessionDescriptorHandlingDelegate {
public:
    virtual ~QRNSessionDescriptorHandlingDelegate() = default;
    virtual void sessionDescriptorHandlerWillInvalidateCurrentSessionHandle(QRNSessionDescriptorHandling&) {}
    virtual void sessionDescriptorHandlerWillRemoveMemoryWarningIndicator(QRNSessionDescriptorHandling&) {}
};

class QRNSessionDescriptorHandling {
public:
    using TestCycles = std::vector<std::shared_ptr<QRNTestCycle>>;

    virtual ~QRNSessionDescriptorHandling() = default;
    virtual void handleSessionDescriptor(const std::shared_ptr<QRNSessionDescriptor>& descriptor) = 0;
    virtual void handleUpdateDescriptorFromSessionDescriptor(
        const std::shared_ptr<QRNSessionDescriptor>& descriptor) = 0;
    // The descriptor's test cycles; none (not an empty list) when it has none.
    virtual std::optional<TestCycles> testCyclesToPresent(const std::shared_ptr<QRNSessionDescriptor>& descriptor) = 0;
    virtual std::shared_ptr<QRNSessionDescriptorHandlingDelegate> delegate() const = 0;
    virtual void setDelegate(std::weak_ptr<QRNSessionDescriptorHandlingDelegate> delegate) = 0;
};

class QRNSessionDescriptorHandler : public base::Object, public QRNSessionDescriptorHandling {
public:
    // No effect in this class.
    void handleSessionDescriptor(const std::shared_ptr<QRNSessionDescriptor>&) override {}
    // No effect in this class.
    void handleUpdateDescriptorFromSessionDescriptor(const std::shared_ptr<QRNSessionDescriptor>&) override {}
    std::optional<TestCycles> testCyclesToPresent(const std::shared_ptr<QRNSessionDescriptor>& descriptor) override {
        if (!descriptor || descriptor->testCycles.empty()) return std::nullopt;
        return descriptor->testCycles;
    }
    // Asks the delegate (the session handler) to drop the live session and its folder.
    void invalidateCurrentSessionHandle() {
        if (auto receiver = delegate()) receiver->sessionDescriptorHandlerWillInvalidateCurrentSessionHandle(*this);
    }

    std::shared_ptr<QRNSessionDescriptorHandlingDelegate> delegate() const override { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QRNSessionDescriptorHandlingDelegate> delegate) override {
        delegate_ = std::move(delegate);
    }

private:
    std::weak_ptr<QRNSessionDescriptorHandlingDelegate> delegate_;
};

}  // namespace qrn

// QA mode's handler, which offers the update and keeps the test cycles.
#include "Norvella/Services/Session/QRNQASessionDescriptorHandler.h"
