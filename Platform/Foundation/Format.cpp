/*
 * Expands printf-style formats, with %@ for objects, from a list of typed arguments. Each
 * FormatArg records its kind, and formatArgs walks the format once, taking arguments in order and
 * converting each to what the conversion letter asks for. A mismatch between letter and argument
 * therefore gives a converted value or 0 instead of a misread one. Numbers go through snprintf
 * with a rebuilt specification; text is cut and padded here.
 */
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Value.h"

#include <cstdio>

namespace base {

std::string describe(const Object* object) { return object ? object->description() : "(null)"; }

FormatArg::FormatArg(const Value& v) : kind_(Kind::Text) {
    if (v.is_null()) {
        kind_ = Kind::Null;
    } else if (v.is_string()) {
        // Only a view: the Value's string must outlive this argument. Other kinds are turned into
        // JSON text, which the argument owns.
        text_ = v.get_ref<const std::string&>();
    } else {
        owned_ = toJSONString(v);
        text_ = owned_;
    }
}

FormatArg::FormatArg(const Object* object) : kind_(object ? Kind::Text : Kind::Null) {
    if (object) {
        owned_ = object->description();
        text_ = owned_;
    }
}

// Copying the view alone would leave text_ pointing into the other argument's buffer, which dies
// with it. A view of outside text is copied as it is and still depends on that text's owner.
FormatArg& FormatArg::operator=(const FormatArg& other) {
    kind_ = other.kind_;
    signed_ = other.signed_;
    unsigned_ = other.unsigned_;
    double_ = other.double_;
    pointer_ = other.pointer_;
    owned_ = other.owned_;
    // A view into the other's own copy must point into ours.
    if (!other.owned_.empty() && other.text_.data() == other.owned_.data()) {
        text_ = owned_;
    } else {
        text_ = other.text_;
    }
    return *this;
}

// Text and null give 0, so "%d" with a string prints 0. A double loses its fraction: 3.9 becomes
// 3.
long long FormatArg::asSigned() const {
    switch (kind_) {
        case Kind::Signed: return signed_;
        case Kind::Unsigned: return static_cast<long long>(unsigned_);
        case Kind::Double: return static_cast<long long>(double_);
        case Kind::Pointer: return static_cast<long long>(reinterpret_cast<uintptr_t>(pointer_));
        default: return 0;
    }
}

unsigned long long FormatArg::asUnsigned() const {
    switch (kind_) {
        // Negative values wrap, as in printf: -1 becomes 18446744073709551615.
        case Kind::Signed: return static_cast<unsigned long long>(signed_);
        case Kind::Unsigned: return unsigned_;
        case Kind::Double: return static_cast<unsigned long long>(double_);
        case Kind::Pointer: return reinterpret_cast<uintptr_t>(pointer_);
        default: return 0;
    }
}

double FormatArg::asDouble() const {
    switch (kind_) {
        case Kind::Signed: return static_cast<double>(signed_);
        case Kind::Unsigned: return static_cast<double>(unsigned_);
        case Kind::Double: return double_;
        // Pointers also end up here and give 0, unlike in the integer conversions.
        default: return 0;
    }
}

namespace {

// The value's type must match the specification, since snprintf cannot check it; callers append
// the length and letter themselves.
std::string printfOne(const std::string& spec, auto value) {
    char small[128];
    int n = std::snprintf(small, sizeof small, spec.c_str(), value);
    if (n < 0) return {};
    // snprintf answers the full length without the terminator. So 127 characters fit in the
    // 128-byte buffer, while 128 need a second pass into 129 bytes, whose terminator is then cut
    // off.
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), spec.c_str(), value);
    out.resize(static_cast<size_t>(n));
    return out;
}

// Pads text to a printf width; a '-' flag pads on the right.
std::string padded(std::string text, std::string_view flags, int width) {
    // The width counts bytes, not characters, so text beyond ASCII gets less padding than its look
    // suggests.
    if (width <= 0 || text.size() >= static_cast<size_t>(width)) return text;
    std::string pad(static_cast<size_t>(width) - text.size(), ' ');
    return flags.find('-') != std::string_view::npos ? text + pad : pad + text;
}

}  // namespace

std::string formatArgs(std::string_view format, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(format.size() + 16 * args.size());
    size_t next = 0;
    static const FormatArg& missing =
        *new FormatArg(nullptr);  // never destroyed: threads read it while the process quits
    // Once the arguments run out, each further conversion gets the shared `missing` one instead of
    // reading past the span.
    auto take = [&]() -> const FormatArg& { return next < args.size() ? args[next++] : missing; };

    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c != '%') {
            out += c;
            continue;
        }
        // Remembers where the '%' stands, so that an unfinished or unknown specification can be
        // copied out unchanged.
        size_t start = i++;
        if (i >= format.size()) {
            out += '%';
            break;
        }
        if (format[i] == '%') {
            out += '%';
            continue;
        }
        size_t flagsStart = i;
        while (i < format.size() && std::string_view("-+ #0'").find(format[i]) != std::string_view::npos) ++i;
        std::string_view flags = format.substr(flagsStart, i - flagsStart);
        int width = 0;
        bool widthFromArg = false;
        if (i < format.size() && format[i] == '*') {
            widthFromArg = true;
            // A starred width uses up an argument before the value does: "%*d" with 5 and 42
            // prints 42 in five columns. A starred precision comes next in the same way.
            width = static_cast<int>(take().asSigned());
            ++i;
        }
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') width = width * 10 + (format[i++] - '0');
        std::string precision;
        if (i < format.size() && format[i] == '.') {
            size_t p = i++;
            if (i < format.size() && format[i] == '*') {
                precision = "." + std::to_string(take().asSigned());
                ++i;
            } else {
                while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;
                // Keeps the dot: "%.3f" gives ".3", ready to go into the rebuilt specification.
                precision = std::string(format.substr(p, i - p));
            }
        }
        while (i < format.size() && std::string_view("hlqLjzt").find(format[i]) != std::string_view::npos) ++i;
        // Length letters such as 'l' or 'z' have been skipped by now. They are not needed, because
        // integers are always passed as long long with "ll" added.
        if (i >= format.size()) {
            out.append(format.substr(start));
            break;
        }
        char conv = format[i];
        std::string spec = "%" + std::string(flags) + (width ? std::to_string(width) : std::string()) + precision;
        if (widthFromArg && width == 0) spec = "%" + std::string(flags) + precision;
        // Taken before the letter is examined, so an unknown conversion uses up an argument too.
        const FormatArg& arg = take();
        switch (conv) {
            case 'd':
            case 'i': out += printfOne(spec + "lld", arg.asSigned()); break;
            case 'u':
            case 'x':
            case 'X':
            case 'o': out += printfOne(spec + "ll" + conv, arg.asUnsigned()); break;
            case 'c': out += printfOne(spec + "c", static_cast<int>(arg.asSigned())); break;
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G':
            case 'a':
            case 'A': out += printfOne(spec + conv, arg.asDouble()); break;
            case 'p': out += printfOne(spec + "p", arg.pointer()); break;
            case 's':
            case '@': {
                // Both letters accept every kind of argument, so "%@" or "%s" with the number 7
                // prints 7.
                std::string text;
                if (arg.kind() == FormatArg::Kind::Null) {
                    text = "(null)";
                } else if (arg.kind() == FormatArg::Kind::Text) {
                    text = std::string(arg.text());
                } else if (arg.kind() == FormatArg::Kind::Double) {
                    text = printfOne("%g", arg.asDouble());
                } else if (arg.kind() == FormatArg::Kind::Unsigned) {
                    text = std::to_string(arg.asUnsigned());
                } else if (arg.kind() == FormatArg::Kind::Pointer) {
                    text = printfOne("%p", arg.pointer());
                } else {
                    text = std::to_string(arg.asSigned());
                }
                // Precision shortens only %s, and before padding: "%5.3s" with "abcdef" gives two
                // spaces and "abc". A dot without digits means 0 and leaves no text.
                if (conv == 's' && !precision.empty()) {
                    size_t limit =
                        static_cast<size_t>(std::stoul(precision.substr(1).empty() ? "0" : precision.substr(1)));
                    if (text.size() > limit) text.resize(limit);
                }
                out += padded(std::move(text), flags, width);
                break;
            }
            default: out.append(format.substr(start, i - start + 1)); break;
        }
    }
    return out;
}

}  // namespace base
