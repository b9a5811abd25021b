#include "Platform/Foundation/Value.h"

#include "Platform/Foundation/DocumentLimits.h"
#include "Platform/Foundation/JSONWriting.h"
#include "Platform/Foundation/ValueEquality.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace base {

std::string toJSONString(const Value& value, JSONWriteOptions options) {
    int indent = options == JSONWriteOptions::Pretty ? 2 : -1;
    return value.dump(indent, ' ', false, Value::error_handler_t::replace);
}

namespace {

struct SequenceAt {
    size_t length;  // bytes taken: the whole sequence, or the invalid part to be replaced
    bool valid;
};

// The UTF-8 sequence at `at` by Unicode's table of well-formed byte sequences; an ill-formed one
// is its longest start that could still begin a sequence (at least its first byte), which is what
// the compact dump replaces with one U+FFFD before it reads on.
SequenceAt jsonWriterSequenceAt(std::string_view text, size_t at) {
    auto byte = [&](size_t i) { return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u; };
    auto in = [](unsigned c, unsigned low, unsigned high) { return c >= low && c <= high; };
    const unsigned lead = byte(0);
    size_t length = 0;
    unsigned low = 0x80, high = 0xBF;  // the range of the byte after the lead
    if (in(lead, 0xC2, 0xDF)) {
        length = 2;
    } else if (in(lead, 0xE0, 0xEF)) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    } else if (in(lead, 0xF0, 0xF4)) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {1, false};
    }
    if (!in(byte(1), low, high)) return {1, false};
    for (size_t i = 2; i < length; ++i)
        if (!in(byte(i), 0x80, 0xBF)) return {i, false};
    return {length, true};
}

// A control character, quote, backslash or byte of a multi-byte sequence.
bool isJSONSpecialByte(char byte) {
    const auto c = static_cast<unsigned char>(byte);
    return c < 0x20 || c == '"' || c == '\\' || c >= 0x80;
}

// One bit per byte of sixteen that is such a byte.
unsigned jsonSpecialBytes(const char* bytes) {
#if defined(__SSE2__)
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    // Signed: bytes from 0x80 up are below 0x20 too.
    const __m128i special =
        _mm_or_si128(_mm_cmplt_epi8(w, _mm_set1_epi8(0x20)),
                     _mm_or_si128(_mm_cmpeq_epi8(w, _mm_set1_epi8('"')), _mm_cmpeq_epi8(w, _mm_set1_epi8('\\'))));
    return static_cast<unsigned>(_mm_movemask_epi8(special));
#else
    unsigned mask = 0;
    for (int i = 0; i < 16; ++i)
        if (isJSONSpecialByte(bytes[i])) mask |= 1u << i;
    return mask;
#endif
}

// The bits of jsonSpecialBytes for the (at most sixteen) bytes from `at`, none past the text's end.
unsigned jsonSpecialBytesFrom(std::string_view text, size_t at) {
    const size_t rest = text.size() - at;
    if (rest >= 16) return jsonSpecialBytes(text.data() + at);
    // The last sixteen bytes of the text, less those already looked at.
    if (text.size() >= 16) return jsonSpecialBytes(text.data() + text.size() - 16) >> (16 - rest);
    unsigned mask = 0;
    for (size_t i = 0; i < rest; ++i)
        if (isJSONSpecialByte(text[at + i])) mask |= 1u << i;
    return mask;
}

// Where the first byte that needs a look is, or the text's size.
size_t firstJSONSpecialByte(std::string_view text) {
    for (size_t i = 0; i < text.size(); i += 16) {
        if (const unsigned special = jsonSpecialBytesFrom(text, i)) return i + std::countr_zero(special);
    }
    return text.size();
}

}  // namespace

bool appendJSONString(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    const size_t mark = out.size();
    const size_t first = firstJSONSpecialByte(text);
    if (first == text.size()) {
        // Most texts need nothing escaped: the buffer grows once and they are copied whole.
        out.resize(mark + text.size() + 2);
        char* at = out.data() + mark;
        *at = '"';
        if (!text.empty()) std::memcpy(at + 1, text.data(), text.size());
        at[text.size() + 1] = '"';
        return true;
    }
    out += '"';
    size_t plain = 0;  // start of the bytes not copied yet
    for (size_t i = first; i < text.size();) {
        // Plain bytes are passed over sixteen at a time, up to the next that needs a look.
        const unsigned special = jsonSpecialBytesFrom(text, i);
        if (special == 0) {
            i += 16;
            continue;
        }
        i += static_cast<size_t>(std::countr_zero(special));
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const SequenceAt sequence = jsonWriterSequenceAt(text, i);
            if (!sequence.valid) {
                out.append(text.data() + plain, i - plain);
                out += "\xEF\xBF\xBD";  // U+FFFD
                plain = i + sequence.length;
            }
            i += sequence.length;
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

namespace {

// A record's time is a whole number of microseconds since 1970: its text is written from those
// digits, which is what the shortest-digits writer gives unless the decimal lies at the very edge of
// the double's rounding interval, where that writer narrows the interval and may give more digits.
// Such numbers, and any other, answer false and are left to that writer.
bool appendMicrosecondNumber(std::string& out, double number) {
    // From 1 to 2^32 s the interval is narrower than a microsecond: one such decimal at most lies in it.
    if (!(number >= 1.0 && number < 4294967296.0)) return false;
    const auto bits = std::bit_cast<std::uint64_t>(number);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (fraction == 0) return false;  // a power of two: the interval below is half as wide
    // number = mantissa * 2^-shift exactly, shift from 21 to 52 here.
    const std::uint64_t mantissa = fraction | (std::uint64_t{1} << 52);
    const int shift = 1075 - static_cast<int>(bits >> 52);
    const auto micro = static_cast<std::uint64_t>(number * 1e6 + 0.5);
    // How far the decimal lies from the number, in units where half the interval is 500,000: exact.
    const __int128 offset = static_cast<__int128>(mantissa) * 1000000 - (static_cast<__int128>(micro) << shift);
    // Well inside: the writer's narrowing is about a thousandth of the interval.
    constexpr __int128 inside = 500000 - 500000 / 32;
    if (offset > inside || offset < -inside) return false;
    static constexpr char pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    // Written from the end, two digits at a time.
    char text[24];
    char* const end = text + sizeof text;
    char* at = end;
    auto put = [&](std::uint64_t value, int digits) {
        for (; digits >= 2; digits -= 2, value /= 100) std::memcpy(at -= 2, pairs + 2 * (value % 100), 2);
        if (digits == 1) *--at = static_cast<char>('0' + value % 10);
    };
    std::uint32_t part = static_cast<std::uint32_t>(micro % 1000000);
    if (part == 0) {
        *--at = '0';
    } else {
        int digits = 6;
        while (part % 10 == 0) part /= 10, --digits;
        put(part, digits);
    }
    *--at = '.';
    std::uint64_t whole = micro / 1000000;
    for (; whole >= 100; whole /= 100) std::memcpy(at -= 2, pairs + 2 * (whole % 100), 2);
    put(whole, whole >= 10 ? 2 : 1);
    out.append(at, static_cast<size_t>(end - at));
    return true;
}

}  // namespace

bool appendJSONNumber(std::string& out, double number) {
    if (!std::isfinite(number)) return false;
    if (appendMicrosecondNumber(out, number)) return true;
    char digits[64];
    char* end = nlohmann::detail::to_chars(digits, digits + sizeof digits, number);
    out.append(digits, static_cast<size_t>(end - digits));
    return true;
}

namespace {

// The library's tree builder, refusing a document nested deeper than MaxDocumentDepth before it
// builds the level beyond.
class BoundedTreeBuilder {
public:
    explicit BoundedTreeBuilder(Value& root) : builder_(root, false) {}

    bool null() { return builder_.null(); }
    bool boolean(bool value) { return builder_.boolean(value); }
    bool number_integer(Value::number_integer_t value) { return builder_.number_integer(value); }
    bool number_unsigned(Value::number_unsigned_t value) { return builder_.number_unsigned(value); }
    bool number_float(Value::number_float_t value, const Value::string_t& text) {
        return builder_.number_float(value, text);
    }
    bool string(Value::string_t& value) { return builder_.string(value); }
    bool binary(Value::binary_t& value) { return builder_.binary(value); }
    bool key(Value::string_t& value) { return builder_.key(value); }
    bool start_object(std::size_t count) { return enter() && builder_.start_object(count); }
    bool end_object() {
        --depth_;
        return builder_.end_object();
    }
    bool start_array(std::size_t count) { return enter() && builder_.start_array(count); }
    bool end_array() {
        --depth_;
        return builder_.end_array();
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& problem) {
        error_ = problem.what();
        return false;
    }

    const std::string& error() const { return error_; }

private:
    bool enter() {
        if (++depth_ <= MaxDocumentDepth) return true;
        error_ = "nested deeper than " + std::to_string(MaxDocumentDepth) + " levels";
        return false;
    }

    nlohmann::detail::json_sax_dom_parser<Value> builder_;
    std::size_t depth_ = 0;
    std::string error_;
};

}  // namespace

std::optional<Value> parseJSON(std::string_view text, std::string* error) {
    // The library's reader takes a NUL byte for the end: what follows one would go unread.
    if (auto nul = text.find('\0'); nul != std::string_view::npos) {
        if (error) *error = "a NUL byte at offset " + std::to_string(nul);
        return std::nullopt;
    }
    Value root;
    BoundedTreeBuilder builder(root);
    try {
        if (Value::sax_parse(text.begin(), text.end(), &builder)) return root;
        if (error) *error = builder.error();
    } catch (const Value::exception& e) {
        if (error) *error = e.what();
    }
    return std::nullopt;
}

void visitMembers(Value& value, const std::function<bool(const std::string& key, Value& member)>& visit) {
    std::vector<Value*> pending{&value};
    auto note = [&pending](Value& item) {
        if (item.is_structured()) pending.push_back(&item);
    };
    while (!pending.empty()) {
        Value& container = *pending.back();
        pending.pop_back();
        if (container.is_object()) {
            for (auto it = container.begin(); it != container.end(); ++it)
                if (visit(it.key(), *it)) note(*it);
        } else {
            for (auto& item : container) note(item);
        }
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
