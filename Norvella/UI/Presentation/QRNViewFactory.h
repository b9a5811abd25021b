#pragma once
// Separators, the dashed separator and the accept, neutral and link buttons in the SDK's look,
// coloured and styled by the current theme. Separators come with zero length: the layout that
// places them stretches them. Main thread only.

#include "Norvella/UI/Presentation/QRNDashLineView.h"
#include "Platform/Graphics/Color.h"
#include "Platform/UIKit/Button.h"
#include "Platform/UIKit/View.h"

#include <memory>
#include <optional>
#include <string>

namespace qrn {

class QRNViewFactory {
public:
    // 0.5 points on scale-2 screens, 1 on all others.
    static double separatorWidth();
    static ui::ViewPtr horizontalSeparator();
    static ui::ViewPtr horizontalSeparatorWithWidth(double thickness);
    static ui::ViewPtr horizontalSeparatorWithColor(std::optional<gfx::Color> color);
    static ui::ViewPtr horizontalSeparatorWithWidth(double thickness, std::optional<gfx::Color> color);
    static ui::ViewPtr verticalSeparator();
    static ui::ViewPtr verticalSeparatorWithWidth(double thickness);
    static ui::ViewPtr verticalSeparatorWithColor(std::optional<gfx::Color> color);
    static ui::ViewPtr verticalSeparatorWithWidth(double thickness, std::optional<gfx::Color> color);
    static ui::ViewPtr separatorWithFrame(const gfx::Rect& frame, std::optional<gfx::Color> color);
    static std::shared_ptr<QRNDashLineView> horizontalDashedSeparator();
    static std::shared_ptr<QRNDashLineView> horizontalDashedSeparatorWithColor(const gfx::Color& color);

    static std::shared_ptr<ui::Button> acceptButton();
    static std::shared_ptr<ui::Button> neutralButton();
    // Blue bold text on a clear background, darker while touched.
    static std::shared_ptr<ui::Button> linkButtonWithTitle(const std::string& title);
    // No screen has a decline button: raises the "not implemented" exception.
    static std::shared_ptr<ui::Button> declineButton();

private:
    static std::optional<gfx::Color> themeSeparatorColor();
    static std::shared_ptr<ui::Button> themedButton(int type);
};

}  // namespace qrn
