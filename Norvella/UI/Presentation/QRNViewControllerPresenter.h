#pragma once
// How a screen presents another controller modally, through an object it owns: the presenter
// keeps the presenting controller weakly, so it never keeps its screen alive.

#include "Platform/Components/Injection/Injectable.h"
#include "Platform/Foundation/Object.h"
#include "Platform/UIKit/ViewController.h"

#include <functional>
#include <memory>

namespace qrn {

class QRNViewControllerPresenter {
public:
    virtual ~QRNViewControllerPresenter() = default;
    virtual void presentViewController(const ui::ViewControllerPtr& controller, bool animated,
                                       std::function<void()> completion) = 0;
    virtual ui::ViewControllerPtr viewController() const = 0;
    virtual void setViewController(const ui::ViewControllerPtr& controller) = 0;
};

class QRNDefaultViewControllerPresenter : public base::Object, public QRNViewControllerPresenter {
public:
    // The injector builds it with the controller given at the request.
    using injectionInitializer = di::Initializer<std::shared_ptr<ui::ViewController>>;
    explicit QRNDefaultViewControllerPresenter(const std::shared_ptr<ui::ViewController>& controller = nullptr)
        : viewController_(controller) {}

    // Forwards to the kept controller; nothing once it is gone.
    void presentViewController(const ui::ViewControllerPtr& controller, bool animated,
                               std::function<void()> completion) override;
    ui::ViewControllerPtr viewController() const override { return viewController_.lock(); }
    void setViewController(const ui::ViewControllerPtr& controller) override { viewController_ = controller; }

private:
    std::weak_ptr<ui::ViewController> viewController_;
};

}  // namespace qrn
