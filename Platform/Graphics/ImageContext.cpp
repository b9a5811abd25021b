/*
 * Keeps a stack of drawing contexts for each thread; every entry records how it was pushed, and
 * the ending calls remove only their own kind, so begin/end and push/pop pairs have to nest.
 */
#include "Platform/Graphics/ImageContext.h"

#include "Platform/Foundation/Log.h"

#include <vector>

namespace gfx {

namespace {

struct Entry {
    ContextPtr context;
    // True for entries from beginImageContext, false for those from pushContext.
    bool image;
};

std::vector<Entry>& stack() {
    static thread_local std::vector<Entry> entries;
    return entries;
}

}  // namespace

void beginImageContext(Size size, bool opaque, double scale) {
    ContextPtr context = Context::makeBitmap(size, scale, opaque);
    if (!context) base::log(base::format("beginImageContext: invalid size {%g, %g}", size.width, size.height));
    stack().push_back({std::move(context), true});
}

void beginImageContext(Size size) { beginImageContext(size, false, 1.0); }

ImagePtr imageFromCurrentImageContext() {
    auto& entries = stack();
    if (entries.empty() || !entries.back().image || !entries.back().context) return nullptr;
    // The context stays on the stack, so this has to come before endImageContext and can be
    // repeated while drawing goes on.
    return entries.back().context->makeImage();
}

void endImageContext() {
    auto& entries = stack();
    if (entries.empty() || !entries.back().image) return;
    entries.pop_back();
}

ContextPtr currentContext() {
    auto& entries = stack();
    return entries.empty() ? nullptr : entries.back().context;
}

void pushContext(ContextPtr context) { stack().push_back({std::move(context), false}); }

void popContext() {
    auto& entries = stack();
    if (entries.empty() || entries.back().image) return;
    entries.pop_back();
}

}  // namespace gfx
