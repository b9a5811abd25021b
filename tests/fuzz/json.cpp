// JSON parsing: any text parses or is refused, and what parses writes out as text that parses to
// the same value.
#include "Platform/Foundation/Value.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string problem;
    auto value = base::parseJSON(fuzzing::text(data, size), &problem);
    if (!value) return 0;
    for (auto options : {base::JSONWriteOptions::Compact, base::JSONWriteOptions::Pretty}) {
        std::string written = base::toJSONString(*value, options);
        auto again = base::parseJSON(written);
        if (!again) std::abort();
        if (base::toJSONString(*again, options) != written) std::abort();
    }
    return 0;
}
