/*
 * Puts an error banner with two labels at the top of a given view and takes it away again by timer
 * or on request. showInView clears an earlier banner through hideInView, then styles and fills the
 * new one before measuring it. No field remembers the banner: hideInView finds it by its type
 * among the view's direct subviews.
 */
#include "Norvella/UI/Presentation/QRNErrorPopupPresenter.h"

#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Presentation/UIColor+QRNColorPalette.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/UIKit/Label.h"

#include <algorithm>

namespace qrn {

namespace {

class QRNPlainErrorBanner : public ui::View {
public:
    using ui::View::View;
    std::shared_ptr<ui::Label> title, info;

    void layoutSubviews() override {
        double width = bounds().size.width - 24;
        auto titleSize = title->sizeThatFits({width, 0});
        title->setFrame({12, 8, width, titleSize.height});
        auto infoSize = info->sizeThatFits({width, 0});
        info->setFrame({12, title->frame().maxY() + 2, width, infoSize.height});
    }
    // Must use the same spacing as layoutSubviews: 12 on each side, 8 above and below, 2 between
    // the labels. Texts 18 and 16 high give 8 + 18 + 2 + 16 + 8 = 52.
    double fittedHeight(double width) const {
        return 8 + title->sizeThatFits({width - 24, 0}).height + 2 + info->sizeThatFits({width - 24, 0}).height + 8;
    }
};

std::shared_ptr<QRNPlainErrorBanner> bannerIn(const ui::View& view) {
    for (const auto& subview : view.subviews())
        if (auto banner = std::dynamic_pointer_cast<QRNPlainErrorBanner>(subview)) return banner;
    return nullptr;
}

}  // namespace

ui::ViewPtr QRNErrorPopupPresenter::showInView(const ui::ViewPtr& view, const std::optional<std::string>& title,
                                               const std::optional<std::string>& info, double showDuration) {
    if (!view) return nullptr;
    hideInView(view);
    auto theme = QRNThemeManager::currentTheme();
    auto banner = std::make_shared<QRNPlainErrorBanner>();
    banner->setBackgroundColor(theme ? theme->errorColor() : norvella_red());
    for (auto* label : {&banner->title, &banner->info}) {
        *label = ui::Label::make();
        (*label)->setTextColor(norvella_white());
        (*label)->setNumberOfLines(0);
        (*label)->setTextAlignment(gfx::TextAlignment::Center);
        banner->addSubview(*label);
    }
    if (theme) {
        banner->title->setFont(theme->boldFontWithSize(15));
        banner->info->setFont(theme->hintRegularFontWithSize(13));
    }
    banner->title->setText(title);
    banner->info->setText(info);
    double width = view->bounds().size.width;
    // Measured only here, because the height depends on the fonts and texts set above.
    banner->setFrame({0, 0, width, banner->fittedHeight(width)});
    banner->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    view->addSubview(banner);
    // The timer holds the banner weakly and knows only this one, so it neither keeps a hidden
    // banner alive nor removes a later one.
    std::weak_ptr<ui::View> shown = banner;
    base::dispatch::after(std::max(0.0, showDuration), base::dispatch::mainQueue(), [shown] {
        if (auto gone = shown.lock()) gone->removeFromSuperview();
    });
    return banner;
}

void QRNErrorPopupPresenter::hideInView(const ui::ViewPtr& view) {
    if (!view) return;
    if (auto banner = bannerIn(*view)) banner->removeFromSuperview();
}

}  // namespace qrn
