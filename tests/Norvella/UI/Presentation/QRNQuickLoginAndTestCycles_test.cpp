// The quick-login list (order, sections, photos, the tap) and the two test-cycle screens.

#include "Norvella/Model/Session/QRNUserDataModel.h"
#include "Norvella/Services/Network/QRNAttachmentUploader.h"
#include "Norvella/Services/Network/QRNAuthenticationService.h"
#include "Norvella/Services/Network/QRNDownloadUsersPhotoService.h"
#include "Norvella/Services/Screens/QRNLoginViewControllerDelegate.h"
#include "Norvella/Services/Session/QRNOldSession.h"
#include "Norvella/Services/Session/QRNSessionHandling.h"
#include "Norvella/UI/Presentation/QRNLoginScreens.h"
#include "Norvella/UI/Presentation/QRNNavigationBarContainerView.h"
#include "Norvella/UI/Presentation/QRNTableViewCell.h"
#include "Norvella/UI/Presentation/QRNTextField.h"
#include "Norvella/UI/Presentation/QuickLogin/QRNQuickLoginViewController.h"
#include "Norvella/UI/Presentation/QuickLogin/QRNSectionDesc.h"
#include "Norvella/UI/Presentation/QuickLogin/QRNZEVQuickLoginViewLayout.h"
#include "Norvella/UI/Presentation/TestCycles/QRNTestCyclesViewController.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UIKit/IndexPath.h"
#include "Platform/UIKit/NavigationBar.h"
#include "Platform/UIKit/TableView.h"
#include "Platform/UIKit/TextField.h"
#include "tests/Norvella/NorvellaTestSupport.h"
#include "tests/Norvella/UI/Presentation/LoginScreensTestSupport.h"
#include "tests/Norvella/Utility/ImageTestSupport.h"
#include "tests/support/TempHome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace qrn;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// Builds users and test cycles from literal data, opens the real screens over a recording window
// manager and reads back their tables, fields and delegate calls. The quick-login tests compare
// sections and order for list sizes around the limits, then follow a tap and a photo to the right
// row. Photo requests are only recorded, so a test delivers a photo by calling the screen itself.
// The test-cycle tests run on the same fixture under another name, with a delegate of their own
// that collects the cycles chosen.
std::shared_ptr<QRNUserDataModel> quickUser(std::optional<std::string> name, const std::string& email,
                                            bool avatar = true) {
    base::Value data = base::Value::object();
    // Without a name the key is left out altogether, which is not the same input as an empty name;
    // one test uses both.
    if (name) data["name"] = *name;
    data["email"] = email;
    // The address ends with the user's email, so a recorded request can be matched to its user.
    // Nothing is fetched from it, since the photo service is replaced.
    if (avatar) data["avatar"] = "https://127.0.0.1:9/avatars/" + email;
    return std::make_shared<QRNUserDataModel>(data);
}

std::shared_ptr<QRNUserDataModel> anonymousUser() {
    // Recognised by the special email, which the tests compare, and given no avatar, so it causes
    // no photo request.
    return quickUser(std::string("Anonymous"), QRNAnonymousUserEmail, false);
}

// n users named by letter and number, in no order.
std::vector<std::shared_ptr<QRNUserDataModel>> usersNamed(const std::vector<std::string>& names) {
    std::vector<std::shared_ptr<QRNUserDataModel>> users;
    // Walks the names backwards: "Ann", "Bob", "Cy" become Cy, Bob, Ann. A list that kept its
    // input order would fail the sorting checks.
    for (auto it = names.rbegin(); it != names.rend(); ++it) users.push_back(quickUser(*it, *it + "@example.org"));
    return users;
}

std::vector<std::string> lettered(int count, char first = 'A') {
    std::vector<std::string> names;
    // The letters repeat every five names, so 26 names give six for A (i = 0, 5, 10, 15, 20, 25)
    // and five each for B to E. Numbering starts at 10 to keep two digits, so text order within a
    // letter is also number order.
    for (int i = 0; i < count; ++i)
        names.push_back(std::string(1, static_cast<char>(first + i % 5)) + "ser " + std::to_string(10 + i));
    return names;
}

// Photos that a test hands out; every request is kept.
class HandOutPhotos : public QRNDownloadUsersPhotoService {
public:
    void downloadUserPhotoFrom(const std::string& url, unsigned long index) override {
        // Records the request and never answers. The index is the user's place in the sorted list,
        // the same one that didDownloadPhoto() takes.
        requests.push_back({url, index});
    }
    std::vector<std::pair<std::string, unsigned long>> requests;
};

class QRNQuickLoginTest : public testsupport::TempHomeTest {
protected:
    QRNQuickLoginTest() {
        // The settings are already there, because member initializers run before this body. The
        // theme comes last as it needs the injector.
        module = std::make_shared<Module>(settings);
        injector = di::createInjector(module);
        theme.emplace(injector);
    }
    struct Module : logintest::LoginScreensModule {
        using LoginScreensModule::LoginScreensModule;
        void configure() override {
            LoginScreensModule::configure();
            bindToClass<QRNDownloadUsersPhotoService>(photos);
        }
        // Created with the module, before configure() binds it, and kept as a member so that tests
        // can read the requests.
        std::shared_ptr<HandOutPhotos> photos = std::make_shared<HandOutPhotos>();
    };
    std::shared_ptr<QRNQuickLoginViewController> show(const std::vector<std::shared_ptr<QRNUserDataModel>>& users) {
        auto screen =
            QRNShowQuickLoginScreen(*injector->objectFactory(), *module->windowManager, users, nullptr, delegate);
        EXPECT_TRUE(screen);
        return screen;
    }
    static std::vector<std::string> sectionsOf(const QRNQuickLoginViewController& screen) {
        std::vector<std::string> shown;
        // Turns each section into name and count, such as "A:6". A section with no name, as in a
        // short undivided list, is written "-".
        for (const auto& s : screen.sections())
            shown.push_back(s->sectionName.value_or("-") + ":" + std::to_string(s->count));
        return shown;
    }

    qrntest::EditionStrings strings;
    imagetest::DeviceScope device;
    base::VirtualClock clock{1700000000.0};
    std::shared_ptr<QRNInternalSettings> settings = std::make_shared<QRNInternalSettings>();
    std::shared_ptr<Module> module;
    std::shared_ptr<di::Injector> injector;
    std::optional<logintest::ThemeScope> theme;
    // Owned by the fixture, because the list keeps only a weak reference to its delegate.
    std::shared_ptr<logintest::RecordingLoginDelegate> delegate = std::make_shared<logintest::RecordingLoginDelegate>();
};

TEST_F(QRNQuickLoginTest, TheListIsSortedWithTheAnonymousUserLastAndSectionedFrom26Users) {
    struct Case {
        const char* label;
        std::vector<std::shared_ptr<QRNUserDataModel>> users;
        std::vector<std::string> sections;
        size_t photoRequests;
    };
    // 26 users is the smallest list that gets sections: A has six and the other four letters five
    // each.
    auto many = usersNamed(lettered(26));
    auto manyWithAnonymous = usersNamed(lettered(25));
    // The anonymous user goes into the middle of the input, so its place at the end has to come
    // from the list. It brings the 25 others to 26 and gets a section of its own.
    manyWithAnonymous.insert(manyWithAnonymous.begin() + 3, anonymousUser());
    auto lastAlone = usersNamed(lettered(25));
    // Zed brings the count to 26 and is the only Z, which checks that a last section holding one
    // user is not dropped.
    lastAlone.push_back(quickUser(std::string("Zed"), "zed@example.org"));
    // The cases sit on both sides of two limits. Photos are requested for 24 users but not for 25,
    // and sections begin at 26, so a list of 25 has neither. The anonymous user alone asks for no
    // photo because it has no avatar.
    auto cases_ = std::vector<Case>{
        {"24 users", usersNamed(lettered(24)), {"-:24"}, 24},
        {"25 users", usersNamed(lettered(25)), {"-:25"}, 0},
        {"26 users", many, {"A:6", "B:5", "C:5", "D:5", "E:5"}, 0},
        {"26 with the anonymous one", manyWithAnonymous, {"A:5", "B:5", "C:5", "D:5", "E:5", "Anonymous:1"}, 0},
        {"a lone last letter", lastAlone, {"A:5", "B:5", "C:5", "D:5", "E:5", "Z:1"}, 0},
        {"only the anonymous user", {anonymousUser()}, {"-:1"}, 0},
    };
    for (const auto& c : cases_) {
        SCOPED_TRACE(c.label);
        // The recorder is shared by all the cases, so it is emptied to count only the requests of
        // this one.
        module->photos->requests.clear();
        auto screen = show(c.users);
        EXPECT_EQ(sectionsOf(*screen), c.sections);
        EXPECT_EQ(screen->users().size(), c.users.size());
        // Stops one short of the last user, who may be the anonymous one and is placed last
        // whatever its name. With 26 users the last pair compared is 23 and 24; with a single user
        // nothing is compared.
        for (size_t i = 1; i + 1 < screen->users().size(); ++i)
            EXPECT_LE(screen->users()[i - 1]->compareUserNames(*screen->users()[i]), 0);
        if (std::any_of(c.users.begin(), c.users.end(),
                        [](auto& u) { return u->userEmail == std::string(QRNAnonymousUserEmail); })) {
            EXPECT_EQ(screen->users().back()->userEmail, std::string(QRNAnonymousUserEmail));
        }
        EXPECT_EQ(module->photos->requests.size(), c.photoRequests);
        auto table = screen->quickLoginView()->tableView();
        EXPECT_EQ(table->numberOfSections(), static_cast<long>(c.sections.size()));
        // A list in one piece has no header; headers appear only when there is more than one
        // section.
        EXPECT_EQ(table->headerViewForSection(0) != nullptr, c.sections.size() > 1);
    }
}

TEST_F(QRNQuickLoginTest, CaseAndMissingNamesMakeTheirOwnSections) {
    // 24 users and the three added below make 27, enough for the list to be divided. Of the 24, A
    // to D have five each and E four.
    auto users = usersNamed(lettered(24));
    users.push_back(quickUser(std::string("alice"), "alice@example.org"));
    // The empty and the absent name must end up together, which gives "#" its count of 2.
    users.push_back(quickUser(std::string(""), "blank@example.org"));
    users.push_back(quickUser(std::nullopt, "nameless@example.org"));
    auto screen = show(users);
    // Nameless users sort as the empty text, first, under "#"; small letters after every capital.
    EXPECT_EQ(sectionsOf(*screen), (std::vector<std::string>{"#:2", "A:5", "B:5", "C:5", "D:5", "E:4", "a:1"}));
    EXPECT_EQ(screen->users().back()->userName, "alice");
}

TEST_F(QRNQuickLoginTest, ATapAsksForTheLoginAndClosesTheWindowAtOnce) {
    // With the anonymous user this makes 26, so there are five letter sections of five and a sixth
    // for the anonymous one.
    auto users = usersNamed(lettered(25));
    users.push_back(anonymousUser());
    auto screen = show(users);
    auto table = screen->quickLoginView()->tableView();
    auto path = ui::IndexPath::forRow(1, 2);  // the second user of the C section
    // Section 2 starts after the ten users of A and B, so its row 1 is 10 + 1 = 11 in the flat
    // list.
    EXPECT_EQ(screen->userModelForIndexPath(path), screen->users()[11]);
    screen->didSelectRowAtIndexPath(*table, path);
    // The record is the email, a slash and the password; nothing follows the slash because the
    // list sends an empty password.
    EXPECT_THAT(delegate->attempts, ElementsAre(*screen->users()[11]->userEmail + " / "));
    // The table stops taking taps after the first, so a second one cannot start another login
    // while the window closes.
    EXPECT_FALSE(table->isUserInteractionEnabled());
    EXPECT_THAT(module->windowManager->calls, ElementsAre("jump in QRNQuickLoginViewController", "dismiss"));

    // A fresh screen is needed, as the first one's table is now switched off. Section 5 is the
    // anonymous one, and its tap is recorded as "anonymous" and not as an email with a password.
    auto again = show(users);
    again->didSelectRowAtIndexPath(*again->quickLoginView()->tableView(), ui::IndexPath::forRow(0, 5));
    EXPECT_EQ(delegate->attempts.back(), "anonymous");
}

TEST_F(QRNQuickLoginTest, APhotoUpdatesExactlyItsRow) {
    auto screen = show(usersNamed({"Ann", "Bob", "Cy"}));
    // The users went in as Cy, Bob, Ann, yet the indexes follow the sorted order. This is what
    // lets a photo find its row when it arrives.
    ASSERT_THAT(module->photos->requests, ElementsAre(::testing::Pair(::testing::EndsWith("Ann@example.org"), 0u),
                                                      ::testing::Pair(::testing::EndsWith("Bob@example.org"), 1u),
                                                      ::testing::Pair(::testing::EndsWith("Cy@example.org"), 2u)));
    auto table = screen->quickLoginView()->tableView();
    table->layoutIfNeeded();
    // The loop below needs a cell for all three rows, and a table view has none for a row that is
    // out of sight, so the height is checked first.
    ASSERT_GT(table->frame().size.height, 180) << base::format("%@", table->frame());
    auto photo = gfx::Image::make(80, 80, 2);
    // Stands in for the service's answer to the request with index 1, which was Bob's.
    screen->didDownloadPhoto(photo, 1);
    EXPECT_EQ(screen->users()[1]->userPhoto, photo);
    // Laid out again so that a row reloaded for the photo has its cell before the loop asks for
    // it.
    table->layoutIfNeeded();
    for (long row = 0; row < 3; ++row) {
        auto cell =
            std::dynamic_pointer_cast<QRNTableViewCell>(table->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
        ASSERT_TRUE(cell);
        // The image is there for row 1 alone, while imageVisible() holds for the rows still
        // without a photo as well.
        EXPECT_EQ(cell->imageView()->image() != nullptr, row == 1) << row;
        EXPECT_TRUE(cell->imageVisible());
        EXPECT_EQ(cell->accessibilityHint(), "Tap to choose W2R user");
    }
}

class RecordingCycleDelegate : public base::Object,
                               public QRNTestCyclesViewControllerDelegate,
                               public QRNOfflineTestCycleViewControllerDelegate {
public:
    void testCyclesViewControllerDidSelectTestCycle(QRNTestCyclesViewController&,
                                                    const std::shared_ptr<QRNTestCycle>& cycle) override {
        // Both screens report into the same list, in the order of the taps; cancelling is counted
        // apart from it.
        chosen.push_back(cycle);
    }
    void offlineTestCycleViewControllerDidSelectTestCycle(QRNOfflineTestCycleViewController&,
                                                          const std::shared_ptr<QRNTestCycle>& cycle) override {
        chosen.push_back(cycle);
    }
    void offlineTestCycleViewControllerDidCancel(QRNOfflineTestCycleViewController&) override { ++cancelled; }
    std::vector<std::shared_ptr<QRNTestCycle>> chosen;
    int cancelled = 0;
};

using QRNTestCyclesTest = QRNQuickLoginTest;

TEST_F(QRNTestCyclesTest, TheListShowsEachCycleAndTellsTheDelegateOfEveryTap) {
    auto cycles = std::vector<std::shared_ptr<QRNTestCycle>>{
        QRNTestCycle::testCycleWithName("Smoke", base::Value(12)),
        QRNTestCycle::testCycleWithName("Fraction", base::Value(7.9)),
        QRNTestCycle::testCycleWithName("No ID", std::nullopt),
    };
    // Hides the fixture's login delegate of the same name, which does not serve these screens.
    auto delegate = std::make_shared<RecordingCycleDelegate>();
    // With no cycles there is nothing to choose, so no screen is made and no window opened. The
    // record of calls below holds a single "jump in", from the next line.
    EXPECT_FALSE(QRNShowTestCyclesScreen(*injector->objectFactory(), *module->windowManager, {}, delegate));
    auto screen = QRNShowTestCyclesScreen(*injector->objectFactory(), *module->windowManager, cycles, delegate);
    ASSERT_TRUE(screen);
    EXPECT_THAT(module->windowManager->calls, ElementsAre("jump in QRNTestCyclesViewController"));
    auto table = screen->contentView()->tableView();
    table->layoutIfNeeded();
    // A fractional ID is cut, not rounded: 7.9 shows as 7. A cycle without an ID shows 0.
    const char* details[] = {"ID: 12", "ID: 7", "ID: 0"};
    for (long row = 0; row < 3; ++row) {
        auto cell = table->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->textLabel()->text(), cycles[static_cast<size_t>(row)]->name);
        EXPECT_EQ(cell->detailTextLabel()->text(), details[row]);
    }
    EXPECT_EQ(screen->castView()->navigationBar()->items().front()->title(), "Test Cycle");
    // Tapped in reverse order, so the delegate's list shows the order of the taps and not that of
    // the rows.
    screen->didSelectRowAtIndexPath(*table, ui::IndexPath::forRow(1, 0));
    screen->didSelectRowAtIndexPath(*table, ui::IndexPath::forRow(0, 0));
    EXPECT_THAT(delegate->chosen, ElementsAre(cycles[1], cycles[0]));
    // Still only the opening call: the screen does not close itself after a tap and leaves that to
    // whoever receives the choice.
    EXPECT_THAT(module->windowManager->calls, ElementsAre("jump in QRNTestCyclesViewController"));
}

TEST_F(QRNTestCyclesTest, TheOfflineEntryEnablesDoneOnlyWithTextAndParsesTheID) {
    auto delegate = std::make_shared<RecordingCycleDelegate>();
    auto screen = QRNShowOfflineTestCycleScreen(*injector->objectFactory(), *module->windowManager, delegate);
    ASSERT_TRUE(screen);
    auto field = screen->offlineTestCycleView()->testCycleTextField;
    // The field has the focus as soon as the screen opens, so an ID can be typed without a tap.
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(field->keyboardType(), ui::KeyboardType::DecimalPad);
    auto done = screen->reportButton();
    ASSERT_TRUE(done);
    EXPECT_FALSE(done->isEnabled());
    struct Case {
        const char* typed;
        // The text is kept as the name while the ID is parsed from it, so "007" has that name but
        // the ID 7. A lone "." is text, which is enough to enable Done, but no number, so the
        // cycle has no ID.
        std::optional<base::Value> id;
    } cases[] = {{"42", base::Value(42)}, {"007", base::Value(7)}, {"3.25", base::Value(3.25)}, {".", std::nullopt}};
    for (const auto& c : cases) {
        field->setText(c.typed);
        // Setting the text from code does not raise the editing event as typing does. It is sent
        // by hand because Done is updated on it.
        field->sendActionsForControlEvents(ui::ControlEventEditingChanged);
        EXPECT_TRUE(done->isEnabled()) << c.typed;
        // The four cases use one screen, so choosing a cycle must leave it usable for the next.
        screen->didTapDoneButton();
        ASSERT_FALSE(delegate->chosen.empty());
        EXPECT_EQ(delegate->chosen.back()->name, c.typed);
        EXPECT_EQ(delegate->chosen.back()->cycleId, c.id) << c.typed;
    }
    // Emptying the field has to disable Done again, so the button follows the text both ways.
    field->setText("");
    field->sendActionsForControlEvents(ui::ControlEventEditingChanged);
    EXPECT_FALSE(done->isEnabled());
    // Counted before the cancel to show that leaving the screen hands no further cycle to the
    // delegate.
    auto before = delegate->chosen.size();
    screen->didTapCancelButton();
    EXPECT_EQ(delegate->cancelled, 1);
    EXPECT_EQ(delegate->chosen.size(), before);
}

}  // namespace
