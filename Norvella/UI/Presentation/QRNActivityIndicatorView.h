#pragma once
// The loading overlay: a large white spinner with a line of text below it on the theme's
// translucent main colour, faded in over the view it is shown in and taken away at once.
// Made once by its screen and shown again and again. Main thread only (ui::View's setters, which it changes its views
// through, check it).

#include "Platform/UIKit/ActivityIndicatorView.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qrn {

class QRNActivityIndicatorView : public ui::View {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit QRNActivityIndicatorView(Private, const gfx::Rect& frame = {}) : ui::View(frame) {}
    static std::shared_ptr<QRNActivityIndicatorView> make(const gfx::Rect& frame = {});

    const std::shared_ptr<ui::ActivityIndicatorView>& activityIndicatorView() const { return spinner_; }
    const std::shared_ptr<ui::Label>& loadingLabel() const { return loadingLabel_; }
    std::optional<std::string> loadingText() const;
    // Sizes the label to the text.
    void setLoadingText(std::optional<std::string> text);

    void showInView(const ui::ViewPtr& view);
    // Fills the view (and follows its size), spins and fades in.
    void showInView(const ui::ViewPtr& view, std::optional<std::string> text);
    void show();
    void hide();
    // At once: stops, leaves the view tree, then calls the block.
    void hideWithCallback(const std::function<void()>& callback);

    void layoutSubviews() override;

private:
    std::shared_ptr<ui::ActivityIndicatorView> spinner_;
    std::shared_ptr<ui::Label> loadingLabel_;
};

}  // namespace qrn
