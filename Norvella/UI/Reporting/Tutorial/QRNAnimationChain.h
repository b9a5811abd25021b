#pragma once
// A small step sequencer for animations: each step starts when the previous one says it is done.
// Main thread only.

#include "Norvella/UI/Presentation/QRNDispatcher.h"
#include "Platform/Foundation/Object.h"

#include <deque>
#include <functional>
#include <memory>

namespace qrn {

// Runs steps one after another, each when the previous one calls its "next"; then an optional
// final block. A pending step keeps the chain alive.
class QRNAnimationChain : public base::Object {
public:
    using Next = std::function<void()>;
    using LinkBlock = std::shared_ptr<std::function<void(Next next)>>;

    static LinkBlock link(std::function<void(Next next)> block) {
        return std::make_shared<std::function<void(Next)>>(std::move(block));
    }

    std::shared_ptr<QRNAnimationChain> startWithBlock(LinkBlock block);
    std::shared_ptr<QRNAnimationChain> continueWithBlock(LinkBlock block);
    // The block runs on the main queue that long after the last step; none runs nothing.
    std::shared_ptr<QRNAnimationChain> completeWithDelay(double delay, std::function<void()> block);
    void perform();
    void performNextLinkBlock();
    void performLinkBlock(const LinkBlock& block);

    std::deque<LinkBlock> blocksQueue;
    std::function<void()> chainCompletionBlock;
    std::shared_ptr<QRNDispatcher> dispatcher = std::make_shared<QRNDispatcher>();
};

}  // namespace qrn
