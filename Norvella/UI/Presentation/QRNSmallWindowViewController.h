#pragma once
// The small window on a pad: the SDK screen framed in a phone-sized panel of 320 x 480 points,
// centred in the overlay window, with a grey border, a soft shadow and the tilt parallax, the host
// app visible around it. The panel rises 150 points while the keyboard is up in landscape.
// Main thread only (ui::ViewController's and ui::View's entries, which drive it, check it).

#include "Norvella/UI/Presentation/QRNBaseViewController.h"
#include "Norvella/Utility/QRNWindow.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <memory>

namespace qrn {

class QRNSmallWindowView : public ui::View {
public:
    static constexpr double PanelWidth = 320;
    static constexpr double PanelHeight = 480;
    // How far the panel rises for the keyboard in landscape.
    static constexpr double KeyboardLift = 150;

    using ui::View::View;

    const ui::ViewPtr& mainView() const { return mainView_; }
    // A new content view is placed, styled and given the parallax; the same one again changes nothing.
    void setMainView(const ui::ViewPtr& view);
    bool keyboardVisible() const { return keyboardVisible_; }
    // Lays out at once, so that inside the keyboard's animation the panel moves with it.
    void setKeyboardVisible(bool visible);
    gfx::Rect mainViewFrame() const;
    static void setupShadowForLayer(ui::Layer& layer);

    void layoutSubviews() override;

private:
    ui::ViewPtr mainView_;
    bool keyboardVisible_ = false;
};

class QRNSmallWindowViewController : public QRNBaseViewController, public QRNWindowContentContainer {
public:
    static di::Requirements injectionRequires() {
        return di::Requirements::inherit<QRNBaseViewController>(
            {di::property("notificationCenter", &QRNSmallWindowViewController::notificationCenter_)});
    }
    void awakeFromInjection();
    ~QRNSmallWindowViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void keyboardWillShow(const base::Notification& notification);
    void keyboardWillHide(const base::Notification& notification);

    std::shared_ptr<QRNSmallWindowView> smallWindowView();
    // Set before the view is loaded.
    ui::ViewControllerPtr contentViewController() const override { return content_; }
    void setContentViewController(ui::ViewControllerPtr controller) { content_ = std::move(controller); }
    const std::shared_ptr<base::NotificationCenter>& notificationCenter() const { return notificationCenter_; }

    std::shared_ptr<base::NotificationCenter> notificationCenter_;

private:
    void animateKeyboard(const base::Notification& notification, bool visible);

    ui::ViewControllerPtr content_;
};

}  // namespace qrn
