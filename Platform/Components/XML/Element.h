#pragma once
// The XML element reader: a read-only view of a document parsed by libxml2.
//
// An Element is a cheap handle (a node and a shared hold on its document): copy it freely; any
// element keeps the whole parsed document alive, so a child outlives the root it came from.
// The empty handle stands for "no element" and answers every question with nothing, so lookups
// chain without checks: root.childNamed("entry").childWithPath("content.ManagedSystem").text().
//
// Names are matched by local name, ignoring namespaces, so a namespaced Atom feed reads like a
// plain one. All text is UTF-8 (libxml2 converts from the document's declared encoding).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

namespace xml {

class Element {
public:
    // No element.
    Element() = default;

    // The root element of a document parsed from memory, or no element unless the whole input is
    // well-formed XML with a root: broken markup (a document cut short, a bare "&", a mismatched end
    // tag) is no document rather than a guess at one, and so is one nested deeper than
    // base::MaxDocumentDepth, one holding a NUL character and one with an element of more than 256
    // attributes. The network is never used, entities are not substituted and no external DTD is
    // loaded: input comes from appliances and is not trusted.
    static Element parse(std::string_view bytes);
    // The same for the contents of a file (a bundle resource); no element when it can't be read.
    static Element parseFile(const std::string& path);
    // As parse, for a document far larger than what is kept of it (a feed of thousands of
    // entries): each child of the root with that local name goes to `visit` as soon as it is read
    // whole, and is let go right after, so the tree never holds more than one of them; the root
    // answered holds its other children. The element `visit` gets lives for the call only. A
    // document found broken after some children were visited is still no element.
    static Element parseVisitingChildren(std::string_view bytes, std::string_view name,
                                         const std::function<void(const Element&)>& visit);

    explicit operator bool() const { return node_ != nullptr; }

    // The element's local name (without prefix); empty for no element.
    std::string name() const;
    // The URI of the element's namespace; empty for none (or no element).
    std::string namespaceURI() const;

    // The first child element with that local name.
    Element childNamed(std::string_view name) const;
    // The element at a dot-separated path of child names, such as "content.ManagedSystem.SystemName",
    // taking the first child of each name at every step (siblings of a name are not searched).
    Element childWithPath(std::string_view path) const;
    // Every child element with that local name, in document order.
    std::vector<Element> childrenNamed(std::string_view name) const;

    // The value of the attribute with that local name; namespace declarations are not attributes.
    std::optional<std::string> attributeNamed(std::string_view name) const;

    // The element's own character data (text and CDATA, not that of child elements), unchanged;
    // nothing when the element has none or there is no element. White space alone between child
    // elements (indentation) is not character data kept. Entity references other than the
    // predefined and character ones contribute nothing.
    std::optional<std::string> text() const;

private:
    Element(std::shared_ptr<_xmlDoc> document, _xmlNode* node) : document_(std::move(document)), node_(node) {}

    std::shared_ptr<_xmlDoc> document_;
    _xmlNode* node_ = nullptr;
};

}  // namespace xml
