#include "Norvella/UI/Presentation/QRNToastController.h"

#include "Platform/Foundation/ThreadChecks.h"

namespace qrn {

QRNToastController::~QRNToastController() {
    if (hideTimer_) hideTimer_->invalidate();
    if (queue_) queue_->clear();
}

const std::shared_ptr<QRNFifoQueue>& QRNToastController::queue() {
    if (!queue_) queue_ = std::make_shared<QRNFifoQueue>();
    return queue_;
}

void QRNToastController::scheduleToastForPresentation(const std::shared_ptr<QRNToastView>& toast) {
    base::assertMainThread("QRNToastController::scheduleToastForPresentation");
    if (!toast) return;
    queue()->pushBack(toast);
    if (!visible_) presentNextToast();
}

std::shared_ptr<QRNToastView> QRNToastController::createToastViewWithMessage(const std::optional<std::string>& message,
                                                                             QRNToastStyle style) {
    auto toast = std::make_shared<QRNToastView>(style);
    toast->setPromptText(message);
    toast->setAccessibilityLabel(message);
    toast->setUserInteractionEnabled(false);
    return toast;
}

void QRNToastController::presentToast(QRNToastContent content) {
    base::assertMainThread("QRNToastController::presentToast");
    scheduleToastForPresentation(std::make_shared<QRNToastView>(std::move(content)));
}

void QRNToastController::showErrorToastWithMessage(const std::optional<std::string>& message) {
    auto toast = std::make_shared<QRNToastView>(QRNToastStyleError);
    toast->setPromptText(message);
    scheduleToastForPresentation(toast);
}

void QRNToastController::showSuccessToastWithMessage(const std::optional<std::string>& message) {
    auto toast = std::make_shared<QRNToastView>(QRNToastStyleNormal);
    toast->setPromptText(message);
    scheduleToastForPresentation(toast);
}

void QRNToastController::presentNextToast() {
    visible_ = std::dynamic_pointer_cast<QRNToastView>(queue()->popFirst());
    if (!visible_) return;
    hideTimer_ = base::Timer::scheduledWithWeakTarget(
        ToastDisplayTime, false, sharedAs<QRNToastController>(),
        [](QRNToastController& controller, base::Timer&) { controller.hideVisibleToast(); });
}

void QRNToastController::tapVisibleToast() {
    if (!visible_ || !visible_->isUserInteractionEnabled()) return;
    auto toast = visible_;
    toast->runSelectionCallback();
    if (visible_ == toast) hideVisibleToast();
}

void QRNToastController::hideVisibleToast() {
    if (hideTimer_) hideTimer_->invalidate();
    hideTimer_ = nullptr;
    auto toast = std::move(visible_);
    visible_ = nullptr;
    if (toast) toast->runDidHideCallback();
    if (!visible_) presentNextToast();
}

}  // namespace qrn
