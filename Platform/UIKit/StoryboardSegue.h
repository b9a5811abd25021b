#pragma once
// A segue: a move from one scene's controller to another's, by identifier. A push goes onto the
// source's navigation controller (a source outside one presents instead); a modal one presents
// the destination; a custom one runs its own step.

#include "Platform/Foundation/Object.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {

class ViewController;

enum class SegueKind : int { Push = 0, Modal = 1, Custom = 2 };

class StoryboardSegue : public base::Object {
public:
    using Perform = std::function<void(StoryboardSegue& segue)>;

    StoryboardSegue(std::string identifier, std::shared_ptr<ViewController> source,
                    std::shared_ptr<ViewController> destination, SegueKind kind, Perform perform = nullptr);

    const std::string& identifier() const { return identifier_; }
    const std::shared_ptr<ViewController>& sourceViewController() const { return source_; }
    const std::shared_ptr<ViewController>& destinationViewController() const { return destination_; }
    SegueKind kind() const { return kind_; }
    virtual void perform();

private:
    std::string identifier_;
    std::shared_ptr<ViewController> source_;
    std::shared_ptr<ViewController> destination_;
    SegueKind kind_;
    Perform perform_;
};

}  // namespace ui
