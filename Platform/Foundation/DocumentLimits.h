#pragma once
// What a document read from outside (JSON, XML) may be: a deeper one is malformed, so that nothing
// that walks a read document (copying, masking, printing, freeing) runs out of stack on it.

#include <cstddef>

namespace base {

// Levels of nesting (arrays and objects, or elements), the outermost one counted as 1.
inline constexpr std::size_t MaxDocumentDepth = 512;

}  // namespace base
