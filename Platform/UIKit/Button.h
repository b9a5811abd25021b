#pragma once
// Buttons: controls that show a title, an image and a background image chosen by state.

#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UIKit/Control.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/Label.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace ui {

enum class ButtonType : int {
    Custom = 0,
    System = 1,
    DetailDisclosure = 2,
    InfoLight = 3,
    InfoDark = 4,
    ContactAdd = 5
};

// A control with a title label and an image view, laid out side by side and centred in the
// content rectangle (bounds less content insets), each shifted by its own insets; the background
// image fills the bounds. Values are set per state and fall back to the normal state's; disabled
// without a disabled value of its own, the button draws its title, image and background dimmed.
class Button : public Control {
public:
    explicit Button(const gfx::Rect& frame = {}, ButtonType type = ButtonType::Custom);
    static std::shared_ptr<Button> buttonWithType(ButtonType type);

    ButtonType buttonType() const { return type_; }

    void setTitle(std::optional<std::string> title, unsigned state);
    std::optional<std::string> titleForState(unsigned state) const;
    void setTitleColor(std::optional<gfx::Color> color, unsigned state);
    std::optional<gfx::Color> titleColorForState(unsigned state) const;
    void setImage(gfx::ImagePtr image, unsigned state);
    gfx::ImagePtr imageForState(unsigned state) const;
    void setBackgroundImage(gfx::ImagePtr image, unsigned state);
    gfx::ImagePtr backgroundImageForState(unsigned state) const;
    // What the current state shows.
    std::optional<std::string> currentTitle() const { return titleForState(state()); }
    gfx::ImagePtr currentImage() const { return imageForState(state()); }

    const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ImageView>& imageView() const { return imageView_; }

    gfx::EdgeInsets contentEdgeInsets() const { return contentInsets_; }
    void setContentEdgeInsets(gfx::EdgeInsets insets);
    gfx::EdgeInsets titleEdgeInsets() const { return titleInsets_; }
    void setTitleEdgeInsets(gfx::EdgeInsets insets);
    gfx::EdgeInsets imageEdgeInsets() const { return imageInsets_; }
    void setImageEdgeInsets(gfx::EdgeInsets insets);
    bool adjustsImageWhenHighlighted() const { return adjustsImageWhenHighlighted_; }
    void setAdjustsImageWhenHighlighted(bool on) { adjustsImageWhenHighlighted_ = on; }

    gfx::Rect contentRectForBounds(const gfx::Rect& bounds) const;
    gfx::Rect titleRectForContentRect(const gfx::Rect& contentRect) const;
    gfx::Rect imageRectForContentRect(const gfx::Rect& contentRect) const;

    void setEnabled(bool enabled) override;
    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;
    void layoutSubviews() override;
    gfx::Size sizeThatFits(gfx::Size size) const override;
    void tintColorDidChange() override;

private:
    template <typename T>
    static std::optional<T> lookup(const std::map<unsigned, T>& table, unsigned state);
    template <typename T>
    static bool hasDisabledLook(const std::map<unsigned, T>& table, unsigned state);
    // The dimmed copy of the image, made again only when the image changes.
    static gfx::ImagePtr disabledImage(const gfx::ImagePtr& image, std::pair<gfx::ImagePtr, gfx::ImagePtr>& cache);
    void updateForState();
    gfx::Size titleSize() const;
    gfx::Size imageSize() const;

    ButtonType type_;
    std::map<unsigned, std::string> titles_;
    std::map<unsigned, gfx::Color> titleColors_;
    std::map<unsigned, gfx::ImagePtr> images_;
    std::map<unsigned, gfx::ImagePtr> backgrounds_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
    gfx::EdgeInsets contentInsets_;
    gfx::EdgeInsets titleInsets_;
    gfx::EdgeInsets imageInsets_;
    std::pair<gfx::ImagePtr, gfx::ImagePtr> disabledImage_;
    std::pair<gfx::ImagePtr, gfx::ImagePtr> disabledBackground_;
    bool adjustsImageWhenHighlighted_ = true;
    bool subviewsAdded_ = false;
};

}  // namespace ui
