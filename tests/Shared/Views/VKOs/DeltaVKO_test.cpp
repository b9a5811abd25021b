// The appliance editor: its checks before anything is written, the verification that decides
// whether an entry is saved, the keychain items of the addresses involved, and the sheet's heights.
#include "Platform/Host/Run.h"
#include "Shared/Application/UIColor+Tarno.h"
#include "tests/Shared/Views/VKOs/ApplianceListTesting.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

namespace {

using appliance_testing::ApplianceListTest;

TEST(ApplianceAddressTest, OnlyHostNamesAndAddressesPass) {
    struct Case {
        const char* address;
        bool accepted;
    };
    const Case cases[] = {
        {"vko.lab.example", true}, {"vko-7", true},        {"10.1.2.3", true},    {"fe80::1", true},
        {"[2001:db8::7]", true},   {"lab.example.", true}, {"", false},           {"vko/rest", false},
        {"admin@vko", false},      {"vko:12443", false},   {"vko lab", false},    {"999.1.1.1", false},
        {"-vko", false},           {"vko..lab", false},    {"[10.1.2.3]", false}, {"vko?x=1", false},
    };
    for (const auto& c : cases) EXPECT_EQ(vko::isApplianceAddress(c.address), c.accepted) << c.address;
}

// Helpers for driving the editor over the list. A test opens the form, fills it, calls saveVKO and
// then waits, since the verification ends on the main loop. Most tests check four places
// afterwards: the list, the object context, the store on disk and the keychain.
class EditorTest : public ApplianceListTest {
protected:
    std::shared_ptr<vko::DeltaVKOViewController> openAdd() {
        list()->addVKO();
        host->advance(1);
        return editor();
    }
    // Goes through the row's swipe button, where index 1 is "Edit". The result is null when no row
    // has that name, so callers assert it before they use the form.
    std::shared_ptr<vko::DeltaVKOViewController> openEdit(const std::string& name) {
        auto cell = rowNamed(name);
        if (!cell) return nullptr;
        cell->showSwipe(swipe::Side::Right, false);
        cell->tapButton(swipe::Side::Right, 1);
        host->advance(1);
        return editor();
    }
    static void fill(const std::shared_ptr<vko::DeltaVKOViewController>& form, const std::string& name,
                     const std::string& address, const std::string& user, const std::string& pw) {
        form->nameField->setText(name);
        form->addressField->setText(address);
        form->usernameField->setText(user);
        form->passwordField->setText(pw);
    }
    static bool fieldsEnabled(const std::shared_ptr<vko::DeltaVKOViewController>& form) {
        return form->nameField->isEnabled() && form->addressField->isEnabled() && form->usernameField->isEnabled() &&
               form->passwordField->isEnabled();
    }
    // Counts the records in the object context, listed or not. That finds a record that was
    // inserted for a verification and then left behind, which the names in the list would not
    // show. A fetch without a result counts as 0.
    static size_t recordsInContext() {
        return vko::managedObjectContext()
            ->fetchAll(vko::VKO::EntityName)
            .value_or(std::vector<sys::ManagedObjectPtr>{})
            .size();
    }
    // Until the verification has ended with an error on the status line.
    bool waitForError(const std::shared_ptr<vko::DeltaVKOViewController>& form) {
        // The color tells the end of an attempt: saveVKO turns the line dark gray at once when it
        // starts to verify, so red seen afterwards belongs to this attempt and not to one before
        // it.
        return peers::runMainLoopUntil([&] { return form->statusLabel->textColor() == vko::errorRed(); }, 20);
    }
    static std::string accepted() { return peers::LocalAppliance::Options().password; }
    // The error stays in sight however long it is left; typing in a field puts it away.
    void expectErrorStaysUntilAFieldChanges(const std::shared_ptr<vko::DeltaVKOViewController>& form) {
        // The text is kept first because the sheet's height alone would not notice an error
        // replaced by another message. Call this with the error showing and the keyboard down, as
        // the height is compared without a keyboard.
        const auto shown = form->statusLabel->text();
        host->advance(30);
        EXPECT_EQ(sheetHeight(), vko::VKOListViewController::SheetHeightWithStatus) << "the error slid away";
        EXPECT_EQ(form->statusLabel->text(), shown);
        // The change is typed through the host and not set on the field, since it is the user's
        // typing that must put the error away. The keyboard is then closed, so that it adds
        // nothing to the height measured below.
        ASSERT_TRUE(host->tap(form->nameField));
        host->typeText("x");
        form->hideKeyboardOnTouch();
        host->advance(1);
        EXPECT_LT(sheetHeight(), vko::VKOListViewController::SheetHeightWithStatus) << "the error is still shown";
    }
    // The editor of a new entry for the appliance, saved once while the appliance holds its logon.
    std::shared_ptr<vko::DeltaVKOViewController> saveHeldEntry(peers::LocalAppliance& slow) {
        // The logon is slowed before the form is saved, so the verification cannot finish before
        // the caller acts. The caller has to switch the slowness off and release the held
        // requests, or the chain never goes on.
        slow.setSlowLogon(true);
        launchAndRefresh();
        auto form = openAdd();
        if (!form) return nullptr;
        fill(form, "Slow VKO", slow.address(), "operator", accepted());
        form->saveVKO();
        return form;
    }
};

TEST_F(EditorTest, RefusedEntriesWriteNothingAndTheErrorStaysUntilAFieldChanges) {
    storeVKO("Lab", "127.255.0.1", false, "operator", std::string("lab-pw"));
    launch();
    struct Case {
        const char* name;
        const char* address;
        const char* password;
        const char* error;
    };
    // In the first case the address is fine and the password is empty, so the message about
    // missing fields must win. The next four fail on the address alone. The last repeats the
    // stored address with another password, which must not replace "lab-pw" in the keychain even
    // though the entry is refused.
    const Case cases[] = {
        {"Empty", "10.2.2.2", "", "Please enter all fields"},
        {"Path", "10.2.2.2/rest", "pw", "Please enter a host name or an IP address"},
        {"User", "admin@10.2.2.2", "pw", "Please enter a host name or an IP address"},
        {"Port", "10.2.2.2:12443", "pw", "Please enter a host name or an IP address"},
        {"Spaces", "vko lab", "pw", "Please enter a host name or an IP address"},
        {"Duplicate", "127.255.0.1", "other-pw", "VKO has already been added"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto form = openAdd();
        ASSERT_TRUE(form);
        EXPECT_EQ(sheetHeight(), vko::VKOListViewController::SheetHeight);
        EXPECT_TRUE(form->creatingInstance);
        fill(form, c.name, c.address, "operator", c.password);
        form->saveVKO();
        // Read right after saveVKO, without running the main loop: these refusals come from checks
        // in the call itself, before any appliance is asked.
        EXPECT_EQ(form->statusLabel->text(), c.error);
        EXPECT_EQ(form->statusLabel->textColor(), vko::errorRed());
        EXPECT_TRUE(fieldsEnabled(form)) << "open at once to mend the entry";
        expectErrorStaysUntilAFieldChanges(form);
        EXPECT_FALSE(form->hasCreated);
        form->cancel();
        host->advance(1);
        EXPECT_FALSE(editor());
        EXPECT_EQ(listedNames(), std::vector<std::string>({"Lab"}));
        // The one record is the stored "Lab". A refused entry that had already inserted its own
        // record would make it two.
        EXPECT_EQ(recordsInContext(), 1u);
        EXPECT_EQ(password("127.255.0.1"), "lab-pw") << "the other appliance keeps its password";
        EXPECT_EQ(password("10.2.2.2"), "(none)");
    }
}

TEST_F(EditorTest, TheSheetGrowsByTheKeyboardAndBack) {
    launch();
    auto form = openAdd();
    ASSERT_TRUE(form);
    ASSERT_TRUE(host->tap(form->addressField));
    host->advance(1);
    double keyboard = host->application().keyboardFrame().height();
    ASSERT_GT(keyboard, 0);
    // The sheet grows by exactly the keyboard's height, which is read from the application and not
    // written here, as it depends on the device. The tests on heights give the host a second
    // first, so that the sheet has come to rest.
    EXPECT_EQ(sheetHeight(), vko::VKOListViewController::SheetHeight + keyboard);
    EXPECT_TRUE(form->textFieldShouldReturn(*form->addressField));
    host->advance(1);
    EXPECT_EQ(sheetHeight(), vko::VKOListViewController::SheetHeight);
    // A status line that shows stays in sight as the keyboard comes and goes.
    form->showStatusWithMessage("verifying...");
    host->advance(1);
    ASSERT_TRUE(host->tap(form->nameField));
    host->advance(1);
    EXPECT_EQ(sheetHeight(), vko::VKOListViewController::SheetHeightWithStatus + keyboard);
    form->hideKeyboardOnTouch();
    host->advance(1);
    EXPECT_EQ(sheetHeight(), vko::VKOListViewController::SheetHeightWithStatus);
    // A null target view gives window coordinates, which are what the window's height can be
    // compared with. The right sheet height alone would not prove that the line is in sight.
    auto line = form->statusLabel->convertRectToView(form->statusLabel->bounds(), nullptr);
    EXPECT_LE(line.maxY(), delegate->window()->bounds().height()) << "the status line below the window";
    form->cancel();
    host->advance(1);
}

// In the desktop window the keyboard is the desktop's own: a focused field lifts nothing, and a
// click right after it lands on the row that was under the pointer.
TEST_F(EditorTest, WithAHardwareKeyboardTheSheetStaysAndAClickFocusesTheRowUnderIt) {
    launch();
    host->application().setHardwareKeyboard(true);
    auto form = openAdd();
    ASSERT_TRUE(form);
    // The point is taken before any field has the focus. If focusing the name field moved the
    // sheet, this point would no longer lie on the password field and the click below would land
    // elsewhere.
    const gfx::Point password = host::HeadlessHost::screenPointOf(form->passwordField);
    ASSERT_TRUE(host->tap(form->nameField));
    // Short on purpose: the second click has to come right after the first, while a sheet that did
    // move would still be on its way.
    host->advance(0.05);
    EXPECT_EQ(sheetHeight(), vko::VKOListViewController::SheetHeight);
    EXPECT_TRUE(host->tap(password));
    host->advance(1);
    EXPECT_TRUE(form->passwordField->isFirstResponder());
    EXPECT_TRUE(editor()) << "the sheet is still up";
    EXPECT_EQ(sheetHeight(), vko::VKOListViewController::SheetHeight);
    EXPECT_TRUE(host->typeText("secret"));
    EXPECT_EQ(form->passwordField->text(), "secret");
    form->cancel();
    host->advance(1);
}

// The short phone: with its keyboard up the sheet stops below the list's bar, and the form's rows
// give up height so that every field and the form's own bar stay in sight.
TEST_F(EditorTest, OnTheShortPhoneTheSheetLeavesTheListsTitleInSight) {
    launch(*host::deviceProfileNamed("phone"));
    auto form = openAdd();
    ASSERT_TRUE(form);
    ASSERT_TRUE(host->tap(form->passwordField));
    host->advance(1);
    double keyboard = host->application().keyboardFrame().height();
    const auto& bar = listNavigation()->navigationBar();
    // All the positions in this test are compared in window coordinates, as the list's bar, the
    // sheet and the field lie in different views. The sheet's top may touch this edge but not pass
    // it.
    double barBottom = bar->convertRectToView(bar->bounds(), nullptr).maxY();
    auto sheet = form->view()->convertRectToView(form->view()->bounds(), nullptr);
    EXPECT_GE(sheet.minY(), barBottom) << "the sheet covers \"My VKOs\"";
    EXPECT_TRUE(form->passwordField->isFirstResponder());
    auto field = form->passwordField->convertRectToView(form->passwordField->bounds(), nullptr);
    EXPECT_LE(field.maxY(), delegate->window()->bounds().height() - keyboard) << "the last field under the keyboard";
    auto formBar = form->navigationBar->convertRectToView(form->navigationBar->bounds(), nullptr);
    EXPECT_GE(formBar.minY(), barBottom) << "the form's own bar under the list's";
    saveGalleryPicture("editor-short-phone-keyboard");
    form->hideKeyboardOnTouch();
    host->advance(1);
    EXPECT_EQ(sheetHeight(), vko::VKOListViewController::SheetHeight);
    // The rows gave up height for the keyboard, so they must have their full height again once it
    // is gone, not just the sheet.
    EXPECT_EQ(form->tableView()->rowHeight(), vko::DeltaVKOViewController::RowHeight);
    form->cancel();
    host->advance(1);
}

TEST_F(EditorTest, AnAnsweringApplianceIsListedSavedAndShownComplete) {
    peers::LocalAppliance appliance;
    launchAndRefresh();
    ASSERT_TRUE(list()->tableView->isHidden());
    auto form = openAdd();
    ASSERT_TRUE(form);
    fill(form, "Lab VKO", appliance.address(), "operator", accepted());
    form->saveVKO();
    // Saving answers at once with "verifying..." and does the rest on the main loop. By the time
    // the name is listed the text has moved on to "gathering data...", and the sheet closes
    // without a call from the test.
    EXPECT_EQ(form->statusLabel->text(), "verifying...");
    EXPECT_EQ(form->statusLabel->textColor(), gfx::Color::darkGrayColor());
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return listedNames() == std::vector<std::string>({"Lab VKO"}); }, 20));
    EXPECT_EQ(form->statusLabel->text(), "gathering data...");
    host->advance(1);
    EXPECT_FALSE(editor()) << "closed by CloseDeltaVKO";
    auto record = vko::RESTHandler::sharedInstance()->vkoList()[0];
    EXPECT_TRUE(record->completedFetch());
    EXPECT_TRUE(record->isOnline());
    EXPECT_EQ(record->version(), "V7R7.9.0.0");
    EXPECT_EQ(record->demo(), 0);
    EXPECT_EQ(password(appliance.address()), accepted());
    EXPECT_EQ(namesOnDisk(), std::vector<std::string>({"Lab VKO"}));
    EXPECT_FALSE(list()->tableView->isHidden()) << "the first appliance shows the table";
    auto cell = rowNamed("Lab VKO");
    ASSERT_TRUE(cell);
    // "Error" is the right status here: the entry was verified and its fetch completed, and the
    // status speaks of the managed systems in the appliance's stock feed, not of the logon.
    EXPECT_EQ(cell->statusLabel->text(), "Error");
    EXPECT_FALSE(cell->statusActivityIndicator->isAnimating());
    EXPECT_TRUE(std::find(sdk->lines.begin(), sdk->lines.end(), "DeltaVKOViewController instantiation") !=
                sdk->lines.end());
}

TEST_F(EditorTest, AFailedVerificationListsNothingAndARetryAddsOneRecord) {
    peers::LocalAppliance appliance;
    launchAndRefresh();
    auto form = openAdd();
    ASSERT_TRUE(form);
    fill(form, "Lab VKO", appliance.address(), "operator", "wrong");
    form->saveVKO();
    ASSERT_TRUE(waitForError(form));
    EXPECT_EQ(form->statusLabel->text(), "The appliance refused the user ID or password.");
    EXPECT_TRUE(listedNames().empty());
    EXPECT_EQ(recordsInContext(), 0u);
    EXPECT_EQ(password(appliance.address()), "(none)") << "the tried password does not stay";
    EXPECT_TRUE(std::any_of(sdk->lines.begin(), sdk->lines.end(),
                            [](const std::string& line) { return line.ends_with(" - > saveVKO:"); }));
    host->advance(2.1);
    EXPECT_TRUE(fieldsEnabled(form));
    // The password alone is replaced; the other fields still hold what was entered before the
    // failure. If the first attempt had left its record in the context, the count below would be 2
    // after this one succeeds.
    form->passwordField->setText(accepted());
    form->saveVKO();
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return !listedNames().empty(); }, 20));
    host->advance(1);
    EXPECT_EQ(listedNames(), std::vector<std::string>({"Lab VKO"}));
    EXPECT_EQ(recordsInContext(), 1u);
    EXPECT_EQ(namesOnDisk(), std::vector<std::string>({"Lab VKO"}));
}

// A port on loopback where nothing listens.
int closedLoopbackPort() {
    // The port in the address stays 0, so bind picks a free one and getsockname reads back which.
    // The socket never listens and is closed before the number is returned, so a connection to
    // that port is refused.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // The port is stored in network byte order and has to be turned round before it can be written
    // into a proxy URL.
    return ntohs(address.sin_port);
}

// The proxy every https request of the process goes through while it lives.
class ProxySetting {
public:
    // The environment belongs to the whole process, so the setting lasts as long as this object
    // and no longer. The destructor removes the variable outright, and an earlier value is not
    // brought back.
    explicit ProxySetting(const std::string& proxy) { ::setenv("https_proxy", proxy.c_str(), 1); }
    ~ProxySetting() { ::unsetenv("https_proxy"); }
};

// What a failed verification says, and that it says it whole, for as long as the user needs.
TEST_F(EditorTest, AFailedVerificationSaysWhatHappenedAndLeavesItInSight) {
    // The kinds of failure the switch below sets up. The status in a case counts for Fault::Status
    // alone and is 0 elsewhere. A wrong password and a plain 403 must end in the same sentence,
    // while 413 and 500 are named by their number.
    enum class Fault { WrongPassword, Status, Unreachable, ProxyDown };
    struct Case {
        const char* name;
        Fault fault;
        int status;
        const char* shown;
    };
    const Case cases[] = {
        {"401", Fault::WrongPassword, 0, "The appliance refused the user ID or password."},
        {"403", Fault::Status, 403, "The appliance refused the user ID or password."},
        {"413", Fault::Status, 413, "The appliance answered status 413."},
        {"500", Fault::Status, 500, "The appliance answered status 500."},
        {"unreachable", Fault::Unreachable, 0, "The appliance could not be reached."},
        {"proxy down", Fault::ProxyDown, 0, "A proxy could not be reached."},
    };
    launchAndRefresh();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        peers::LocalAppliance appliance;
        // Made anew for each case and empty unless the case needs it. It goes at the end of the
        // round, so the next case reaches its appliance without the dead proxy. The optional is
        // there because ProxySetting cannot be made without an address.
        std::optional<ProxySetting> proxy;
        std::string typedPassword = accepted();
        switch (c.fault) {
            case Fault::WrongPassword: typedPassword = "wrong"; break;
            case Fault::Status: appliance.setEveryAnswerStatus(c.status); break;
            case Fault::Unreachable: appliance.stop(); break;
            // The appliance itself is up in this case and the password is right, so the proxy is
            // the one thing that fails. The message has to blame it and not the appliance, unlike
            // in the case where the appliance was stopped.
            case Fault::ProxyDown: proxy.emplace("http://127.0.0.1:" + std::to_string(closedLoopbackPort())); break;
        }
        auto form = openAdd();
        ASSERT_TRUE(form);
        fill(form, "Lab VKO", appliance.address(), "operator", typedPassword);
        form->saveVKO();
        ASSERT_TRUE(waitForError(form));
        EXPECT_EQ(form->statusLabel->text(), c.shown);
        // The whole description shows, on the lines the status line has.
        gfx::TextStyle style;
        // The text is measured in the label's own font and at its own width, so it wraps as it
        // does on the screen. If the height needed is more than the label has, the end of the
        // sentence is cut off.
        style.font = form->statusLabel->font();
        auto& label = *form->statusLabel;
        auto whole = gfx::boundingSizeOfText(label.text().value_or(""), style, {label.bounds().width(), 0});
        EXPECT_LE(whole.height, label.bounds().height()) << "the description is cut off";
        EXPECT_TRUE(fieldsEnabled(form));
        expectErrorStaysUntilAFieldChanges(form);
        EXPECT_TRUE(listedNames().empty());
        form->cancel();
        host->advance(1);
    }
}

TEST_F(EditorTest, EditingMovesTheKeychainItemsOnlyOnceTheNewAddressAnswered) {
    peers::LocalAppliance first, second;
    storeVKO(first, "Lab VKO");
    storeVKO("Demo VKO", vko::DemoVKOAddress, true);
    launchAndRefresh();
    // The refresh has logged on to the first address and left a token there. Without it the later
    // checks that the token stays, and then goes, would prove nothing.
    ASSERT_TRUE(vko::savedTokenForAddress(first.address()));

    // A wrong password for the new address: the record keeps all it had.
    auto form = openEdit("Lab VKO");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->navigationBar->topItem()->title(), "Edit VKO");
    EXPECT_EQ(form->addressField->text(), first.address());
    EXPECT_EQ(form->passwordField->text(), accepted());
    EXPECT_FALSE(form->creatingInstance);
    fill(form, "Renamed", second.address(), "operator", "wrong");
    form->saveVKO();
    ASSERT_TRUE(waitForError(form));
    // The record is held by pointer through both attempts. The wait below watches this same object
    // take the second address, which shows that an edit changes the existing record and does not
    // put a new one in its place.
    auto record = vko::RESTHandler::sharedInstance()->vkoList()[0];
    EXPECT_EQ(record->name(), "Lab VKO");
    EXPECT_EQ(record->address(), first.address());
    EXPECT_EQ(password(first.address()), accepted());
    EXPECT_TRUE(vko::savedTokenForAddress(first.address()));
    EXPECT_EQ(password(second.address()), "(none)");

    // The right one: the record moves, and the first address keeps nothing.
    host->advance(2.1);
    form->passwordField->setText(accepted());
    form->saveVKO();
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return record->address() == second.address(); }, 20));
    host->advance(1);
    EXPECT_FALSE(editor());
    EXPECT_EQ(listedNames(), std::vector<std::string>({"Renamed", "Demo VKO"})) << "it keeps its place";
    // Password and token move together: both are gone from the first address and both are there
    // for the second. This holds because no other entry uses the first address.
    EXPECT_EQ(password(first.address()), "(none)");
    EXPECT_FALSE(vko::savedTokenForAddress(first.address()));
    EXPECT_EQ(password(second.address()), accepted());
    EXPECT_TRUE(vko::savedTokenForAddress(second.address()));
    EXPECT_EQ(namesOnDisk(), std::vector<std::string>({"Renamed", "Demo VKO"}));

    // The demo saved unchanged stays the demo, answered from the bundle.
    auto demo = openEdit("Demo VKO");
    ASSERT_TRUE(demo);
    fill(demo, "Demo VKO", vko::DemoVKOAddress, "demo", "demo");
    demo->saveVKO();
    // Saving the demo changes no name in the list, so the list cannot tell when it is done. The
    // status text is what shows that the verification has passed.
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return demo->statusLabel->text() == "gathering data..."; }, 20));
    host->advance(1);
    EXPECT_FALSE(editor());
    EXPECT_TRUE(vko::RESTHandler::sharedInstance()->vkoList()[1]->isDemo());
    EXPECT_EQ(listedNames(), std::vector<std::string>({"Renamed", "Demo VKO"}));
}

TEST_F(EditorTest, AnEntryCancelledWhileItsVerificationRunsLeavesNothingBehind) {
    peers::LocalAppliance slow;
    auto form = saveHeldEntry(slow);
    ASSERT_TRUE(form);
    // The logon must have reached the appliance before the form is cancelled. Otherwise the cancel
    // might come before the request and the test would miss the case it is about.
    ASSERT_TRUE(slow.waitForHeld(1));
    form->cancel();
    host->advance(1);
    EXPECT_FALSE(editor());
    slow.setSlowLogon(false);
    slow.releaseHeld();
    // The chain ends with the six feeds; its last step runs on the main thread after them.
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return slow.requestsTo("uom/Group").size() == 1; }, 20));
    // The tried password is removed when the chain ends and not when the form is cancelled, so it
    // has to be waited for. Work already posted to the main loop is then run through, so that the
    // empty list and store are not just read too early.
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return password(slow.address()) == "(none)"; }, 20));
    ASSERT_TRUE(peers::runMainLoopThroughPosted());
    EXPECT_TRUE(listedNames().empty());
    EXPECT_EQ(recordsInContext(), 0u);
    EXPECT_TRUE(namesOnDisk().empty());
    EXPECT_FALSE(vko::savedTokenForAddress(slow.address()));
}

TEST_F(EditorTest, TwoSavesWhileTheFirstStillVerifiesListOneRecord) {
    peers::LocalAppliance slow;
    auto form = saveHeldEntry(slow);
    ASSERT_TRUE(form);
    form->saveVKO();
    // Both logons are held at the same time, so the second save started while the first was still
    // undecided. Were they to run one after the other, the duplicate check alone could explain a
    // single record.
    ASSERT_TRUE(slow.waitForHeld(2));
    slow.setSlowLogon(false);
    slow.releaseHeld();
    // Both chains end, each with its version step on the main thread.
    auto versions = [&] {
        return std::count(sdk->lines.begin(), sdk->lines.end(), "VKOListViewController: Parsing version");
    };
    // Waits for both chains and not for the first name to appear. A count taken after one chain
    // would be 1 in any case, and a second record added by the later one would go unseen.
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return versions() == 2; }, 20));
    host->advance(1);
    EXPECT_EQ(listedNames(), std::vector<std::string>({"Slow VKO"}));
    EXPECT_EQ(recordsInContext(), 1u);
    EXPECT_EQ(namesOnDisk(), std::vector<std::string>({"Slow VKO"}));
}

}  // namespace
