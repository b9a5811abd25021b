#pragma once
// Toasts shown one at a time: scheduled toasts wait in a first-in-first-out queue, each is visible
// for 2.0 s (or until tapped), then hidden, and the next follows. The toast window itself comes
// with the presentation work; the queue, the timing and the callbacks are here.
//
// Main thread only.

#include "Norvella/Services/Screens/QRNToastPresenting.h"
#include "Norvella/UI/Presentation/QRNToastView.h"
#include "Norvella/Utility/QRNFifoQueue.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Timer.h"

#include <memory>
#include <optional>
#include <string>

namespace qrn {

class QRNToastController : public base::Object, public QRNToastPresenting {
public:
    static constexpr double ToastDisplayTime = 2.0;

    ~QRNToastController() override;

    // Queued; shown at once when no toast is visible.
    virtual void scheduleToastForPresentation(const std::shared_ptr<QRNToastView>& toast);
    // Not scheduled: prompt and accessibility label are the message, and it takes no touches.
    virtual std::shared_ptr<QRNToastView> createToastViewWithMessage(const std::optional<std::string>& message,
                                                                     QRNToastStyle style);
    // A toast view saying and doing what the content says, scheduled.
    void presentToast(QRNToastContent content) override;
    // Made and scheduled, as an error (style 1) or a normal (style 0) toast.
    void showErrorToastWithMessage(const std::optional<std::string>& message) override;
    void showSuccessToastWithMessage(const std::optional<std::string>& message) override;

    // Its own queue when set, else one made for it.
    const std::shared_ptr<QRNFifoQueue>& queue();
    void setQueue(std::shared_ptr<QRNFifoQueue> queue) { queue_ = std::move(queue); }
    const std::shared_ptr<QRNToastView>& visibleToast() const { return visible_; }

    // A tap on the visible toast: its selection callback, then it hides (only when it takes touches).
    void tapVisibleToast();
    void hideVisibleToast();

private:
    void presentNextToast();

    std::shared_ptr<QRNFifoQueue> queue_;
    std::shared_ptr<QRNToastView> visible_;
    std::shared_ptr<base::Timer> hideTimer_;
};

}  // namespace qrn
