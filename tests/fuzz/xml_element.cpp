// The XML element reader over appliance feeds: any bytes parse or give no element, and every
// element reached can be asked for its name, attributes, text and children.
#include "Platform/Components/XML/Element.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

void walkElement(const xml::Element& element, int depth) {
    if (!element || depth > 64) return;
    (void)element.name();
    (void)element.text();
    (void)element.attributeNamed("href");
    (void)element.attributeNamed("rel");
    (void)element.childWithPath("content.ManagedSystem.SystemName");
    for (const auto& child : element.childrenNamed("entry")) walkElement(child, depth + 1);
    for (const char* name : {"content", "link", "ManagedSystem", "feed"})
        walkElement(element.childNamed(name), depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    walkElement(xml::Element::parse(fuzzing::text(data, size)), 0);
    return 0;
}
