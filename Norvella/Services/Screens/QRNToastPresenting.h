#pragma once
// How the core shows a toast without knowing the view that draws it: it says what the toast says
// and does, and the presenter (the toast controller of the SDK's UI) makes the toast view and
// queues it.
//
// Main thread only; a protocol, so its presenter (QRNToastController) checks it.

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace qrn {

enum QRNToastStyle : int { QRNToastStyleNormal = 0, QRNToastStyleError = 1 };

struct QRNToastContent {
    explicit QRNToastContent(QRNToastStyle style = QRNToastStyleNormal, std::optional<std::string> promptText = {})
        : style(style), promptText(std::move(promptText)) {}

    QRNToastStyle style;
    std::optional<std::string> promptText;
    std::optional<std::string> hintText;
    std::optional<std::string> accessibilityLabel;
    // A toast that takes no touches is hidden only by its display time.
    bool userInteractionEnabled = true;
    // Runs once, on a tap.
    std::function<void()> selectionCallbackBlock;
    // Runs every time the toast has been hidden, whatever hid it.
    std::function<void()> toastDidHideCallbackBlock;
};

class QRNToastPresenting {
public:
    virtual ~QRNToastPresenting() = default;
    // Queued; shown at once when no toast is visible.
    virtual void presentToast(QRNToastContent content) = 0;
    // An error (style 1) or a normal (style 0) toast of the message alone.
    virtual void showErrorToastWithMessage(const std::optional<std::string>& message) = 0;
    virtual void showSuccessToastWithMessage(const std::optional<std::string>& message) = 0;
};

}  // namespace qrn
