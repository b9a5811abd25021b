#include "Platform/Components/XML/Element.h"
#include "Platform/Components/XML/detail/TreeMemory.h"

#include <libxml/catalog.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using xml::Element;
using xml::detail::TreeMemory;

// The set-up a first parse does (the memory installed, catalogs off).
void setUpParsing() { ASSERT_TRUE(Element::parse("<a/>")); }

TEST(XMLTreeMemory, ATreesPiecesComeFromItsBlocksAndTheBlocksGoBackWithIt) {
    setUpParsing();
    const std::string big(3000, 'x');
    const std::string input = R"(<root><small a="1">short text here</small><big>)" + big + "</big></root>";
    TreeMemory memory;
    xmlDoc* doc = nullptr;
    {
        TreeMemory::Scope scope(memory);
        doc = xmlReadMemory(input.data(), static_cast<int>(input.size()), nullptr, nullptr, XML_PARSE_COMPACT);
    }
    ASSERT_NE(doc, nullptr);
    xmlNode* root = xmlDocGetRootElement(doc);
    EXPECT_TRUE(TreeMemory::holds(doc));
    EXPECT_TRUE(TreeMemory::holds(root));
    EXPECT_TRUE(TreeMemory::holds(root->children->properties));
    EXPECT_TRUE(TreeMemory::holds(root->children->children->content));
    // A text too large for a piece is the heap's, and still the tree's.
    xmlNode* bigText = root->children->next->children;
    EXPECT_FALSE(TreeMemory::holds(bigText->content));
    EXPECT_EQ(reinterpret_cast<const char*>(bigText->content), big);
    // Outside a scope, libxml2 allocates from the heap as before.
    xmlNode* later = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>("later"));
    EXPECT_FALSE(TreeMemory::holds(later));
    xmlFreeNode(later);
    {
        // Freed in a scope of its memory, the tree's heap allocations are not the memory's to free again.
        TreeMemory::Scope scope(memory);
        xmlFreeDoc(doc);
    }

    // Pieces are carved one after another, aligned; a large request is left to the heap.
    void* first = nullptr;
    {
        TreeMemory pieces;
        first = pieces.allocate(3);
        EXPECT_EQ(static_cast<char*>(pieces.allocate(1)) - static_cast<char*>(first), 8);
        EXPECT_EQ(pieces.allocate(TreeMemory::blockSize()), nullptr);
        // The last piece grows where it stands; an earlier one can't.
        char* last = static_cast<char*>(pieces.allocate(10));
        EXPECT_TRUE(pieces.grow(last, 100));
        EXPECT_EQ(static_cast<char*>(pieces.allocate(8)), last + 104);
        EXPECT_FALSE(pieces.grow(last, 200));
        EXPECT_EQ(pieces.blockCount(), 1u);
    }
    // The block given back is the next memory's.
    TreeMemory next;
    EXPECT_EQ(next.allocate(16), first);
}

// Text of `length` characters with an entity every so often, so that the parser hands it over in
// many parts that libxml2 joins, growing the text as it goes.
std::string brokenText(size_t length) {
    std::string text;
    for (size_t i = 0; text.size() < length; ++i) text += (i % 40 == 39) ? '&' : static_cast<char>('a' + i % 26);
    return text;
}

std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '&' ? std::string("&amp;") : std::string(1, c);
    return out;
}

TEST(XMLTreeMemory, TextsAndValuesOfEverySizeReadBackWhole) {
    // Around the sizes where a text moves from the node itself to a piece, from a piece to the
    // heap, and where it outgrows a block.
    for (size_t length : {1, 15, 16, 17, 299, 300, 301, 1000, 1024, 1025, 4000, 16384, 40000}) {
        SCOPED_TRACE(length);
        const std::string text = brokenText(length);
        const std::string input = "<r><t v=\"" + escaped(text) + "\">" + escaped(text) + "</t><u>compact</u></r>";
        Element root = Element::parse(input);
        ASSERT_TRUE(root);
        EXPECT_EQ(root.childNamed("t").text(), text);
        EXPECT_EQ(root.childNamed("t").attributeNamed("v"), text);
        EXPECT_EQ(root.childNamed("u").text(), "compact");
    }
}

std::string repeated(const std::string& part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
}

TEST(XMLTreeMemory, DocumentsThatFailOrReachOutsideLeaveNothingInTheProcess) {
    setUpParsing();
    struct Case {
        const char* name;
        std::string input;
        const char* text;  // of the root's child "t"; null where there is no document
    };
    const Case cases[] = {
        {"cut short", "<r><t>never closed", nullptr},
        {"bare ampersand", "<r><t>a & b</t></r>", nullptr},
        {"a catalog instruction", "<?oasis-xml-catalog catalog=\"file:///etc/xml/catalog\"?><r><t>c</t></r>", "c"},
        {"an external entity", "<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><r><t>x&e;y</t></r>", "xy"},
        {"an external subset", "<!DOCTYPE r SYSTEM \"file:///etc/xml/catalog\"><r><t>d</t></r>", "d"},
        {"an encoding through iconv", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r><t>\x80</t></r>",
         "\xE2\x82\xAC"},
        {"an ID", "<r xml:id=\"one\"><t xml:id=\"two\">i</t></r>", "i"},
        // Deeper than the parser's first stacks, which it grows as it goes.
        {"deep", "<r>" + repeated("<d>", 200) + repeated("</d>", 200) + "<t>deep</t></r>", "deep"},
    };
    for (int round = 0; round < 3; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Element root = Element::parse(c.input);
            if (c.text) {
                ASSERT_TRUE(root);
                EXPECT_EQ(root.childNamed("t").text(), c.text);
            } else {
                EXPECT_FALSE(root);
            }
            // What the thread's last error held lay in the document's memory.
            EXPECT_EQ(xmlGetLastError(), nullptr);
        }
    }
    EXPECT_EQ(xmlCatalogGetDefaults(), XML_CATA_ALLOW_NONE);
}

TEST(XMLTreeMemory, TreesParsedSideBySideAreFreedOnAnyThread) {
    const std::string feed = [] {
        std::string f = "<feed>";
        for (int i = 0; i < 400; ++i)
            f += "<entry n=\"" + std::to_string(i) + "\"><name>System " + std::to_string(i) + "</name></entry>";
        return f + "</feed>";
    }();
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Element> handedOver;
    int parsersLeft = 4;
    std::vector<std::thread> parsers;
    for (int p = 0; p < 4; ++p) {
        parsers.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                Element root = Element::parse(feed);
                std::lock_guard lock(mutex);
                handedOver.push_back(root);
                changed.notify_all();
            }
            std::lock_guard lock(mutex);
            --parsersLeft;
            changed.notify_all();
        });
    }
    int checked = 0;
    bool allRight = true;
    std::thread freer([&] {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return !handedOver.empty() || parsersLeft == 0; });
            if (handedOver.empty()) return;
            Element root = std::move(handedOver.front());
            handedOver.pop_front();
            lock.unlock();
            auto entries = root.childrenNamed("entry");
            allRight = allRight && entries.size() == 400 && entries[399].childNamed("name").text() == "System 399";
            root = Element();
            entries.clear();  // the last hold: the tree goes on this thread
            lock.lock();
            ++checked;
        }
    });
    for (auto& parser : parsers) parser.join();
    freer.join();
    EXPECT_EQ(checked, 200);
    EXPECT_TRUE(allRight);
}

}  // namespace
