#pragma once
// The calling thread's stack of current contexts, as the platform keeps it: image contexts are
// begun and ended on it, and the UI layer pushes the context a view draws into. Each thread has
// its own stack.

#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/Image.h"

namespace gfx {

// Pushes a new bitmap context of the size in points (scale 0: the main screen's). An empty size
// makes no context: the stack still gets an entry (so that the matching end stays balanced), and
// while it is on top there is no current context.
void beginImageContext(Size size, bool opaque, double scale);
// Not opaque, at scale 1.
void beginImageContext(Size size);
// The image of the image context on top of the stack; none when the top is not an image context.
ImagePtr imageFromCurrentImageContext();
// Pops the image context on top of the stack; does nothing when the top is not one.
void endImageContext();

// The context on top of the stack, or none.
ContextPtr currentContext();
void pushContext(ContextPtr context);
// Pops the top entry when it was pushed with pushContext.
void popContext();

}  // namespace gfx
