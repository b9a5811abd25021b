/*
 * Builds a white drop with a round hole and puts the play/stop button in that hole. make()
 * constructs the view and then runs setUp(), which places the button; drawRect() later paints the
 * drop around the same circle. Both ask playStopFor() for their numbers by the main screen's
 * height, so a change to the button's rectangle moves the hole with it. On a height it has no
 * numbers for, the view logs a line, has no button and paints nothing.
 */
#include "Wakro/ZKPlayStopView.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/ImageContext.h"
#include "Wakro/ZKBackgroundView.h"
#include "Wakro/ZKSupport.h"

#include <optional>

namespace zk {

namespace {

struct PlayStopGeometry {
    gfx::Rect button;
    double glyphSize;
    DropOutline drop;
};

// Heights must match exactly. The small drop is 60 by 90 with a 52 wide button centred at (30,
// 60), which leaves a white ring of 4 at the sides; the 1024 one leaves 6. The last curve ends on
// the starting point, which closes the outline.
std::optional<PlayStopGeometry> playStopFor(int height) {
    if (height == 480 || height == 568)
        return PlayStopGeometry{{4, 34, 52, 52},
                                21,
                                {{30, 90},
                                 {{{0, 60}, {13.43, 90}, {0, 76.57}},
                                  {{30, 0}, {0, 43.43}, {13.43, 0}},
                                  {{60, 60}, {46.57, 0}, {60, 43.43}},
                                  {{30, 90}, {60, 76.57}, {46.57, 90}}}}};
    if (height == 1024)
        return PlayStopGeometry{{6, 51, 78, 78},
                                42,
                                {{45, 135},
                                 {{{90, 90}, {69.85, 135}, {90, 114.85}},
                                  {{45, 0}, {90, 65.15}, {69.85, 0}},
                                  {{0, 90}, {20.15, 0}, {0, 65.15}},
                                  {{45, 135}, {0, 114.85}, {20.15, 135}}}}};
    return std::nullopt;
}

}  // namespace

ZKPlayStopView::ZKPlayStopView(Private, const gfx::Rect& frame) : ui::View(frame) {}

std::shared_ptr<ZKPlayStopView> ZKPlayStopView::make(const gfx::Rect& frame) {
    auto view = std::make_shared<ZKPlayStopView>(Private{}, frame);
    view->setUp();
    return view;
}

void ZKPlayStopView::setUp() {
    if (auto geometry = playStopFor(mainScreenHeight())) {
        playStopButton_ = std::make_shared<ui::Button>(geometry->button, ui::ButtonType::Custom);
        playStopButton_->setTag(PlayStopButtonTag);
        playStopButton_->titleLabel()->setFont(gfx::Font::named(IconFontName, geometry->glyphSize));
        playStopButton_->setTitle(PlayGlyph, ui::ControlStateNormal);
        playStopButton_->setTitleColor(gfx::Color::whiteColor(), ui::ControlStateNormal);
        playStopButton_->setAccessibilityLabel("play/stop");
        addSubview(playStopButton_);
    } else {
        base::log(InvalidScreenHeightMessage);
    }
    setBackgroundColor(gfx::Color::clearColor());
}

void ZKPlayStopView::drawRect(const gfx::Rect&) {
    auto context = gfx::currentContext();
    if (!context) return;
    auto geometry = playStopFor(mainScreenHeight());
    if (!geometry) {
        base::log(InvalidScreenHeightMessage);
        return;
    }
    // The bounds and the button's circle share one clip path. Under the even-odd rule a point
    // inside both counts twice and falls outside the clip, so the white fill below leaves the
    // circle open.
    gfx::Path clip = gfx::Path::rect(bounds());
    clip.addEllipse(geometry->button);
    context->beginPath();
    context->addPath(clip);
    context->eoClip();
    context->setFillColor(gfx::Color::whiteColor());
    context->beginPath();
    context->addPath(geometry->drop.path());
    context->fillPath();
}

}  // namespace zk
