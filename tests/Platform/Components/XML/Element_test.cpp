/*
 * Checks an XML reader that finds elements by local name, whatever their prefix, and follows
 * dotted paths down to text and attributes. A false Element stands for a failed parse as well as
 * for a missed lookup, so lookups can be chained without a check in between. The documents are
 * short literals, a feed shared by several tests, generated texts, or files in a temporary folder.
 * Many also go through parseVisitingChildren, which hands the root's children of one name to a
 * callback and then lets them go; its outcome is held against that of a whole parse. Broken or
 * oversized input has to be refused, and entities have to stay unexpanded.
 */
#include "Platform/Components/XML/Element.h"
#include "Platform/Foundation/DocumentLimits.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using xml::Element;

// An inventory feed as an appliance answers it: Atom in the default namespace, the typed content
// under a prefixed element that also redeclares the default namespace.
constexpr const char* ManagedSystemFeed = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<feed xmlns="http://www.w3.org/2005/Atom" xmlns:ns2="http://a9.com/-/spec/opensearch/1.1/">
  <id>5b3c1f0e-feed</id>
  <updated>2024-03-05T10:15:30.123Z</updated>
  <link rel="SELF" href="https://127.0.0.1:12443/rest/api/uom/ManagedSystem"/>
  <entry>
    <id>a1</id>
    <published>2024-03-05T10:15:30.123Z</published>
    <link rel="SELF" href="https://127.0.0.1:12443/rest/api/uom/ManagedSystem/a1"/>
    <content type="application/vnd.zev.kalvora.uom+xml; type=ManagedSystem">
      <ManagedSystem:ManagedSystem xmlns:ManagedSystem="http://www.example.com/xmlns/systems/tarno/firmware/uom/mc/2012_10/" xmlns="http://www.example.com/xmlns/systems/tarno/firmware/uom/mc/2012_10/" schemaVersion="V1_0">
        <Metadata><Atom><AtomID>a1</AtomID><AtomCreated>1709633730123</AtomCreated></Atom></Metadata>
        <SystemName>Alpha-Frame</SystemName>
        <State>operating</State>
        <PhysicalSystemAttentionLEDState>false</PhysicalSystemAttentionLEDState>
        <AssociatedLogicalPartitions>
          <link href="https://127.0.0.1:12443/rest/api/uom/LogicalPartition/p1"/>
          <link href="https://127.0.0.1:12443/rest/api/uom/LogicalPartition/p2"/>
        </AssociatedLogicalPartitions>
      </ManagedSystem:ManagedSystem>
    </content>
  </entry>
  <ns2:entry>
    <id>b2</id>
    <published>2024-03-05T10:16:00.000Z</published>
    <content type="application/vnd.zev.kalvora.uom+xml; type=ManagedSystem">
      <ms:ManagedSystem xmlns:ms="http://www.example.com/xmlns/systems/tarno/firmware/uom/mc/2012_10/">
        <ms:Metadata><ms:Atom><ms:AtomID>b2</ms:AtomID></ms:Atom></ms:Metadata>
        <ms:SystemName>Beta &amp; Co</ms:SystemName>
        <ms:State>error</ms:State>
        <ms:PhysicalSystemAttentionLEDState>true</ms:PhysicalSystemAttentionLEDState>
      </ms:ManagedSystem>
    </content>
  </ns2:entry>
</feed>
)";

// Follows the path from each element. A miss gives "(none)" instead of being skipped, so the list
// keeps one item per element and a failed comparison shows which one missed.
std::vector<std::string> texts(const std::vector<Element>& elements, std::string_view path) {
    std::vector<std::string> out;
    for (const Element& element : elements) out.push_back(element.childWithPath(path).text().value_or("(none)"));
    return out;
}

// Gives each test a folder of its own and removes it with its contents afterwards.
class XMLElementFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time in separate
        // processes out of each other's folders. The name can be asked for only while a test is
        // running, which is the case in SetUp.
        dir_ =
            std::filesystem::temp_directory_path() / ("xml-reader-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string write(const std::string& name, const std::string& contents) {
        auto path = dir_ / name;
        // Binary mode writes the bytes exactly as given. The unnamed stream closes at the end of
        // this statement, so the contents are in the file before the path is returned.
        std::ofstream(path, std::ios::binary) << contents;
        return path.string();
    }
    std::filesystem::path dir_;
};

TEST(XMLElement, ReadsNamespacedAtomFeedByLocalNames) {
    Element root = Element::parse(ManagedSystemFeed);
    ASSERT_TRUE(root);
    EXPECT_EQ(root.name(), "feed");
    EXPECT_EQ(root.childNamed("updated").text(), "2024-03-05T10:15:30.123Z");

    // Both entries, the prefixed one too, in document order.
    std::vector<Element> entries = root.childrenNamed("entry");
    // An assertion that ends the test, because the lines below index both entries.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name(), "entry");
    // One path serves both entries, though the first writes SystemName without a prefix in a
    // default namespace and the second writes it as ms:SystemName. The escaped ampersand comes
    // back as a plain one.
    EXPECT_EQ(texts(entries, "content.ManagedSystem.SystemName"),
              (std::vector<std::string>{"Alpha-Frame", "Beta & Co"}));
    EXPECT_EQ(texts(entries, "content.ManagedSystem.Metadata.Atom.AtomID"), (std::vector<std::string>{"a1", "b2"}));
    EXPECT_EQ(texts(entries, "published"),
              (std::vector<std::string>{"2024-03-05T10:15:30.123Z", "2024-03-05T10:16:00.000Z"}));

    // A path equals the same lookups made child by child.
    Element system = entries[1].childNamed("content").childNamed("ManagedSystem");
    EXPECT_EQ(system.name(), "ManagedSystem");
    EXPECT_EQ(system.childNamed("State").text(), "error");
    EXPECT_EQ(system.childNamed("PhysicalSystemAttentionLEDState").text(), "true");

    // Attributes, on the feed's and on the typed content's elements.
    EXPECT_EQ(entries[0].childNamed("link").attributeNamed("href"),
              "https://127.0.0.1:12443/rest/api/uom/ManagedSystem/a1");
    EXPECT_EQ(entries[0].childWithPath("content.ManagedSystem").attributeNamed("schemaVersion"), "V1_0");
    std::vector<Element> links =
        entries[0].childWithPath("content.ManagedSystem.AssociatedLogicalPartitions").childrenNamed("link");
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[1].attributeNamed("href"), "https://127.0.0.1:12443/rest/api/uom/LogicalPartition/p2");
}

TEST(XMLElement, LookupsThatMissAnswerNothing) {
    Element root = Element::parse(ManagedSystemFeed);
    Element entry = root.childNamed("entry");
    ASSERT_TRUE(entry);

    // An empty step makes the whole path a miss: "content." does not fall back to the content
    // element, though that exists.
    const char* misses[] = {
        "content.ManagedSystem.Nope",
        "content.ManagedSystem.SystemName.Deeper",  // past a leaf
        "ManagedSystem",                            // a grandchild is not a child
        "",
        ".",
        "content.",
        ".content",
        "content..ManagedSystem",
        "Content",  // names are case-sensitive
    };
    for (const char* path : misses) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(entry.childWithPath(path));
        // Asking a missed element for its text is allowed and gives no value, so callers need no
        // check before it.
        EXPECT_FALSE(entry.childWithPath(path).text());
    }
    EXPECT_FALSE(entry.childNamed("nope"));
    EXPECT_TRUE(entry.childrenNamed("nope").empty());

    // Missing attributes, and namespace declarations, which are not attributes.
    Element system = entry.childWithPath("content.ManagedSystem");
    // The element declares a default namespace and the prefix ManagedSystem, and neither name
    // finds anything. The last lookup differs from the real schemaVersion in the case of one
    // letter.
    EXPECT_FALSE(system.attributeNamed("nope"));
    EXPECT_FALSE(system.attributeNamed("xmlns"));
    EXPECT_FALSE(system.attributeNamed("ManagedSystem"));
    EXPECT_FALSE(system.attributeNamed("schemaversion"));

    // No element answers nothing to everything, so lookups chain.
    Element none = entry.childNamed("nope");
    EXPECT_EQ(none.name(), "");
    EXPECT_FALSE(none.childNamed("a"));
    EXPECT_FALSE(none.childWithPath("a.b"));
    EXPECT_TRUE(none.childrenNamed("a").empty());
    EXPECT_FALSE(none.attributeNamed("href"));
    EXPECT_FALSE(none.text());
    // An Element made without a document behaves just like a missed lookup.
    EXPECT_FALSE(Element().childNamed("entry"));
}

TEST(XMLElement, PathTakesTheFirstChildOfEachName) {
    // The second <a> has the <b>, but a path step does not look past the first <a>.
    Element root = Element::parse("<r><a><c>1</c></a><a><b>2</b><b>3</b></a></r>");
    EXPECT_EQ(root.childWithPath("a.c").text(), "1");
    EXPECT_FALSE(root.childWithPath("a.b"));
    // The second <a> can be reached through the list of all of them. Within it the first of the
    // two <b> counts again, hence "2" and not "3".
    EXPECT_EQ(root.childrenNamed("a")[1].childWithPath("b").text(), "2");
}

// The pieces of text directly inside the element are joined and those of its children are left
// out, so x<b>inner</b>y gives "xy". Text of nothing but white space around a child counts as no
// text, yet beside other text it is kept: " x " and " " join to " x  ".
TEST(XMLElement, TextIsTheElementsOwnCharacterData) {
    struct Case {
        const char* document;
        // No value means that the element has no text of its own, which is not the same as an
        // empty string.
        std::optional<std::string> text;
    };
    // The result is UTF-8 whatever the document's encoding: the single byte E9 of the ISO-8859-1
    // case comes back as the two bytes of an e with an acute accent.
    const Case cases[] = {
        {"<a>operating</a>", "operating"},
        {"<a>  spaced \n</a>", "  spaced \n"},
        {"<a/>", std::nullopt},
        {"<a></a>", std::nullopt},
        {"<a><b>inner</b></a>", std::nullopt},
        {"<a>x<b>inner</b>y</a>", "xy"},
        {"<a>\n  <b>inner</b>\n</a>", std::nullopt},  // indentation only
        {"<a> x <b>inner</b> </a>", " x  "},
        {"<a><![CDATA[1 < 2]]> &amp; &lt;&#233;&#x20AC;</a>", "1 < 2 & <\u00e9\u20ac"},
        {"<a>caf\u00e9 \u65e5\u672c</a>", "caf\u00e9 \u65e5\u672c"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xe9</a>", "caf\u00e9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        Element root = Element::parse(c.document);
        ASSERT_TRUE(root);
        EXPECT_EQ(root.text(), c.text);
    }
    // An attribute that is present but empty gives an empty string, where an empty element gives
    // no value.
    EXPECT_EQ(Element::parse("<a k=\"\"/>").attributeNamed("k"), "");
    EXPECT_EQ(Element::parse("<a k=\"x &amp; &#233;\"/>").attributeNamed("k"), "x & \u00e9");
}

TEST(XMLElement, BrokenMarkupIsNoDocument) {
    // The part read before the break is not handed out: the result is no element at all, even
    // where the first entries were complete.
    const char* broken[] = {
        "<feed><entry><title>A</title><entry><title>B</title></feed>",  // unclosed entry
        "<feed><entry><title>Al",                                       // cut short
        "<feed><entry><title>x</entry></feed>",                         // mismatched end
        "<feed><entry><title>Tom & Jerry</title></entry></feed>",       // bare ampersand
        "<feed><entry/></feed><feed/>",                                 // two roots
        "<html><body><p>Down for maintenance<br></body></html>",        // HTML, not XML
    };
    for (const char* document : broken) {
        SCOPED_TRACE(document);
        EXPECT_FALSE(Element::parse(document));
    }
    // An undeclared prefix breaks only the namespaces, not the markup: it still reads, by local name.
    Element root = Element::parse("<feed><entry><x:title>y</x:title></entry></feed>");
    ASSERT_TRUE(root);
    EXPECT_EQ(root.childWithPath("entry.title").text(), "y");
    // The same holds when the root itself carries the undeclared prefix.
    EXPECT_EQ(Element::parse("<x:feed><x:entry/></x:feed>").childNamed("entry").name(), "entry");
}

// A document within its budget reads; one nested deeper than the limit, holding a NUL character, or
// with an element of more than 256 attributes (namespace declarations among them) is none, also as
// UTF-16, whose bytes the budget reads as code units, and also read visiting the root's children.
TEST(XMLElement, DocumentsBeyondTheirBudgetAreNone) {
    // The first half of the steps adds opening tags and the second half closing ones, so a depth
    // of 2 gives <a><a></a></a>.
    auto nested = [](size_t depth) {
        std::string text;
        for (size_t i = 0; i < 2 * depth; ++i) text += i < depth ? "<a>" : "</a>";
        return text;
    };
    // The numbered names keep the attributes distinct, since a repeated name would be an error of
    // its own. The ">" in each value must not be taken for the end of the tag, and the "=" signs
    // in the child, the comment and the CDATA section must not be added to the count of <a>.
    auto attributes = [](size_t count, const char* name) {
        std::string text = "<a";
        for (size_t i = 0; i < count; ++i) text += " " + std::string(name) + std::to_string(i) + "=\"x>y\"";
        return text + "><b c='1'/><!-- d=\"2\" --><![CDATA[ e=3 ]]></a>";
    };
    // Starts with the little-endian byte order mark and puts a zero byte after each character,
    // which is right for plain ASCII text only.
    auto utf16 = [](const std::string& text) {
        std::string wide = "\xFF\xFE";
        for (char c : text) wide += std::string{c, '\0'};
        return wide;
    };
    struct Case {
        const char* what;
        // A string and not a character pointer, because some of the documents hold NUL characters
        // and would otherwise end at the first one.
        std::string document;
        bool read;
    } cases[] = {
        {"nested to the limit", nested(base::MaxDocumentDepth), true},
        {"nested beyond it", nested(base::MaxDocumentDepth + 1), false},
        {"nested 100,000 deep", nested(100000), false},
        {"256 attributes", attributes(256, "a"), true},
        {"257 attributes", attributes(257, "a"), false},
        {"100,000 attributes", attributes(100000, "a"), false},
        {"257 namespace declarations", attributes(257, "xmlns:p"), false},
        {"300 '=' in a comment, text and a value",
         "<a b=\"" + std::string(300, '=') + "\"><!--" + std::string(300, '=') + "-->" + std::string(300, '=') + "</a>",
         true},
        {"257 attributes over two elements",
         "<a>" + attributes(1, "a") + std::string(256, 'x') + attributes(256, "a") + "</a>", true},
        {"a NUL and garbage after the root", std::string("<a>ok</a>\0garbage", 17), false},
        {"a NUL inside", std::string("<a>o\0k</a>", 11), false},
        {"UTF-16 within its budget", utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a b=\"1\">ok</a>"), true},
        {"UTF-16 with 257 attributes", utf16(attributes(257, "a")), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(static_cast<bool>(Element::parse(c.document)), c.read);
        // The callback does nothing here: what counts is that visiting accepts and refuses the
        // same documents as a whole parse does.
        EXPECT_EQ(static_cast<bool>(Element::parseVisitingChildren(c.document, "a", [](const Element&) {})), c.read);
    }
    // The budget reads the bytes eight at a time: an element's tag begins and ends anywhere in them.
    for (size_t shift = 0; shift < 8; ++shift) {
        for (size_t count : {256, 257}) {
            SCOPED_TRACE(testing::Message() << count << " attributes, shifted by " << shift);
            // The spaces move the tag along by 0 to 7 bytes, so it starts at each possible place
            // within a group of eight. At each of them 256 attributes have to pass and 257 have to
            // fail.
            const std::string document = "<r>" + std::string(shift, ' ') + attributes(count, "a") + "</r>";
            EXPECT_EQ(static_cast<bool>(Element::parse(document)), count == 256);
        }
    }
}

// What the tests below compare of an element: its name, namespace, text, an attribute and a few
// children (a nested entry's text unless `nested` is false), as a screen or a count reads them.
std::string summary(const Element& element, bool nested = true) {
    // Missing items are written out as words, so an absent value and an empty one give different
    // summaries.
    if (!element) return "(none)";
    std::string out = element.name() + " {" + element.namespaceURI() + "} " + element.text().value_or("(no text)");
    out += " k=" + element.attributeNamed("k").value_or("(none)");
    for (const char* path : {"id", "content.ManagedSystem.State", "content.ManagedSystem.SystemName"})
        out += std::string(" ") + path + "=" + element.childWithPath(path).text().value_or("(none)");
    // Left out when the rest of a visited root is compared: its entries are gone, while the whole
    // parse still has them, so the two would differ here by design.
    if (nested) out += " entry=" + element.childNamed("entry").text().value_or("(none)");
    for (const Element& link : element.childrenNamed("link"))
        out += " link=" + link.attributeNamed("href").value_or("");
    return out;
}

// A document read visiting its root's entries shows each entry and the rest of the root as a
// whole parse does, whatever lies around and between them; broken is broken either way.
TEST(XMLElement, VisitingTheRootsChildrenSeesWhatAWholeParseSees) {
    std::string large = "<feed><id>big</id>";
    // The lengths change from entry to entry, up to 5,400 characters in the attribute and 8,000 in
    // the text, so entries begin and end at many different offsets. The whole comes to about 20
    // million characters.
    for (int i = 0; i < 3000; ++i) {
        large += "<entry k=\"" + std::string(static_cast<size_t>(i % 7) * 900, 'v') + "\"><id>e" + std::to_string(i) +
                 "</id>" + std::string(static_cast<size_t>(i % 5) * 2000, 't') + "</entry>";
        // Puts text of the root's own between entries, after numbers 0, 1000 and 2000, which has
        // to turn up in the rest of the root.
        if (i % 1000 == 0) large += "between " + std::to_string(i);
    }
    large += "</feed>";
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("<?xml version=\"1.0\" encoding=\"UTF-16\"?><feed><entry>w</entry>x</feed>"))
        utf16 += std::string{c, '\0'};
    // An entry inside another entry or inside <other> is not a child of the root and gets no visit
    // of its own: the document with "inner" and "outer" gives one visit, whose own text is
    // "outer". The broken documents further down have complete entries ahead of the break, so a
    // visit may come before the failure is known.
    const std::string documents[] = {
        ManagedSystemFeed,
        "<feed>head<entry>a</entry>mid<entry>b</entry>tail</feed>",
        "<feed>head<entry>a much longer text inside the entry than before it</entry> x<!--c-->y<?p i?>z</feed>",
        "<feed><entry>one</entry><entry/><entry></entry>\n  <entry>\n  </entry><link href=\"h\"/></feed>",
        "<!DOCTYPE feed [<!ENTITY e \"IN\">]><feed><entry>a&e;b<![CDATA[<c>]]>&#233;</entry>&e;after&amp;</feed>",
        "<feed><entry><entry>inner</entry>outer</entry><other><entry>deeper</entry></other></feed>",
        "<x:feed><x:entry>p</x:entry><y:entry xmlns:y=\"urn:y\">q</y:entry></x:feed>",
        "<feed xmlns=\"urn:d\"><entry xmlns=\"urn:e\"><id>1</id></entry><entry><id>2</id></entry></feed>",
        "<feed><entry xml:id=\"a\">1</entry><entry xml:id=\"b\">2</entry></feed>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><feed><entry>caf\xe9</entry></feed>",
        utf16,
        large,
        "<feed><entry>a</entry><entry>b</entry><entry>c",
        "<feed><entry>a</entry><entry>Tom & Jerry</entry></feed>",
        "<feed><entry>a</entry></feed><feed/>",
        "<feed><entry>a</entry></fed>",
        "<feed><entry xml:id=\"a\">1</entry><entry xml:id=\"a\">2</entry></feed>",
        "",
        "<!-- nothing -->",
    };
    for (const std::string& document : documents) {
        SCOPED_TRACE(document.substr(0, 120));
        const Element whole = Element::parse(document);
        // Each entry is turned into a string inside the callback, because the reader lets it go
        // afterwards.
        std::vector<std::string> visited;
        const Element rest =
            Element::parseVisitingChildren(document, "entry", [&](const Element& e) { visited.push_back(summary(e)); });
        ASSERT_EQ(static_cast<bool>(rest), static_cast<bool>(whole));
        // For a broken document it is enough that both ways refuse it; what was visited before the
        // break is not compared.
        if (!whole) continue;
        std::vector<std::string> expected;
        for (const Element& entry : whole.childrenNamed("entry")) expected.push_back(summary(entry));
        EXPECT_EQ(visited, expected);
        EXPECT_TRUE(rest.childrenNamed("entry").empty()) << "the entries are let go";
        // The root's name, namespace, own text, attribute, id and links have to be the same with
        // the entries taken out.
        EXPECT_EQ(summary(rest, false), summary(whole, false));
    }
}

TEST(XMLElement, AVisitorsExceptionEndsTheParseAndReachesTheCaller) {
    int visits = 0;
    auto visit = [&](const Element&) {
        // Thrown at the second of three entries, so the final count of 2 shows that the third was
        // never handed over.
        if (++visits == 2) throw std::runtime_error("enough");
    };
    EXPECT_THROW(Element::parseVisitingChildren("<feed><entry/><entry/><entry/></feed>", "entry", visit),
                 std::runtime_error);
    EXPECT_EQ(visits, 2);
}

TEST(XMLElement, NamespaceURIIsTheElementsOwn) {
    Element atom =
        Element::parse("<feed xmlns=\"http://www.w3.org/2005/Atom\" xmlns:u=\"urn:u\"><u:entry/><entry/></feed>");
    EXPECT_EQ(atom.namespaceURI(), "http://www.w3.org/2005/Atom");
    // The lookup goes by local name alone, so the first "entry" is the prefixed one. Its namespace
    // tells it from the second, which has the feed's default one.
    EXPECT_EQ(atom.childNamed("entry").namespaceURI(), "urn:u");
    EXPECT_EQ(atom.childrenNamed("entry").at(1).namespaceURI(), "http://www.w3.org/2005/Atom");
    // An element in no namespace and a missing element both give an empty string, so the result
    // alone does not tell them apart.
    EXPECT_EQ(Element::parse("<feed/>").namespaceURI(), "");
    EXPECT_EQ(Element().namespaceURI(), "");
}

TEST(XMLElement, InputWithoutARootIsNone) {
    // The string of NUL characters is built with its length, since from the bare literal it would
    // be empty and repeat the first case.
    const std::string inputs[] = {
        "",
        "   \n\t",
        "not xml at all",
        "</feed>",
        "<?xml version=\"1.0\"?>",
        "<!-- only a comment -->",
        std::string("\0\0\0\0", 4),
    };
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input);
        EXPECT_FALSE(Element::parse(input));
    }
}

TEST_F(XMLElementFiles, EntitiesAndDTDsAreNotExpandedOrLoaded) {
    // Both files really exist, so if their text does not show up, that is because the reader did
    // not load them and not because they were missing.
    std::string secret = write("secret.txt", "TOPSECRET");
    // The DTD offers two things to be picked up: an entity, and a default value for the attribute
    // "flag" of each entry.
    std::string dtd = write("feed.dtd", "<!ENTITY fromdtd \"DTDSECRET\"><!ATTLIST entry flag CDATA \"fromdtd\">");

    struct Case {
        std::string document;
        const char* path;
    };
    // An internal entity, one that names a file, and one declared in an outside DTD all end the
    // same way: the reference is dropped, and "a&e;b" reads as "ab".
    const Case cases[] = {
        {"<!DOCTYPE feed [<!ENTITY e \"INTERNAL\">]><feed><entry>a&e;b</entry></feed>", "entry"},
        {"<!DOCTYPE feed [<!ENTITY e SYSTEM \"file://" + secret + "\">]><feed><entry>a&e;b</entry></feed>", "entry"},
        {"<!DOCTYPE feed SYSTEM \"file://" + dtd + "\"><feed><entry>a&fromdtd;b</entry></feed>", "entry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        Element root = Element::parse(c.document);
        ASSERT_TRUE(root);
        Element entry = root.childWithPath(c.path);
        EXPECT_EQ(entry.text(), "ab");
        EXPECT_FALSE(entry.attributeNamed("flag"));  // the external DTD's default attribute
    }
    // A reference inside an attribute's value is dropped in the same way, leaving the text on both
    // sides of it.
    EXPECT_EQ(Element::parse("<!DOCTYPE a [<!ENTITY e \"IN\">]><a k=\"1&e;2\"/>").attributeNamed("k"), "12");

    // Nested entities that would expand to gigabytes: the reader neither expands nor hangs.
    std::string laughs = "<!DOCTYPE lolz [<!ENTITY lol \"lol\">";
    laughs += "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">";
    // Each level refers ten times to the one below it. lol1 stands for 10 copies of "lol", so lol9
    // stands for 10 to the power of 9, about 3 billion characters if it were expanded.
    for (int i = 2; i <= 9; ++i) {
        std::string prev = "&lol" + std::to_string(i - 1) + ";";
        laughs += "<!ENTITY lol" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) laughs += prev;
        laughs += "\">";
    }
    laughs += "]><lolz><a>&lol9;</a></lolz>";
    auto start = std::chrono::steady_clock::now();
    Element lolz = Element::parse(laughs);
    // The steady clock cannot be set back or forward, so the measured time is real. Two seconds is
    // far more than reading this short text needs without expansion.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // Either outcome is accepted: the reader may refuse the document, or give an element whose
    // text holds none of the expansion.
    if (lolz) {
        EXPECT_EQ(lolz.childNamed("a").text().value_or("").find("lol"), std::string::npos);
    }
}

TEST_F(XMLElementFiles, ParsesFiles) {
    std::string path = write("ManagedSystem.xml", ManagedSystemFeed);
    // A file gives the same lookups as a string with the same contents; the path takes the first
    // entry.
    EXPECT_EQ(Element::parseFile(path).childWithPath("entry.content.ManagedSystem.SystemName").text(), "Alpha-Frame");
    EXPECT_FALSE(Element::parseFile((dir_ / "missing.xml").string()));
    // A missing file, a folder and an empty file give an empty element rather than an exception.
    EXPECT_FALSE(Element::parseFile(dir_.string()));  // a folder
    EXPECT_FALSE(Element::parseFile(write("empty.xml", "")));
}

TEST(XMLElement, AnyElementKeepsTheDocumentAlive) {
    Element system;
    std::vector<Element> entries;
    {
        // The root goes away at the end of this block, so the elements kept outside it must hold
        // the document by themselves.
        Element root = Element::parse(ManagedSystemFeed);
        entries = root.childrenNamed("entry");
        system = root.childWithPath("entry.content.ManagedSystem");
    }
    EXPECT_EQ(system.childNamed("SystemName").text(), "Alpha-Frame");
    // After the next two lines this copy is the only element left from the document, and lookups
    // through it still have to work.
    Element copy = entries[1];
    entries.clear();
    system = Element();
    EXPECT_EQ(copy.childWithPath("content.ManagedSystem.State").text(), "error");

    // Read from several threads at once, as the screens' background work does.
    std::vector<std::thread> readers;
    // One slot for each thread, made before the threads start: each writes to its own string, and
    // the vector does not move while they run.
    std::vector<std::string> seen(4);
    for (size_t i = 0; i < seen.size(); ++i) {
        // The index is captured by value because the loop goes on changing it while the thread
        // runs. The shared element and the results are captured by reference.
        readers.emplace_back([&, i] {
            for (int k = 0; k < 200; ++k)
                seen[i] = copy.childWithPath("content.ManagedSystem.SystemName").text().value_or("");
        });
    }
    // The threads use local variables of this test, so they have to end before the results are
    // read and before the test returns.
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(seen, std::vector<std::string>(4, "Beta & Co"));
}

}  // namespace
