#include "Platform/Components/XML/Element.h"

#include "Platform/Components/XML/detail/TreeMemory.h"
#include "Platform/Foundation/DocumentLimits.h"

#include <libxml/catalog.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/SAX2.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace xml {

namespace {

// Stay off the network and keep the parser quiet (a bad answer is the caller's business, not a line
// on stderr). Deliberately absent: XML_PARSE_RECOVER (half a document is none, not a partial one),
// XML_PARSE_NOENT (entity substitution), XML_PARSE_DTDLOAD, XML_PARSE_DTDATTR, XML_PARSE_DTDVALID,
// XML_PARSE_XINCLUDE, XML_PARSE_HUGE, so entities stay unexpanded, no DTD is fetched and libxml2's
// size limits hold.
// The indentation between elements is not kept: in a feed it is most of the nodes, and allocating
// and freeing them cost more than the rest of the parse.
constexpr int ParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA |
                             XML_PARSE_COMPACT | XML_PARSE_NOBLANKS;

std::string_view view(const xmlChar* s) {
    return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view();
}

bool isElementNamed(const xmlNode* node, std::string_view name) {
    if (node->type != XML_ELEMENT_NODE) return false;
    std::string_view own = view(node->name);
    if (own == name) return true;
    // libxml2 keeps an undeclared prefix in the name ("x:State"); it still reads as "State".
    if (node->ns) return false;
    size_t colon = own.rfind(':');
    return colon != std::string_view::npos && own.substr(colon + 1) == name;
}

xmlNode* firstChildNamed(xmlNode* parent, std::string_view name) {
    for (xmlNode* child = parent->children; child; child = child->next) {
        if (isElementNamed(child, name)) return child;
    }
    return nullptr;
}

bool isCharacterData(const xmlNode* node) {
    return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE;
}

// The character data among a node list, skipping entity references (left unexpanded on purpose).
std::optional<std::string> characterData(const xmlNode* first) {
    const xmlNode* node = first;
    while (node && !isCharacterData(node)) node = node->next;
    if (!node) return std::nullopt;
    std::string text(view(node->content));
    for (node = node->next; node; node = node->next) {
        if (isCharacterData(node)) text += view(node->content);
    }
    return text;
}

// Attributes (namespace declarations among them) one element may have: libxml2 checks each one
// against all before it, so that an element of 100,000 took 20 s to read.
constexpr size_t MaxAttributesPerElement = 256;

// The document's code units as the scan below reads them: the 16-bit units of a document that
// starts as UTF-16 does; a unit beyond ASCII reads as 0x80.
class WideUnits {
public:
    WideUnits(std::string_view bytes, bool littleEndian) : bytes_(bytes), littleEndian_(littleEndian) {}
    size_t size() const { return bytes_.size() / 2; }
    unsigned operator[](size_t i) const {
        const auto first = static_cast<unsigned char>(bytes_[2 * i]),
                   second = static_cast<unsigned char>(bytes_[2 * i + 1]);
        const unsigned unit = littleEndian_ ? first | second << 8 : first << 8 | second;
        return unit < 0x80 ? unit : 0x80;
    }
    bool startsWith(size_t at, std::string_view text) const {
        if (at + text.size() > size()) return false;
        for (size_t k = 0; k < text.size(); ++k)
            if ((*this)[at + k] != static_cast<unsigned char>(text[k])) return false;
        return true;
    }
    // Where `text` ends at `from` or after, or the end.
    size_t after(size_t from, std::string_view text) const {
        for (size_t at = from; at < size(); ++at)
            if (startsWith(at, text)) return at + text.size();
        return size();
    }
    // The first unit `unit` at `from` or after, or the end.
    size_t next(size_t from, unsigned unit) const {
        while (from < size() && (*this)[from] != unit) ++from;
        return from;
    }
    bool holdsNul() const { return next(0, 0) < size(); }

private:
    std::string_view bytes_;
    bool littleEndian_ = true;
};

// The same for a document of bytes (UTF-8 and the like, nearly every answer), with the library's
// searches: the scan then costs little beside the parse.
class ByteUnits {
public:
    explicit ByteUnits(std::string_view bytes) : bytes_(bytes) {}
    size_t size() const { return bytes_.size(); }
    unsigned operator[](size_t i) const { return static_cast<unsigned char>(bytes_[i]); }
    bool startsWith(size_t at, std::string_view text) const { return bytes_.substr(at).starts_with(text); }
    size_t after(size_t from, std::string_view text) const {
        const size_t at = bytes_.find(text, from);
        return at == std::string_view::npos ? size() : at + text.size();
    }
    size_t next(size_t from, unsigned unit) const {
        const size_t at = bytes_.find(static_cast<char>(unit), from);
        return at == std::string_view::npos ? size() : at;
    }
    bool holdsNul() const { return std::memchr(bytes_.data(), 0, bytes_.size()) != nullptr; }

private:
    std::string_view bytes_;
};

// Whether the document holds a NUL character (libxml2 reads it as the end: what follows would go
// unread) or an element with more than MaxAttributesPerElement attributes. A scan of the markup
// only: whatever does not scan is left to libxml2 to refuse.
template <typename Units>
bool isBeyondBudget(const Units& units) {
    if (units.holdsNul()) return true;
    const size_t n = units.size();
    for (size_t i = units.next(0, '<'); i < n; i = units.next(i, '<')) {
        if (units.startsWith(i, "<!--")) {
            i = units.after(i + 4, "-->");
        } else if (units.startsWith(i, "<![CDATA[")) {
            i = units.after(i + 9, "]]>");
        } else if (units.startsWith(i, "<?")) {
            i = units.after(i + 2, "?>");
        } else if (units.startsWith(i, "<!") || units.startsWith(i, "</")) {
            // A document type's internal subset holds only declarations: it counts for nothing.
            int brackets = 0;
            for (++i; i < n && (units[i] != '>' || brackets > 0); ++i) {
                if (units[i] == '[') ++brackets;
                if (units[i] == ']') --brackets;
            }
            ++i;
        } else {
            size_t attributes = 0;
            for (++i; i < n && units[i] != '>'; ++i) {
                const unsigned c = units[i];
                if (c == '"' || c == '\'') {
                    i = units.next(i + 1, c);
                } else if (c == '=' && ++attributes > MaxAttributesPerElement) {
                    return true;
                }
            }
            ++i;
        }
    }
    return false;
}

// Whether some element of a document of bytes may have more than MaxAttributesPerElement
// attributes: a start tag lies between its '<' and the next one (no value may hold a '<'), and
// each of its attributes has an '='. Eight bytes at a time, this runs at nearly the speed of
// memory, where the scan of the markup reads every tag character by character; only a document
// that may is scanned.
bool mayHoldTooManyAttributes(std::string_view bytes) {
    constexpr uint64_t Low = 0x7F7F7F7F7F7F7F7FULL, High = ~Low, Ones = 0x0101010101010101ULL;
    // The high bit of each byte of `word` that is `c`, exactly: a byte's own high bit and the carry
    // from its low seven bits both stay inside it.
    auto bytesEqual = [](uint64_t word, char c) {
        const uint64_t x = word ^ (Ones * static_cast<unsigned char>(c));
        return ~(((x & Low) + Low) | x) & High;
    };
    auto count = [](uint64_t highBits) { return static_cast<size_t>((((highBits >> 7) * Ones) >> 56)); };
    size_t equals = 0;  // since the last '<'
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);  // in memory order: the first byte is the lowest
        const uint64_t opens = bytesEqual(word, '<'), equalSigns = bytesEqual(word, '=');
        if (!opens) {
            equals += count(equalSigns);
            continue;
        }
        // A stretch that starts and ends inside these eight bytes holds too few to matter.
        const uint64_t first = opens & (~opens + 1);
        if (equals + count(equalSigns & (first - 1)) > MaxAttributesPerElement) return true;
        const int last = 63 - std::countl_zero(opens);
        equals = last == 63 ? 0 : count(equalSigns & ~((uint64_t{2} << last) - 1));
    }
    for (; i < bytes.size(); ++i) {
        if (bytes[i] == '<') {
            if (equals > MaxAttributesPerElement) return true;
            equals = 0;
        }
        equals += bytes[i] == '=';
    }
    return equals > MaxAttributesPerElement;
}

bool isBeyondBudget(std::string_view bytes) {
    using namespace std::string_view_literals;
    if (bytes.starts_with("\xFF\xFE"sv) || bytes.starts_with("<\0?\0"sv)) return isBeyondBudget(WideUnits(bytes, true));
    if (bytes.starts_with("\xFE\xFF"sv) || bytes.starts_with("\0<\0?"sv))
        return isBeyondBudget(WideUnits(bytes, false));
    const ByteUnits units(bytes);
    if (!mayHoldTooManyAttributes(bytes)) return units.holdsNul();
    return isBeyondBudget(units);
}

// libxml2 wants its one-time set-up done before threads parse side by side.
void prepareParser() {
    static std::once_flag initialised;
    std::call_once(initialised, [] {
        detail::TreeMemory::install();
        // A document's catalog instruction would otherwise set up the process's catalogs, and
        // in its tree's memory; an answer has no business choosing what files are read.
        xmlCatalogSetDefaults(XML_CATA_ALLOW_NONE);
        xmlInitParser();
        // libxml2 ends a document nested deeper (without XML_PARSE_HUGE) with an error.
        xmlParserMaxDepth = static_cast<unsigned>(base::MaxDocumentDepth) - 1;  // it lets one more through
    });
}

bool isWithinBudget(std::string_view bytes) {
    return !bytes.empty() && bytes.size() <= static_cast<size_t>(INT_MAX) && !isBeyondBudget(bytes);
}

// What a parse that hands the root's children of one name to a visitor carries along.
struct ChildVisit {
    std::string_view name;
    std::function<void(xmlNode*)> visit;
    std::exception_ptr failure;
};

// The parser's own end of an element; then a child of the root of the name goes to the visitor
// and out of the tree.
void endElementVisitingChildren(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri) {
    auto* parser = static_cast<xmlParserCtxt*>(context);
    xmlNode* ended = parser->node;
    xmlSAX2EndElementNs(context, localName, prefix, uri);
    auto* state = static_cast<ChildVisit*>(parser->_private);
    const auto* document = reinterpret_cast<xmlNode*>(parser->myDoc);
    if (!ended || !ended->parent || ended->parent->parent != document || !isElementNamed(ended, state->name)) return;
    if (!state->failure) {
        try {
            state->visit(ended);
        } catch (...) {
            state->failure = std::current_exception();
            xmlStopParser(parser);
        }
    }
    xmlUnlinkNode(ended);
    xmlFreeNode(ended);
    // Text that follows would otherwise be added to a text node before the child by the lengths
    // of the last text inside it: this makes the parser join such text as it does after an
    // entity reference.
    parser->nodelen = 0;
    parser->nodemem = 0;
}

}  // namespace

Element Element::parse(std::string_view bytes) {
    if (!isWithinBudget(bytes)) return {};
    prepareParser();
    auto memory = std::make_unique<detail::TreeMemory>();
    xmlDoc* doc = nullptr;
    {
        detail::TreeMemory::Scope scope(*memory);
        doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, ParseOptions);
        // The thread's last error keeps copies of the message, which must not outlive the memory.
        xmlResetLastError();
    }
    if (!doc) return {};
    std::shared_ptr<_xmlDoc> document(doc, [memory = memory.release()](xmlDoc* freed) {
        if (!detail::TreeMemory::isInstalled()) {
            xmlFreeDoc(freed);
        } else if (freed->dict) {
            // Everything else of the tree is the memory's: its blocks, and the heap allocations
            // it noted. The names' table also holds a lock of its own, which it frees itself.
            detail::TreeMemory::Scope scope(*memory);
            xmlDictFree(freed->dict);
        }
        delete memory;
    });
    xmlNode* root = xmlDocGetRootElement(doc);
    if (!root) return {};
    return Element(std::move(document), root);
}

Element Element::parseVisitingChildren(std::string_view bytes, std::string_view name,
                                       const std::function<void(const Element&)>& visit) {
    if (!isWithinBudget(bytes)) return {};
    prepareParser();
    // On the heap, not in a tree's memory: the children let go during the parse give their room
    // to the next ones.
    std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxt*)> parser(xmlNewParserCtxt(), xmlFreeParserCtxt);
    if (!parser) return {};
    // The visitor reads a child the parse still owns: no hold on the document.
    ChildVisit state{name, [&visit](xmlNode* child) { visit(Element(nullptr, child)); }, nullptr};
    parser->_private = &state;
    parser->sax->endElementNs = endElementVisitingChildren;
    // Read a piece at a time, where parsing from memory would first copy the whole document.
    std::string_view rest = bytes;
    auto read = [](void* context, char* buffer, int length) -> int {
        auto* left = static_cast<std::string_view*>(context);
        const size_t count = std::min(left->size(), static_cast<size_t>(std::max(length, 0)));
        std::memcpy(buffer, left->data(), count);
        left->remove_prefix(count);
        return static_cast<int>(count);
    };
    xmlDoc* doc = xmlCtxtReadIO(parser.get(), read, nullptr, &rest, nullptr, nullptr, ParseOptions);
    parser.reset();
    xmlResetLastError();
    std::shared_ptr<_xmlDoc> document(doc, [](xmlDoc* freed) {
        if (freed) xmlFreeDoc(freed);
    });
    if (state.failure) std::rethrow_exception(state.failure);
    xmlNode* root = doc ? xmlDocGetRootElement(doc) : nullptr;
    if (!root) return {};
    return Element(std::move(document), root);
}

Element Element::parseFile(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) return {};
    return parse(bytes.view());
}

std::string Element::name() const {
    if (!node_) return std::string();
    std::string_view own = view(node_->name);
    if (!node_->ns && own.find(':') != std::string_view::npos) own.remove_prefix(own.rfind(':') + 1);
    return std::string(own);
}

std::string Element::namespaceURI() const {
    if (!node_ || !node_->ns) return std::string();
    return std::string(view(node_->ns->href));
}

Element Element::childNamed(std::string_view name) const {
    if (!node_) return {};
    xmlNode* child = firstChildNamed(node_, name);
    return child ? Element(document_, child) : Element();
}

Element Element::childWithPath(std::string_view path) const {
    if (!node_ || path.empty()) return {};
    xmlNode* node = node_;
    while (node) {
        size_t dot = path.find('.');
        std::string_view step = path.substr(0, dot);
        node = step.empty() ? nullptr : firstChildNamed(node, step);
        if (dot == std::string_view::npos) break;
        path.remove_prefix(dot + 1);
    }
    return node ? Element(document_, node) : Element();
}

std::vector<Element> Element::childrenNamed(std::string_view name) const {
    std::vector<Element> children;
    if (!node_) return children;
    for (xmlNode* child = node_->children; child; child = child->next) {
        if (isElementNamed(child, name)) children.push_back(Element(document_, child));
    }
    return children;
}

std::optional<std::string> Element::attributeNamed(std::string_view name) const {
    if (!node_) return std::nullopt;
    for (xmlAttr* attribute = node_->properties; attribute; attribute = attribute->next) {
        if (view(attribute->name) == name) return characterData(attribute->children).value_or(std::string());
    }
    return std::nullopt;
}

std::optional<std::string> Element::text() const {
    if (!node_) return std::nullopt;
    return characterData(node_->children);
}

}  // namespace xml
