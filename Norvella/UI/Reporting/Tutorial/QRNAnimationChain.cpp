/*
 * Queues steps and runs them in order, each step receiving a function that starts the next one.
 * Once the queue is empty, the completion block, if set, hands the final work to the dispatcher.
 */
#include "Norvella/UI/Reporting/Tutorial/QRNAnimationChain.h"

#include "Platform/Foundation/ThreadChecks.h"

namespace qrn {

std::shared_ptr<QRNAnimationChain> QRNAnimationChain::startWithBlock(LinkBlock block) {
    base::assertMainThread();
    blocksQueue.push_back(std::move(block));
    return sharedAs<QRNAnimationChain>();
}

std::shared_ptr<QRNAnimationChain> QRNAnimationChain::continueWithBlock(LinkBlock block) {
    base::assertMainThread();
    return startWithBlock(std::move(block));
}

std::shared_ptr<QRNAnimationChain> QRNAnimationChain::completeWithDelay(double delay, std::function<void()> block) {
    base::assertMainThread();
    // The chain stores this closure itself, so a strong reference here would keep the chain alive
    // forever.
    auto weak = weakAs<QRNAnimationChain>();
    chainCompletionBlock = [weak, delay, block = std::move(block)] {
        auto chain = weak.lock();
        if (!chain || !block) return;
        chain->dispatcher->dispatchAfter(delay, block);
    };
    return sharedAs<QRNAnimationChain>();
}

void QRNAnimationChain::perform() { performNextLinkBlock(); }

void QRNAnimationChain::performNextLinkBlock() {
    base::assertMainThread();
    if (blocksQueue.empty()) {
        if (chainCompletionBlock) chainCompletionBlock();
        return;
    }
    LinkBlock first = blocksQueue.front();
    // The step leaves the queue before it runs, because it may call its next at once and re-enter
    // this method.
    std::erase(blocksQueue, first);
    performLinkBlock(first);
}

void QRNAnimationChain::performLinkBlock(const LinkBlock& block) {
    base::assertMainThread();
    if (!block || !*block) return;
    auto self = sharedAs<QRNAnimationChain>();
    (*block)([self] { self->performNextLinkBlock(); });
}

}  // namespace qrn
