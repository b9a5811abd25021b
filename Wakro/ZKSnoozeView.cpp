/*
 * Lays out four round snooze buttons and a caption between them. make() constructs the panel and
 * runs setUp(), which picks a layout by the main screen's height and creates the subviews from it.
 * On a pad, layoutSubviews() then moves them to fixed centres for the current orientation, while a
 * phone keeps what setUp() placed. A height without a layout logs a line and leaves the panel
 * empty, so users of the buttons must expect null.
 */
#include "Wakro/ZKSnoozeView.h"

#include "Platform/Foundation/Log.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Label.h"
#include "Wakro/ZKSupport.h"

#include <optional>

namespace zk {

namespace {

struct SnoozeLayout {
    double buttonSize;
    gfx::Point origins[4];
    double titleSize;
    double border;
    gfx::Size caption;
    const char* captionFont;
    double captionSize;
};

// Pad origins follow the panel's size: at a width of 768 the second column starts at 768 - 280 =
// 488, which leaves 40 beyond a button of 240. Phone origins are fixed and add up to a width of
// 320 (180 + 120 + 20), whatever panel is passed.
std::optional<SnoozeLayout> snoozeLayoutFor(int height, gfx::Size panel) {
    double w = panel.width, h = panel.height;
    switch (height) {
        case 1024:
            return SnoozeLayout{240,        {{40, 40}, {w - 280, 40}, {40, h - 280}, {w - 280, h - 280}},
                                120,        4,
                                {400, 100}, "AvenirNextCondensed-Regular",
                                100};
        case 568:
            return SnoozeLayout{
                120, {{20, 20}, {180, 20}, {20, 268}, {180, 268}}, 64, 2, {200, 50}, "AvenirNextCondensed-Regular", 40};
        case 480:
            return SnoozeLayout{
                120, {{20, 20}, {180, 20}, {20, 200}, {180, 200}}, 64, 2, {200, 50}, "AvenirNext-Regular", 40};
        default: return std::nullopt;
    }
}

// The order is shared with the layout's origins, with buttons_ and with the accessors such as
// snooze5Button(), so an entry cannot be moved alone.
constexpr struct {
    const char* title;
    long seconds;
} SnoozeChoices[4] = {{"+5", 300}, {"+10", 600}, {"+15", 900}, {"+30", 1800}};

}  // namespace

ZKSnoozeView::ZKSnoozeView(Private, const gfx::Rect& frame) : ui::View(frame) {}

std::shared_ptr<ZKSnoozeView> ZKSnoozeView::make(const gfx::Rect& frame) {
    auto view = std::make_shared<ZKSnoozeView>(Private{}, frame);
    view->setUp(frame);
    return view;
}

void ZKSnoozeView::setUp(const gfx::Rect& frame) {
    int height = mainScreenHeight();
    auto layout = snoozeLayoutFor(height, frame.size);
    if (!layout) {
        base::log(InvalidScreenHeightMessage);
        return;
    }
    // Set after the layout is found, so a panel without subviews keeps ipad_ false and
    // layoutSubviews() leaves it alone.
    ipad_ = height == 1024;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        auto button = std::make_shared<ui::Button>(
            gfx::Rect(layout->origins[i].x, layout->origins[i].y, layout->buttonSize, layout->buttonSize),
            ui::ButtonType::Custom);
        // The screen's snooze() reads the length back from this tag, so it has to stay in seconds.
        button->setTag(SnoozeChoices[i].seconds);
        button->setTitle(SnoozeChoices[i].title, ui::ControlStateNormal);
        button->setTitleColor(gfx::Color::whiteColor(), ui::ControlStateNormal);
        button->titleLabel()->setFont(gfx::Font::named("AvenirNextCondensed-Regular", layout->titleSize));
        button->titleLabel()->setTextAlignment(gfx::TextAlignment::Center);
        // Half the side turns the square into a circle: 60 for a button of 120.
        button->layer()->setCornerRadius(layout->buttonSize / 2);
        button->layer()->setBorderWidth(layout->border);
        button->layer()->setBorderColor(gfx::Color::whiteColor());
        button->setAccessibilityLabel(SnoozeChoices[i].title);
        addSubview(button);
        buttons_[i] = button;
    }
    minutesLabel_ = std::make_shared<ui::Label>(gfx::Rect{0, 0, layout->caption.width, layout->caption.height});
    minutesLabel_->setTextColor(gfx::Color::whiteColor());
    minutesLabel_->setBackgroundColor(gfx::Color::clearColor());
    minutesLabel_->setTextAlignment(gfx::TextAlignment::Center);
    minutesLabel_->setFont(gfx::Font::named(layout->captionFont, layout->captionSize));
    minutesLabel_->setText(localizedString("minutelabel", ""));
    minutesLabel_->setCenter({frame.size.width / 2, frame.size.height / 2});
    addSubview(minutesLabel_);
}

void ZKSnoozeView::layoutSubviews() {
    // The button test covers a layout pass that comes before setUp() has filled the array.
    if (!ipad_ || !buttons_[0]) return;
    bool landscape = ui::isLandscape(ui::Application::shared().statusBarOrientation());
    buttons_[0]->setCenter({160, 160});
    // A centre lies 160 from the nearest edges, a margin of 40 plus half a button. The numbers
    // therefore suit a panel of 1024 by 578 turned and 768 by 724 upright, and must change
    // together with the pad's panel frames.
    if (landscape) {
        buttons_[1]->setCenter({864, 160});
        buttons_[2]->setCenter({160, 418});
        buttons_[3]->setCenter({864, 418});
    } else {
        buttons_[1]->setCenter({608, 160});
        buttons_[2]->setCenter({160, 564});
        buttons_[3]->setCenter({608, 564});
    }
    // The caption follows the panel's present size, which may differ from the one setUp() was
    // given.
    auto size = frame().size;
    minutesLabel_->setCenter({size.width / 2, size.height / 2});
}

}  // namespace zk
