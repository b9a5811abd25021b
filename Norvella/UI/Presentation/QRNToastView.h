#pragma once
// One toast: a normal (0) or error (1) message with an optional hint line, a callback for a tap and
// one for every time it has been hidden. Drawing it comes with the presentation work; until then
// a toast is its texts and callbacks.

#include "Platform/Foundation/Object.h"

#include <functional>
#include <optional>
#include <string>

namespace qrn {

enum QRNToastStyle : int { QRNToastStyleNormal = 0, QRNToastStyleError = 1 };

class QRNToastView : public base::Object {
public:
    // initWithStyle:
    explicit QRNToastView(QRNToastStyle style = QRNToastStyleNormal) : style_(style) {}

    QRNToastStyle style() const { return style_; }
    const std::optional<std::string>& promptText() const { return promptText_; }
    void setPromptText(std::optional<std::string> text) { promptText_ = std::move(text); }
    const std::optional<std::string>& hintText() const { return hintText_; }
    void setHintText(std::optional<std::string> text) { hintText_ = std::move(text); }
    const std::optional<std::string>& accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::optional<std::string> label) { accessibilityLabel_ = std::move(label); }
    // A toast that takes no touches is hidden only by its display time.
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }

    const std::function<void()>& selectionCallbackBlock() const { return selectionCallback_; }
    void setSelectionCallbackBlock(std::function<void()> block) { selectionCallback_ = std::move(block); }
    const std::function<void()>& toastDidHideCallbackBlock() const { return didHideCallback_; }
    void setToastDidHideCallbackBlock(std::function<void()> block) { didHideCallback_ = std::move(block); }

    // The tap: the selection callback runs once and is cleared.
    void runSelectionCallback() {
        auto block = std::move(selectionCallback_);
        selectionCallback_ = nullptr;
        if (block) block();
    }
    void runDidHideCallback() {
        if (auto block = didHideCallback_) block();
    }

private:
    QRNToastStyle style_;
    std::optional<std::string> promptText_;
    std::optional<std::string> hintText_;
    std::optional<std::string> accessibilityLabel_;
    bool userInteractionEnabled_ = true;
    std::function<void()> selectionCallback_;
    std::function<void()> didHideCallback_;
};

}  // namespace qrn
