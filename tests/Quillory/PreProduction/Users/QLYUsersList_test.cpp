// The users list: order and sections by the number of users, the photos of short lists, the
// search of long ones, and what a tap hands over.

#include "Platform/Foundation/FileManager.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Rendering.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/ScrollView.h"
#include "Platform/UIKit/SearchBar.h"
#include "Platform/UIKit/SearchDisplayController.h"
#include "Platform/UIKit/TableView.h"
#include "Platform/UIKit/TextField.h"
#include "Quillory/PreProduction/Users/QLYSectionDesc.h"
#include "Quillory/PreProduction/Users/QLYUsersSearchController.h"
#include "Quillory/PreProduction/Users/QLYUsersTableViewController.h"
#include "Quillory/PreProduction/Users/QLYUsersTableViews.h"
#include "Quillory/PreProduction/Views/QLYBasicView.h"
#include "Quillory/PreProduction/Views/QLYNavigationBarContainerView.h"
#include "Quillory/Shared/Services/QLYNetworkServices.h"
#include "tests/Quillory/PreProduction/Login/QLYLoginScreensTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace qly;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// The avatar URL ends in the e-mail, so users with different e-mails have different photo URLs,
// which cachePhotos relies on to fill one cache entry per user.
base::Value listUser(const std::string& name, const std::string& email) {
    return base::Value{{"name", name}, {"email", email}, {"avatar", "https://127.0.0.1:9/avatars/" + email}};
}

// What marks this user is the e-mail, not the name: in a sectioned list it stands under
// "Anonymous" and not under "Z".
base::Value anonymousListUser() { return listUser("Zz anonymous", QLYAnonymousUserEmail); }

// The names as given, each with its own address, in reverse order.
base::Value listOf(const std::vector<std::string>& names) {
    base::Value users = base::Value::array();
    // Names given in ascending order arrive at the screen in descending order, so a list that
    // skipped sorting would fail the order checks.
    for (auto it = names.rbegin(); it != names.rend(); ++it) users.push_back(listUser(*it, *it + "@example.org"));
    return users;
}

// Names starting with A, B, C... in runs: Adam, Anna, then B..., each letter's count given.
std::vector<std::string> namesByLetter(const std::vector<int>& perLetter) {
    std::vector<std::string> names;
    // Counts {2, 1} give "Aser 10", "Aser 11", "Bser 10". Numbering starts at 10 so that the
    // numbers have two digits for up to 90 names a letter and sort the same as text and as
    // numbers.
    for (size_t letter = 0; letter < perLetter.size(); ++letter)
        for (int i = 0; i < perLetter[letter]; ++i)
            names.push_back(std::string(1, static_cast<char>('A' + letter)) + "ser " + std::to_string(10 + i));
    return names;
}

class QLYUsersListTest : public qlylogintest::QLYScreenTest {
protected:
    // Every photo of the list is already in the photo cache, so it arrives at once.
    void cachePhotos(const base::Value& users) {
        // The service is made here only to ask where it keeps the photo of a URL. Each user must
        // have an avatar, since the result of the lookup is dereferenced unchecked.
        QLYDownloadUsersPhotoService photos;
        auto png = gfx::Image::make(8, 8, 1)->pngData();
        for (const auto& user : users)
            base::FileManager::defaultManager()->writeAtomically(
                photos.cachePathForURL(*base::stringFor(user, "avatar")),
                std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    }
    std::shared_ptr<QLYUsersTableViewController> showUsers(const base::Value& users) {
        // The cache has to be filled before the screen exists, or a short list would find no
        // photos when it looks for them.
        cachePhotos(users);
        auto screen = QLYUsersTableViewController::make(users, "1.2 (34)", nullptr);
        screen->setDelegate(delegate);
        show(screen);
        return screen;
    }
    static std::vector<std::string> sectionsOf(const QLYUsersTableViewController& screen) {
        std::vector<std::string> shown;
        for (const auto& s : screen.sections())
            shown.push_back(s->sectionName.value_or("-") + ":" + std::to_string(s->count));
        // A section without a name is written as "-", so one unnamed section of 24 users reads
        // "-:24".
        return shown;
    }
    static std::shared_ptr<QLYDefaultUsersTableView> usersView(QLYUsersTableViewController& screen) {
        return std::dynamic_pointer_cast<QLYDefaultUsersTableView>(screen.view());
    }
};

TEST_F(QLYUsersListTest, SectionsSearchAndPhotosFollowTheNumberOfUsers) {
    auto withAnonymous = [](base::Value users) {
        // Puts the anonymous user second, neither first nor last, so its place at the end of the
        // screen's list is the screen's doing. The array must hold at least one user already.
        users.insert(users.begin() + 1, anonymousListUser());
        return users;
    };
    // 25 users and two more make 27. "Bob" joins the five B names, while "alice" gets a section of
    // its own after E, because sections tell small letters from capitals.
    auto caseMix = listOf(namesByLetter({5, 5, 5, 5, 5}));
    caseMix.push_back(listUser("alice", "alice@example.org"));
    caseMix.push_back(listUser("Bob", "bob@example.org"));
    struct Case {
        const char* what;
        base::Value users;
        std::vector<std::string> sections;
        bool photos, searchBar;
    };
    // The cases sit around the limits: 24 users still have photos and no search bar, 25 have the
    // search bar and no photos but still one unnamed section, and 27 or more are split by first
    // letter.
    const Case cases[] = {
        {"3 users, the anonymous one among them", withAnonymous(listOf({"Cy", "Ann"})), {"-:3"}, true, false},
        {"24 users", listOf(namesByLetter({24})), {"-:24"}, true, false},
        {"25 users", listOf(namesByLetter({25})), {"-:25"}, false, true},
        {"30 with the anonymous one",
         withAnonymous(listOf(namesByLetter({2, 7, 7, 7, 6}))),
         {"A:2", "B:7", "C:7", "D:7", "E:6", "Anonymous:1"},
         false,
         true},
        {"a last letter of its own",
         listOf(namesByLetter({7, 7, 7, 8, 1})),
         {"A:7", "B:7", "C:7", "D:8", "E:1"},
         false,
         true},
        {"capitals before small letters", caseMix, {"A:5", "B:6", "C:5", "D:5", "E:5", "a:1"}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto screen = showUsers(c.users);
        EXPECT_EQ(sectionsOf(*screen), c.sections);
        const auto& users = screen->usersArray();
        ASSERT_EQ(users.size(), c.users.size());
        // Neighbours are compared, leaving out the pair that ends in the anonymous user, whose
        // place does not depend on its name. That it comes last is checked separately below.
        for (size_t i = 1; i < users.size(); ++i)
            if (users[i]->userEmail != std::string(QLYAnonymousUserEmail))
                EXPECT_LE(users[i - 1]->compareUserNames(*users[i]), 0) << i;
        bool anonymous = std::any_of(c.users.begin(), c.users.end(), [](const auto& u) {
            return base::stringFor(u, "email") == std::string(QLYAnonymousUserEmail);
        });
        if (anonymous)
            EXPECT_EQ(users.back()->userEmail, std::string(QLYAnonymousUserEmail)) << "last whatever its name";
        // The cache was filled for the long lists too, so a null photo there means that the list
        // leaves photos out, not that they could not be found.
        for (const auto& user : users) EXPECT_EQ(user->userPhoto != nullptr, c.photos) << *user->userName();

        auto view = usersView(*screen);
        ASSERT_TRUE(view);
        auto table = view->tableView();
        table->layoutIfNeeded();
        EXPECT_EQ(table->numberOfSections(), static_cast<long>(c.sections.size()));
        // A header appears only when there is more than one section; the single unnamed one goes
        // without.
        EXPECT_EQ(table->headerViewForSection(0) != nullptr, c.sections.size() > 1);
        auto cell =
            std::dynamic_pointer_cast<QLYUsersTableViewCell>(table->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->userFoto()->isHidden(), !c.photos);
        EXPECT_EQ(cell->userName->text(), users.front()->userName());
        EXPECT_EQ(view->usersTableContentView()->isSearchBarVisible(), c.searchBar);
        EXPECT_EQ(view->searchBar()->frame().size.height > 0, c.searchBar);
        // Holds in both layouts: without a search bar its frame has no height, and the table moves
        // up to where the bar would start.
        EXPECT_EQ(table->frame().minY(), view->searchBar()->frame().maxY());
    }
}

TEST_F(QLYUsersListTest, ARowLogsInAsItsUserWithAnEmptyPasswordOrAnonymously) {
    auto users = listOf(namesByLetter({2, 7, 7, 7, 6}));
    users.push_back(anonymousListUser());
    auto screen = showUsers(users);
    auto table = usersView(*screen)->tableView();
    // The A section holds 2 users and B holds 7, so row 1 of the third section is index 2 + 7 + 1
    // = 10 in the flat array, the user named "Cser 11".
    auto path = ui::IndexPath::forRow(1, 2);  // the second user of the C section
    ASSERT_EQ(screen->userModelForIndexPath(path), screen->usersArray()[10]);
    screen->didSelectRowAtIndexPath(*table, path);
    EXPECT_THAT(delegate->attempts, ElementsAre("'Cser 11@example.org' / ''"));
    EXPECT_FALSE(table->isUserInteractionEnabled()) << "no second choice";
    EXPECT_FALSE(shown());

    // A new screen, because the first one is gone after its choice. The delegate is the same and
    // its attempts add up, hence the look at the last one. Section 5 follows A to E and is the
    // anonymous user's.
    auto again = showUsers(users);
    again->didSelectRowAtIndexPath(*usersView(*again)->tableView(), ui::IndexPath::forRow(0, 5));
    EXPECT_EQ(delegate->attempts.back(), "anonymous");
}

TEST_F(QLYUsersListTest, SearchMatchesTheStartOfANameTokenInAnyCase) {
    // The 26 filler names all begin with "Aser" and a number, so none of them matches the searches
    // below. With the two real names there are 28 users, enough for a search controller.
    auto users = listOf(namesByLetter({26}));
    users.push_back(listUser("John Smith", "john@example.org"));
    users.push_back(listUser("Mary Jones", "mary@example.org"));
    auto screen = showUsers(users);
    auto search = screen->searchController();
    ASSERT_TRUE(search);
    // Reads the filtered users anew at each call, so it can be used again after every change of
    // the text.
    auto names = [&] {
        std::vector<std::string> found;
        for (const auto& user : search->filteredUsers()) found.push_back(*user->userName());
        return found;
    };
    EXPECT_EQ(search->filteredUsers().size(), screen->usersArray().size()) << "everyone until a search";

    auto bar = usersView(*screen)->searchBar();
    auto container = usersView(*screen)->containerView();
    // The search starts with a real tap, and the second that follows gives the navigation bar time
    // to fade out before its alpha is read.
    ASSERT_TRUE(host.tap(bar));
    host.advance(1.0);
    EXPECT_EQ(container->navigationBar()->alpha(), 0) << "the bar makes way for the search";
    for (const char* text : {"jo", "JO"}) {
        bar->setText(text);
        EXPECT_THAT(names(), ElementsAre("John Smith", "Mary Jones")) << text;
    }
    // "john s" spans two tokens, "John" and "Smith", and neither starts with it. "jo" did find
    // "Mary Jones", through her second token.
    bar->setText("john s");
    EXPECT_TRUE(search->filteredUsers().empty()) << "the text is matched against single tokens";
    bar->setText("mar");
    auto results = search->searchResultsTableView();
    // The results table must be on screen and laid out, because the tap below goes through the
    // host to the cell itself, unlike the direct didSelectRowAtIndexPath calls in the test above.
    ASSERT_TRUE(results->superview());
    results->layoutIfNeeded();
    auto cell =
        std::dynamic_pointer_cast<QLYUsersTableViewCell>(results->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->userFoto()->isHidden());
    ASSERT_TRUE(host.tap(cell));
    EXPECT_THAT(delegate->attempts, ElementsAre("'mary@example.org' / ''"));
    EXPECT_FALSE(shown());
}

TEST_F(QLYUsersListTest, TheSearchFieldShowsNoSquareCornersOutsideItsRoundedBox) {
    auto screen = showUsers(listOf(namesByLetter({26})));
    auto field = usersView(*screen)->searchBar()->searchField();
    // Converting to a null view gives window coordinates, which match the picture of the whole
    // screen.
    const gfx::Rect box = field->convertRectToView(field->bounds(), nullptr);
    auto picture = ui::snapshotScreen();
    ASSERT_TRUE(picture);
    // Pixels per point, needed because the corners are in points while colorAt takes pixels.
    const double scale = picture->pixelWidth() / ui::Screen::mainScreen()->bounds().size.width;
    // Half a point inside the box at each corner: within the field's rectangle, yet outside the
    // curve of its rounded outline, so the background should show there.
    const gfx::Point corners[] = {{box.minX() + 0.5, box.minY() + 0.5},
                                  {box.maxX() - 0.5, box.minY() + 0.5},
                                  {box.minX() + 0.5, box.maxY() - 0.5},
                                  {box.maxX() - 0.5, box.maxY() - 0.5}};
    for (const auto& corner : corners) {
        const auto c = picture->colorAt(static_cast<int>(corner.x * scale), static_cast<int>(corner.y * scale));
        // Pure white adds up to 3.0. The limit lets through a light background such as 0.96 in
        // each channel, which makes 2.88.
        EXPECT_LT(c.red + c.green + c.blue, 2.9) << "white at " << corner.x << "," << corner.y;
    }
}

TEST_F(QLYUsersListTest, ATapOnTheLogoEndsTheSearchAndBringsTheBarBack) {
    auto screen = showUsers(listOf(namesByLetter({26})));
    auto view = usersView(*screen);
    ASSERT_TRUE(host.tap(view->searchBar()));
    view->searchBar()->setText("us");
    ASSERT_TRUE(screen->searchController()->isActive());
    // The search is ended by calling hideSearch directly, not by a tap. It has to undo three
    // things: the active state, the faded navigation bar and the typed text.
    screen->hideSearch();
    host.advance(1.0);
    EXPECT_FALSE(screen->searchController()->isActive());
    EXPECT_EQ(view->containerView()->navigationBar()->alpha(), 1);
    EXPECT_EQ(view->searchBar()->text(), "");
}

TEST_F(QLYUsersListTest, APhotoThatArrivesLaterShowsInItsRow) {
    auto screen = showUsers(listOf({"Ann", "Bob", "Cy"}));
    // showUsers has cached the photos and a short list loads them, so they are cleared and the
    // table reloaded; otherwise all three rows would have an image before the late one arrives.
    for (const auto& user : screen->usersArray()) user->userPhoto = nullptr;
    auto table = usersView(*screen)->tableView();
    table->reloadData();
    table->layoutIfNeeded();
    auto photo = gfx::Image::make(50, 50, 2);
    // The second argument is the user's row. Row 1 gets the photo, while row 7 of a three-row list
    // must be ignored without disturbing the others.
    screen->didDownloadPhoto(photo, 1);
    screen->didDownloadPhoto(photo, 7);  // no such row
    table->layoutIfNeeded();
    for (long row = 0; row < 3; ++row) {
        auto cell = std::dynamic_pointer_cast<QLYUsersTableViewCell>(
            table->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->userFoto()->image() != nullptr, row == 1) << row;
        // The name starts at 74 in rows without a photo as well, so it does not jump when a photo
        // arrives.
        EXPECT_EQ(cell->userName->frame().minX(), 74) << "beside the photo";
    }
}

}  // namespace
