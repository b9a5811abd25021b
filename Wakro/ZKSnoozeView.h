#pragma once
// The snooze panel: four round buttons (+5, +10, +15, +30; each tagged with its length in
// seconds) and a caption, laid out for the main screen's height (480, 568 or 1024); a pad's
// panel places them again for the interface orientation.

#include "Platform/UIKit/Button.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/View.h"

#include <array>
#include <memory>

namespace zk {

class ZKSnoozeView : public ui::View {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit ZKSnoozeView(Private, const gfx::Rect& frame = {});
    // A panel with its buttons and caption (views are set up once they are shared).
    static std::shared_ptr<ZKSnoozeView> make(const gfx::Rect& frame = {});

    bool ipad() const { return ipad_; }
    const std::shared_ptr<ui::Label>& minutesLabel() const { return minutesLabel_; }
    const std::shared_ptr<ui::Button>& snooze5Button() const { return buttons_[0]; }
    const std::shared_ptr<ui::Button>& snooze10Button() const { return buttons_[1]; }
    const std::shared_ptr<ui::Button>& snooze15Button() const { return buttons_[2]; }
    const std::shared_ptr<ui::Button>& snooze30Button() const { return buttons_[3]; }
    // The four buttons in the order above (none on a screen without a layout).
    const std::array<std::shared_ptr<ui::Button>, 4>& buttons() const { return buttons_; }

    void layoutSubviews() override;

private:
    void setUp(const gfx::Rect& frame);
    bool ipad_ = false;
    std::shared_ptr<ui::Label> minutesLabel_;
    std::array<std::shared_ptr<ui::Button>, 4> buttons_;
};

}  // namespace zk
