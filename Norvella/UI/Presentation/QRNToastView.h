#pragma once
// One toast: a normal (0) or error (1) message with an optional hint line, a callback for a tap and
// one for every time it has been hidden. Drawing it comes with the presentation work; until then
// a toast is its texts and callbacks.

#include "Norvella/Services/Screens/QRNToastPresenting.h"
#include "Platform/Foundation/Object.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace qrn {

class QRNToastView : public base::Object {
public:
    // initWithStyle:
    explicit QRNToastView(QRNToastStyle style = QRNToastStyleNormal) : content_(style) {}
    // What a caller of the core asked the toast to say and do.
    explicit QRNToastView(QRNToastContent content) : content_(std::move(content)) {}

    QRNToastStyle style() const { return content_.style; }
    const std::optional<std::string>& promptText() const { return content_.promptText; }
    void setPromptText(std::optional<std::string> text) { content_.promptText = std::move(text); }
    const std::optional<std::string>& hintText() const { return content_.hintText; }
    void setHintText(std::optional<std::string> text) { content_.hintText = std::move(text); }
    const std::optional<std::string>& accessibilityLabel() const { return content_.accessibilityLabel; }
    void setAccessibilityLabel(std::optional<std::string> label) { content_.accessibilityLabel = std::move(label); }
    // A toast that takes no touches is hidden only by its display time.
    bool isUserInteractionEnabled() const { return content_.userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { content_.userInteractionEnabled = enabled; }

    const std::function<void()>& selectionCallbackBlock() const { return content_.selectionCallbackBlock; }
    void setSelectionCallbackBlock(std::function<void()> block) { content_.selectionCallbackBlock = std::move(block); }
    const std::function<void()>& toastDidHideCallbackBlock() const { return content_.toastDidHideCallbackBlock; }
    void setToastDidHideCallbackBlock(std::function<void()> block) {
        content_.toastDidHideCallbackBlock = std::move(block);
    }

    // The tap: the selection callback runs once and is cleared.
    void runSelectionCallback() {
        auto block = std::move(content_.selectionCallbackBlock);
        content_.selectionCallbackBlock = nullptr;
        if (block) block();
    }
    void runDidHideCallback() {
        if (auto block = content_.toastDidHideCallbackBlock) block();
    }

private:
    QRNToastContent content_;
};

}  // namespace qrn
