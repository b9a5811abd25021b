#include "Platform/Foundation/Value.h"

#include "Platform/Foundation/JSONWriting.h"
#include "Platform/Foundation/ValueEquality.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace base {

std::string toJSONString(const Value& value, JSONWriteOptions options) {
    int indent = options == JSONWriteOptions::Pretty ? 2 : -1;
    return value.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

namespace {

// Length of the well-formed UTF-8 sequence at `at` (Unicode's table of well-formed byte
// sequences), or 0: the compact dump refuses the same bytes.
size_t jsonWriterSequenceLength(std::string_view text, size_t at) {
    auto byte = [&](size_t i) { return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u; };
    auto in = [](unsigned c, unsigned low, unsigned high) { return c >= low && c <= high; };
    const unsigned lead = byte(0);
    if (in(lead, 0xC2, 0xDF)) return in(byte(1), 0x80, 0xBF) ? 2 : 0;
    if (in(lead, 0xE0, 0xEF)) {
        const unsigned low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
        return in(byte(1), low, high) && in(byte(2), 0x80, 0xBF) ? 3 : 0;
    }
    if (in(lead, 0xF0, 0xF4)) {
        const unsigned low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
        return in(byte(1), low, high) && in(byte(2), 0x80, 0xBF) && in(byte(3), 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

// Whether none of eight bytes needs a look of its own: no control character, quote, backslash or
// byte of a multi-byte sequence. The tests are exact for bytes below 0x80; a block holding any
// other is flagged by its top bit.
bool jsonPlainBlock(const char* bytes) {
    constexpr std::uint64_t ones = 0x0101010101010101ull, tops = 0x8080808080808080ull;
    std::uint64_t w;
    std::memcpy(&w, bytes, sizeof w);
    const std::uint64_t quote = w ^ (ones * '"'), backslash = w ^ (ones * '\\');
    return ((w | (w - ones * 0x20) | (quote - ones) | (backslash - ones)) & tops) == 0;
}

}  // namespace

bool appendJSONString(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    const size_t mark = out.size();
    out += '"';
    size_t plain = 0;  // start of the bytes not copied yet
    for (size_t i = 0; i < text.size();) {
        if (text.size() - i >= 8) {
            if (jsonPlainBlock(text.data() + i)) {
                i += 8;
                continue;
            }
        } else {
            // The last few bytes, filled up with plain ones.
            char tail[8];
            std::memset(tail, 'a', sizeof tail);
            std::memcpy(tail, text.data() + i, text.size() - i);
            if (jsonPlainBlock(tail)) break;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0x80) {
            const size_t length = jsonWriterSequenceLength(text, i);
            if (length == 0) {
                out.resize(mark);
                return false;
            }
            i += length;
            continue;
        }
        out.append(text.data() + plain, i - plain);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0x0F];
        }
        plain = ++i;
    }
    out.append(text.data() + plain, text.size() - plain);
    out += '"';
    return true;
}

bool appendJSONNumber(std::string& out, double number) {
    if (!std::isfinite(number)) return false;
    char digits[64];
    char* end = nlohmann::detail::to_chars(digits, digits + sizeof digits, number);
    out.append(digits, static_cast<size_t>(end - digits));
    return true;
}

std::optional<Value> parseJSON(std::string_view text, std::string* error) {
    try {
        return Value::parse(text.begin(), text.end());
    } catch (const nlohmann::ordered_json::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

bool equalIgnoringKeyOrder(const Value& a, const Value& b) {
    if (a.is_object() && b.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            auto other = b.find(it.key());
            if (other == b.end() || !equalIgnoringKeyOrder(it.value(), *other)) return false;
        }
        return true;
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!equalIgnoringKeyOrder(a[i], b[i])) return false;
        return true;
    }
    return a == b;
}

const Value* find(const Value& dictionary, std::string_view key) {
    if (!dictionary.is_object()) return nullptr;
    auto it = dictionary.find(key);
    return it == dictionary.end() ? nullptr : &*it;
}

std::optional<std::string> stringFor(const Value& dictionary, std::string_view key) {
    const Value* v = find(dictionary, key);
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

std::optional<long long> integerFor(const Value& dictionary, std::string_view key) {
    const Value* v = find(dictionary, key);
    if (!v || !v->is_number_integer()) return std::nullopt;
    return v->get<long long>();
}

std::optional<double> numberFor(const Value& dictionary, std::string_view key) {
    const Value* v = find(dictionary, key);
    if (!v || !v->is_number()) return std::nullopt;
    return v->get<double>();
}

std::optional<bool> boolFor(const Value& dictionary, std::string_view key) {
    const Value* v = find(dictionary, key);
    if (!v || !v->is_boolean()) return std::nullopt;
    return v->get<bool>();
}

const Value* dictionaryFor(const Value& dictionary, std::string_view key) {
    const Value* v = find(dictionary, key);
    return v && v->is_object() ? v : nullptr;
}

const Value* arrayFor(const Value& dictionary, std::string_view key) {
    const Value* v = find(dictionary, key);
    return v && v->is_array() ? v : nullptr;
}

}  // namespace base
