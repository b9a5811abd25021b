#pragma once
// Answers a server could send to break what reads them: nesting far deeper than any document
// needs, 100,000 keys (or attributes), a NUL byte followed by garbage, text that is not UTF-8. One
// list of kinds for every road that reads answers, so that each road meets each kind.

#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

enum class Hostile { DeepArrays, DeepObjects, ManyKeys, NulThenGarbage, InvalidUTF8 };

struct HostileKind {
    const char* name;
    Hostile kind;
};

inline const std::vector<HostileKind>& hostileKinds() {
    static const std::vector<HostileKind> kinds = {{"deep arrays", Hostile::DeepArrays},
                                                   {"deep objects", Hostile::DeepObjects},
                                                   {"100,000 keys", Hostile::ManyKeys},
                                                   {"NUL then garbage", Hostile::NulThenGarbage},
                                                   {"invalid UTF-8", Hostile::InvalidUTF8}};
    return kinds;
}

inline constexpr size_t HostileDepth = 100000;
inline constexpr size_t HostileWidth = 100000;

// A JSON object text (`{` and at least one member) made hostile: a deep member or 100,000 keys
// before its own members, garbage after a NUL behind it, or a member whose text is not UTF-8. Only
// the one of many keys is still a well-formed answer, and its own members are still there.
inline std::string hostileJSON(Hostile kind, std::string_view object) {
    const std::string_view members = object.substr(1);
    std::string text = "{";
    switch (kind) {
        case Hostile::DeepArrays:
            text += "\"deep\":";
            text.append(HostileDepth, '[');
            text.append(HostileDepth, ']');
            text += ',';
            break;
        case Hostile::DeepObjects:
            text += "\"deep\":";
            for (size_t i = 0; i < HostileDepth; ++i) text += "{\"a\":";
            text += '1';
            text.append(HostileDepth, '}');
            text += ',';
            break;
        case Hostile::ManyKeys:
            for (size_t i = 0; i < HostileWidth; ++i)
                text += "\"key" + std::to_string(i) + "\":" + std::to_string(i) + ",";
            break;
        case Hostile::NulThenGarbage: return std::string(object) + std::string("\0garbage", 8);
        case Hostile::InvalidUTF8: text += "\"note\":\"caf\xC3\x28\",";
    }
    return text.append(members);
}

// An XML document made hostile before the end tag of its root (`</...>` last): elements nested
// 100,000 deep (bare, or each with an attribute), an element of 100,000 attributes, garbage after
// a NUL behind it, or text that is not UTF-8. None of them is a document to read.
inline std::string hostileXML(Hostile kind, std::string_view document) {
    const size_t end = document.rfind("</");
    std::string text(document.substr(0, end));
    switch (kind) {
        case Hostile::DeepArrays:
            for (size_t i = 0; i < HostileDepth; ++i) text += "<x>";
            for (size_t i = 0; i < HostileDepth; ++i) text += "</x>";
            break;
        case Hostile::DeepObjects:
            for (size_t i = 0; i < HostileDepth; ++i) text += "<x a=\"1\">";
            for (size_t i = 0; i < HostileDepth; ++i) text += "</x>";
            break;
        case Hostile::ManyKeys:
            text += "<x";
            for (size_t i = 0; i < HostileWidth; ++i) text += " a" + std::to_string(i) + "=\"\"";
            text += "/>";
            break;
        case Hostile::NulThenGarbage: return std::string(document) + std::string("\0garbage", 8);
        case Hostile::InvalidUTF8: text += "<note>caf\xC3\x28</note>";
    }
    return text.append(document.substr(end));
}

}  // namespace testsupport
