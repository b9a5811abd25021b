/*
 * Derives an object's printable name from its runtime type, and its default description from that
 * name and its address.
 */
#include "Platform/Foundation/Object.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <typeinfo>

namespace base {

std::string demangledClassName(const std::type_info& type) {
    int status = 0;
    char* raw = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && raw) ? raw : type.name();
    // The demangler allocates with malloc; on failure `raw` is null, which free() accepts.
    std::free(raw);
    // Template arguments may hold "::" too; strip only the qualification of the outer name.
    size_t end = name.find('<');
    // For "base::Foo<base::Bar>" the search starts at the '<' and finds the first "::", giving
    // "Foo<base::Bar>" rather than "Bar>".
    size_t cut = name.rfind("::", end == std::string::npos ? std::string::npos : end);
    if (cut != std::string::npos) name = name.substr(cut + 2);
    return name;
}

std::string Object::className() const { return demangledClassName(typeid(*this)); }

std::string Object::description() const {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return "<" + className() + ": " + address + ">";
}

}  // namespace base
