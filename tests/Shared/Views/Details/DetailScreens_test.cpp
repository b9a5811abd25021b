// The managed-system, partition and virtual-I/O-server detail screens on fixture elements: their
// rows, split rules, "(null)" values, the memory unit, the reference-code row and its link.
#include "Platform/UIKit/Application.h"
#include "Shared/Views/Details/MSDetailViewController.h"
#include "Shared/Views/Details/PartitionDetailViewControllers.h"
#include "tests/Shared/Views/Details/ScreenTesting.h"

#include <gtest/gtest.h>

namespace {

using screen_testing::ScreenTest;
using screen_testing::ShownRow;
using Accessory = ui::TableViewCellAccessoryType;
using Selection = ui::TableViewCellSelectionStyle;

// Expected addresses are formed by appending the escaped code to this, which is why it ends in a
// slash.
constexpr const char* DocumentationBase = "https://docs.zev.example/reference-codes/";

// Puts the children into a root element with a default namespace, so the screens' lookups are
// tested on namespaced elements.
xml::Element managedSystem(const std::string& children) {
    return xml::Element::parse("<ManagedSystem xmlns=\"http://www.example.com/xmlns/uom\">" + children +
                               "</ManagedSystem>");
}

// Holds a value for each of the nine rows. The address contains colons, and the reference code a
// space, a slash and a question mark, to exercise the splitting of rows and the escaping of links.
const std::string FullSystem =
    "<SystemName>Halden-01</SystemName><State>operating</State><PrimaryIPAddress>fe80::1</PrimaryIPAddress>"
    "<ReferenceCode>B1 81/0?x</ReferenceCode><PhysicalSystemAttentionLEDState>false</PhysicalSystemAttentionLEDState>"
    "<MachineTypeModelAndSerialNumber><MachineType>4120</MachineType><Model>A10</Model><SerialNumber>K7Q2041</"
    "SerialNumber>"
    "</MachineTypeModelAndSerialNumber><AssociatedSystemProcessorConfiguration><ConfigurableSystemProcessorUnits>20"
    "</ConfigurableSystemProcessorUnits></AssociatedSystemProcessorConfiguration><AssociatedSystemMemoryConfiguration>"
    "<ConfigurableSystemMemory>512</ConfigurableSystemMemory></AssociatedSystemMemoryConfiguration>";

// Fixture that records the addresses the application asks to open, so a test can tell which links
// a tap followed.
class DetailScreens : public ScreenTest {
protected:
    // The base class comes first, since the host is used right after it. The opener captures this
    // fixture and reports success without opening anything.
    void SetUp() override {
        ScreenTest::SetUp();
        host->application().setURLOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    std::shared_ptr<vko::MSDetailViewController> showSystem(const xml::Element& element) {
        return push<vko::MSDetailViewController>("managedSystemInfo", [&](auto& screen) { screen.rootXML = element; });
    }
    // Taps the reference-code row on the screen, as a finger would.
    void tapReferenceCode(vko::MSDetailViewController& screen) {
        // The reference code is the third row of the first section.
        auto cell = screen.tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(2, 0));
        // A failed ASSERT leaves only this helper; the calling test goes on, so its later checks
        // may fail as well.
        ASSERT_TRUE(cell);
        ASSERT_TRUE(host->tap(cell));
        host->advance(1);
        EXPECT_FALSE(screen.tableView()->indexPathForSelectedRow()) << "the row is deselected";
    }
    // Collects over all taps of one test. googletest creates a new fixture object per test, so
    // each starts with an empty list.
    std::vector<std::string> opened;
};

TEST_F(DetailScreens, TheManagedSystemShowsItsFourSectionsSplitAtEveryColon) {
    auto screen = showSystem(managedSystem(FullSystem));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), "Halden-01");
    // Rows are kept as "label:value" and split at each colon. "IP Address:fe80::1" gives "IP
    // Address", "fe80", an empty part and "1", and the second part is what the row shows.
    const std::vector<ShownRow> expected = {
        {"Main Information", "IP Address", "fe80", Accessory::None, Selection::None},  // a value's colons split it too
        {"Main Information", "Status", "operating", Accessory::None, Selection::None},
        {"Main Information", "Reference Code", "B1 81/0?x", Accessory::DisclosureIndicator, Selection::Default},
        {"Main Information", "Attention LED On", "false", Accessory::None, Selection::None},
        {"Model & Serial Information", "Serial Number", "K7Q2041", Accessory::None, Selection::None},
        {"Model & Serial Information", "Machine Type", "4120", Accessory::None, Selection::None},
        {"Model & Serial Information", "Model", "A10", Accessory::None, Selection::None},
        {"Processor Information", "Available Processing Units", "20", Accessory::None, Selection::None},
        {"Memory Information", "Available Memory", "512 MB", Accessory::None, Selection::None},
    };
    EXPECT_EQ(shownRows(*screen), expected);
    // The stored string still has the whole address; the shortening happens only when the row is
    // filled.
    EXPECT_EQ(screen->tableData()[0]["data"][0], "IP Address:fe80::1");
    // The four sections are numbered 0 to 3, so 4 is past the end and has an empty title.
    EXPECT_EQ(screen->titleForHeaderInSection(*screen->tableView(), 4), "");
    // The lines are compared as the screen writes them, including their two different prefixes.
    for (const char* line :
         {"MSDetailViewController instantiation", "DeltaVKOViewController: Fetching Main Items",
          "DeltaVKOViewController: Fetching MTSM", "DeltaVKOViewController: Fetching Processor Information",
          "DeltaVKOViewController: Fetching Memory Information"})
        EXPECT_TRUE(logged(line)) << line;
    EXPECT_EQ(screen->tableView()->separatorInset(), (gfx::EdgeInsets{0, 10, 0, 15}));
    snapshot("managedSystemInfo");
    auto table = screen->tableView();
    // Scrolls to the very end. Content 900 high in a table of 600 gives an offset of 300; content
    // shorter than the table would give a negative one, which the maximum turns into 0.
    table->setContentOffset({0, std::max(0.0, table->contentSize().height - table->bounds().size.height)});
    host->advance(0.5);
    snapshot("managedSystemInfo-scrolled");
}

TEST_F(DetailScreens, AManagedSystemWithoutItsValuesShowsNullAndItsReferenceRowDoesNothing) {
    auto screen = showSystem(managedSystem("<State>failed</State>"));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), "") << "no SystemName, no title";
    auto rows = shownRows(*screen);
    // Missing values do not remove rows: all nine remain.
    ASSERT_EQ(rows.size(), 9u);
    for (const auto& row : rows) {
        // The state is the one value the element has, so its row is left out of the check.
        if (row.text == "Status") continue;
        EXPECT_EQ(row.detail, "(null)") << row;
        // Without a code, the reference row also loses its disclosure indicator and its selection
        // style, which otherwise invite a tap.
        EXPECT_EQ(row.accessory, Accessory::None) << row;
        EXPECT_EQ(row.selection, Selection::None) << row;
    }
    EXPECT_EQ(screen->tableData()[3]["data"][0], "Available Memory:(null)") << "no unit without a value";
    // The tap itself is still delivered; it simply has no address to open.
    tapReferenceCode(*screen);
    EXPECT_TRUE(opened.empty());
}

TEST_F(DetailScreens, TheReferenceCodeOpensItsDocumentationAsOnePathSegment) {
    auto demo = showSystem(managedSystem("<SystemName>Halden-02</SystemName><ReferenceCode>E1F00A21</ReferenceCode>"));
    ASSERT_TRUE(demo);
    // A plain code is appended to the base unchanged.
    tapReferenceCode(*demo);
    auto odd = showSystem(managedSystem(FullSystem));
    ASSERT_TRUE(odd);
    tapReferenceCode(*odd);
    // Space, slash and question mark become %20, %2F and %3F, so the code stays one path segment
    // and cannot begin a query.
    EXPECT_EQ(opened, (std::vector<std::string>{std::string(DocumentationBase) + "E1F00A21",
                                                std::string(DocumentationBase) + "B1%2081%2F0%3Fx"}));
    // Another row opens nothing.
    auto status = odd->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0));
    ASSERT_TRUE(status && host->tap(status));
    EXPECT_EQ(opened.size(), 2u);
}

// Needs no screen, since the function only builds a string from base and code. An expected nullopt
// means that no address may be formed.
TEST(ReferenceCodeLink, OnlyAnHTTPSBaseEndingInASlashFormsAnAddress) {
    struct Case {
        const char* base;
        const char* code;
        std::optional<std::string> url;
    } cases[] = {
        {DocumentationBase, "B181", std::string(DocumentationBase) + "B181"},
        {DocumentationBase, "../../evil", std::string(DocumentationBase) + "..%2F..%2Fevil"},
        {DocumentationBase, "@evil.example#", std::string(DocumentationBase) + "%40evil.example%23"},
        {"https://docs.zev.example", "B181", std::nullopt},       // no "/" to append to
        {"http://docs.zev.example/", "B181", std::nullopt},       // not https
        {"javascript:alert(1)//", "B181", std::nullopt},          // no host
        {"https://docs.zev.example/?q=/", "B181", std::nullopt},  // the code would land in a query
        {DocumentationBase, "", std::nullopt},
    };
    // Escaping is what keeps a code below the base: in "../../evil" the slashes become %2F, so the
    // dots climb nowhere, and "@" and "#" become %40 and %23. An empty code forms no address.
    for (const auto& c : cases)
        EXPECT_EQ(vko::referenceCodeDocumentationURL(c.base, c.code), c.url) << c.base << " " << c.code;
}

// Both scenes share one base class and the same rows; they differ in their title and in what they
// log.
TEST_F(DetailScreens, ThePartitionScreensShowNameIDAndTypeInOneSection) {
    struct Case {
        const char* scene;
        const char* title;
        // Set for the scene that logs a line when it fills its rows; the check below uses only
        // whether it is set.
        std::optional<const char*> populateLine;
    } cases[] = {
        {"logicalPartitionsDetail", "Partition Details", std::nullopt},
        {"zumrDetail", "ZUMR Details", "ZUMRDetailViewController: Fetching main items"},
    };
    for (const auto& c : cases) {
        // Both passes write to the same log, so it is emptied to let each see its own lines only.
        sdk->lines.clear();
        // There is no ID element, so the second row must show "(null)". The root's name is
        // arbitrary, as only its children are read.
        auto element =
            xml::Element::parse("<P><PartitionName>lpar-7</PartitionName><PartitionType>AIX/Linux</PartitionType></P>");
        // Pushed as the common base class, which lets the same checks run on either screen.
        auto screen = push<vko::PartitionDetailViewController>(c.scene, [&](auto& s) { s.rootXML = element; });
        ASSERT_TRUE(screen) << c.scene;
        EXPECT_EQ(screen->title(), c.title);
        const std::vector<ShownRow> expected = {
            {"Main Information", "Name", "lpar-7", Accessory::None, Selection::Default},
            {"Main Information", "ID", "(null)", Accessory::None, Selection::Default},
            {"Main Information", "Type", "AIX/Linux", Accessory::None, Selection::Default},
        };
        EXPECT_EQ(shownRows(*screen), expected) << c.scene;
        // These screens have a single section, so index 1 is already past the end.
        EXPECT_EQ(screen->titleForHeaderInSection(*screen->tableView(), 1), "");
        EXPECT_EQ(logged("ZUMRDetailViewController: Fetching main items"), c.populateLine.has_value()) << c.scene;
        // The scene is compared as a std::string, because comparing two character pointers would
        // compare addresses and not text.
        EXPECT_TRUE(logged(std::string(c.scene == std::string("zumrDetail") ? "ZUMR" : "LP") +
                           "DetailViewController instantiation"));
    }
}

// Runs the three screens on elements from the demo feeds, to show that the paths they read match
// real feed documents and not just the short ones above.
TEST_F(DetailScreens, TheDemoFeedsFillTheThreeScreens) {
    auto client = vko::RESTHandler::sharedInstance();
    auto system = client->getDemoDataForContentType("ManagedSystem").childWithPath("entry.content.ManagedSystem");
    auto ms = showSystem(system);
    ASSERT_TRUE(ms);
    EXPECT_EQ(ms->title(), "Halden-01");
    // The ninth and last row is the available memory. The feed's number is shown as it is with the
    // unit added, not converted to a larger one.
    EXPECT_EQ(shownRows(*ms)[8].detail, "524288 MB");
    auto lpar = client->getDemoDataForContentType("LogicalPartition").childWithPath("entry.content.LogicalPartition");
    auto lp = push<vko::LPDetailViewController>("logicalPartitionsDetail", [&](auto& s) { s.rootXML = lpar; });
    ASSERT_TRUE(lp);
    snapshot("logicalPartitionsDetail");
    auto server = client->getDemoDataForContentType("VirtualIOServer").childWithPath("entry.content.VirtualIOServer");
    auto zumr = push<vko::ZUMRDetailViewController>("zumrDetail", [&](auto& s) { s.rootXML = server; });
    ASSERT_TRUE(zumr);
    // Index 0 is the name and index 2 the type, in the order checked for both partition screens
    // above.
    EXPECT_EQ(shownRows(*zumr)[0].detail, "io-server-a1");
    EXPECT_EQ(shownRows(*zumr)[2].detail, "Virtual I/O Server");
    snapshot("zumrDetail");
}

}  // namespace
