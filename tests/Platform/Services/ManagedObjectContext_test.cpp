/*
 * Exercises a record store kept in SQLite: records are inserted, changed, deleted, saved and
 * fetched, then often read through a second context on the same file, which shows what reached the
 * disk. The fixture gives the tests a store path in a temporary home and collects log lines, so a
 * test can tell a quiet open from one that moved a store aside. Some tests alter the file from
 * outside the context, by SQL or raw bytes, to bring about failures.
 */
#include "Platform/Services/ManagedObjectContext.h"

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using base::Value;
using sys::AttributeType;
using sys::ManagedObject;
using sys::ManagedObjectContext;
using sys::ManagedObjectModel;
using sys::ManagedObjectPtr;

// Shared by all Appliance objects in the process, so a test that counts awakenings must set it to
// 0 first.
std::atomic<int> awakenings{0};

// A record class of its own, as an app's entity has: it moves a legacy value out on first read.
class Appliance : public ManagedObject {
protected:
    void awakeFromFetch() override {
        ++awakenings;
        // Clears the value only where there is one, so a record without a secret is not marked as
        // changed merely by being fetched.
        if (stringForKey("secret")) setValueForKey(nullptr, "secret");
    }
};

// The arguments make models that differ in one respect: without version it describes an older
// store of the same model, and with another name a foreign store with the same entities. VKO has a
// factory, so its records are Appliance objects; Note has none.
std::shared_ptr<const ManagedObjectModel> model(bool withVersion = true, std::string name = "Orvenda") {
    std::vector<sys::AttributeDescription> attributes = {
        {"name", AttributeType::String}, {"demo", AttributeType::Integer}, {"secret", AttributeType::String}};
    if (withVersion) attributes.push_back({"version", AttributeType::String});
    return std::make_shared<ManagedObjectModel>(
        std::move(name),
        std::vector<sys::EntityDescription>{
            {"VKO", attributes, [] { return std::make_shared<Appliance>(); }},
            {"Note",
             {{"text", AttributeType::String}, {"weight", AttributeType::Double}, {"done", AttributeType::Boolean}},
             nullptr}});
}

// A record without a name appears as "(none)", so a comparison of lists still shows its position.
std::vector<std::string> names(const std::vector<ManagedObjectPtr>& objects) {
    std::vector<std::string> out;
    for (const auto& object : objects) out.push_back(object->stringForKey("name").value_or("(none)"));
    return out;
}

// Runs SQL on the store file through a connection of its own (what another program would do).
void sql(const std::string& path, const std::string& statement) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    int code = sqlite3_exec(db, statement.c_str(), nullptr, nullptr, &message);
    // The message belongs to SQLite and is copied before it is freed. The connection is closed
    // before the result is checked, because a failed ASSERT returns from the function at once and
    // would leave the file open.
    std::string text = message ? message : "";
    sqlite3_free(message);
    sqlite3_close(db);
    ASSERT_EQ(code, SQLITE_OK) << text;
}

class ManagedObjectContextTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override {
        // The hook holds the fixture's address, so TearDown has to remove it before the fixture is
        // destroyed.
        base::setLogHook([this](const std::string& line) { logged.push_back(line); });
    }
    void TearDown() override { base::setLogHook(nullptr); }

    // Each call opens a new context on the same path. A failure is recorded with the store's error
    // text, but the null context is still returned, so a caller that goes on to use it must check
    // it.
    std::shared_ptr<ManagedObjectContext> open(std::shared_ptr<const ManagedObjectModel> m = model()) {
        base::ErrorPtr error;
        auto context = ManagedObjectContext::open(std::move(m), path, &error);
        EXPECT_TRUE(context) << (error ? error->description() : "");
        return context;
    }

    std::string path = home.pathFor("Documents/Orvenda.sqlite");
    std::vector<std::string> logged;
};

TEST_F(ManagedObjectContextTest, RecordsSurviveAReopenInStoreOrder) {
    {
        // The first context ends with this block, so the fetches below get new objects built from
        // the file, not the ones filled in here.
        auto context = open();
        for (const char* name : {"Alpha", "Beta", "Gamma"}) {
            auto object = context->insertNewObject<Appliance>("VKO");
            ASSERT_TRUE(object);
            object->setValueForKey(name, "name");
            // The attributes version and secret stay unset; an unset attribute must read back as
            // null after the reopen.
            object->setValueForKey(7, "demo");
        }
        auto note = context->insertNewObject("Note");
        note->setValueForKey("milk", "text");
        note->setValueForKey(1, "weight");  // an integer is a double here
        note->setValueForKey(true, "done");
        EXPECT_TRUE(context->hasChanges());
        ASSERT_TRUE(context->save());
        EXPECT_FALSE(context->hasChanges());
        EXPECT_GT(note->rowID(), 0);
    }
    auto context = open();
    auto appliances = context->fetchAll("VKO");
    ASSERT_TRUE(appliances);
    EXPECT_EQ(names(*appliances), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ((*appliances)[1]->integerForKey("demo"), 7);
    EXPECT_TRUE((*appliances)[1]->valueForKey("version").is_null());
    // The entity's factory also makes the objects for fetched rows, not just for inserted ones.
    EXPECT_TRUE(std::dynamic_pointer_cast<Appliance>((*appliances)[0]));
    auto notes = context->fetchAll("Note");
    ASSERT_EQ(notes->size(), 1u);
    EXPECT_EQ((*notes)[0]->valueForKey("weight"), Value(1.0));
    EXPECT_EQ((*notes)[0]->valueForKey("done"), Value(true));
    EXPECT_TRUE(logged.empty());
}

TEST_F(ManagedObjectContextTest, FetchSeesPendingChangesAndAnswersTheSameObjects) {
    auto context = open();
    auto kept = context->insertNewObject("VKO");
    kept->setValueForKey("Kept", "name");
    auto gone = context->insertNewObject("VKO");
    gone->setValueForKey("Gone", "name");
    ASSERT_TRUE(context->save());

    // One pending change of each kind follows: an insert, a delete and an update. The fetch lays
    // them over the stored rows Kept and Gone: Gone drops out, Kept shows its new name, and Fresh
    // comes last.
    auto fresh = context->insertNewObject("VKO");
    fresh->setValueForKey("Fresh", "name");
    context->deleteObject(gone);
    kept->setValueForKey("Kept (renamed)", "name");
    auto all = context->fetchAll("VKO");
    ASSERT_TRUE(all);
    EXPECT_EQ(names(*all), (std::vector<std::string>{"Kept (renamed)", "Fresh"}));
    EXPECT_EQ((*all)[0], kept);  // one object per row, with its unsaved change
    EXPECT_TRUE(gone->isDeleted());
    EXPECT_TRUE(fresh->isInserted());

    // An object deleted before it was ever saved simply goes.
    auto never = context->insertNewObject("VKO");
    context->deleteObject(never);
    ASSERT_TRUE(context->save());
    EXPECT_FALSE(context->hasChanges());

    // A second context knows nothing of the first one's objects, so it shows what the save wrote:
    // neither Gone nor the record that was deleted unsaved.
    auto reopened = open();
    EXPECT_EQ(names(*reopened->fetchAll("VKO")), (std::vector<std::string>{"Kept (renamed)", "Fresh"}));
}

TEST_F(ManagedObjectContextTest, ValuesAreCheckedAgainstTheModel) {
    auto context = open();
    auto object = context->insertNewObject("VKO");
    EXPECT_THROW(object->setValueForKey("x", "colour"), base::Exception);
    EXPECT_THROW(object->valueForKey("colour"), base::Exception);
    // Values are not converted between strings and numbers in either direction: 3 is refused for a
    // string attribute and "3" for an integer one.
    EXPECT_THROW(object->setValueForKey(3, "name"), base::Exception);
    EXPECT_THROW(object->setValueForKey("3", "demo"), base::Exception);
    EXPECT_THROW(context->insertNewObject("Nothing"), base::Exception);
    // A Boolean is the exception for an integer attribute: true is taken and reads as 1. Null is
    // accepted as well and clears the value.
    object->setValueForKey(true, "demo");
    EXPECT_EQ(object->integerForKey("demo"), 1);
    object->setValueForKey(nullptr, "demo");
    EXPECT_FALSE(object->integerForKey("demo"));
    base::ErrorPtr error;
    // An unknown entity is reported through the error here, whereas insertNewObject throws for the
    // same name.
    EXPECT_FALSE(context->fetchAll("Nothing", &error));
    EXPECT_TRUE(error);
}

TEST_F(ManagedObjectContextTest, AwakeFromFetchRunsOnceAndItsFixesAreSaved) {
    {
        auto context = open();
        auto object = context->insertNewObject("VKO");
        object->setValueForKey("Legacy", "name");
        object->setValueForKey("hunter2", "secret");
        ASSERT_TRUE(context->save());
    }
    // Only fetches made from here on are to be counted.
    awakenings = 0;
    auto context = open();
    auto first = context->fetchAll("VKO");
    // The second fetch answers the object already in the context, so it does not awaken again and
    // the count stays at 1.
    auto second = context->fetchAll("VKO");
    EXPECT_EQ(awakenings.load(), 1);
    EXPECT_FALSE((*first)[0]->stringForKey("secret"));
    // Clearing the secret while awakening counts as an ordinary edit: the fetch alone leaves the
    // context with something to save.
    EXPECT_TRUE(context->hasChanges());
    ASSERT_TRUE(context->save());
    auto reopened = open();
    EXPECT_FALSE((*reopened->fetchAll("VKO"))[0]->stringForKey("secret"));
}

TEST_F(ManagedObjectContextTest, AnOlderStoreGainsTheNewAttributes) {
    {
        // Creates the store without the version attribute; the block closes it before the larger
        // model opens the same file.
        auto context = open(model(false));
        context->insertNewObject("VKO")->setValueForKey("Old", "name");
        ASSERT_TRUE(context->save());
    }
    auto context = open(model(true));
    auto all = context->fetchAll("VKO");
    ASSERT_EQ(all->size(), 1u);
    EXPECT_EQ((*all)[0]->stringForKey("name"), "Old");
    (*all)[0]->setValueForKey("V8R8.7.0.0", "version");
    ASSERT_TRUE(context->save());
    // The context is a temporary that lives to the end of the full expression, so the record is
    // read while its context still exists.
    EXPECT_EQ((*open()->fetchAll("VKO"))[0]->stringForKey("version"), "V8R8.7.0.0");
    // An empty log shows that the older store was extended in place and not moved aside.
    EXPECT_TRUE(logged.empty());
}

TEST_F(ManagedObjectContextTest, AnUnopenableStoreIsMovedAsideAndAFreshOneStarted) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> spoil;
    };
    const Case cases[] = {
        {"not a database",
         [](const std::string& p) {
             // A SQLite file begins with a fixed signature, which 4096 letters x do not have.
             base::FileManager::defaultManager()->createFileAtPath(p, std::string(4096, 'x'));
         }},
        {"a store of another model",
         [](const std::string& p) {
             // The entities are the same as in the expected model, so the model's name alone has
             // to make the store foreign.
             auto other = ManagedObjectContext::open(model(true, "Elsewhere"), p);
             other->insertNewObject("VKO")->setValueForKey("Foreign", "name");
             other->save();
         }},
        {"a damaged store",
         [](const std::string& p) {
             {
                 auto context = ManagedObjectContext::open(model(), p);
                 // 200 notes of 300 characters are 60,000 bytes of text, which takes the file well
                 // past the 4096 bytes that are kept below.
                 for (int i = 0; i < 200; ++i)
                     context->insertNewObject("Note")->setValueForKey(std::string(300, 'n'), "text");
                 context->save();
             }
             // Keep the header, scribble over the pages behind it.
             auto bytes = *base::FileManager::defaultManager()->contentsAtPath(p);
             // The pattern is the low byte of i * 31: byte 4096 becomes 0, since 126,976 is 496 *
             // 256, and byte 4097 becomes 31.
             for (size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31);
             base::FileManager::defaultManager()->createFileAtPath(p, bytes);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty folder for each case keeps the number in the moved store's name at 1; leftovers
        // of the case before could take that name.
        std::filesystem::remove_all(home.pathFor("Documents"));
        std::filesystem::create_directories(home.pathFor("Documents"));
        c.spoil(path);
        // Taken before the open, to show that the store set aside keeps its bytes unchanged.
        auto spoilt = base::FileManager::defaultManager()->contentsAtPath(path);
        // SQLite looks for a rollback journal under the database's name plus "-journal", so this
        // one would be found beside a new store at the same path.
        base::FileManager::defaultManager()->createFileAtPath(path + "-journal", "stale journal");
        logged.clear();

        auto context = open();
        ASSERT_TRUE(context);
        EXPECT_EQ(logged.size(), 1u);
        EXPECT_NE(logged.front().find("Orvenda.sqlite.unreadable-1"), std::string::npos) << logged.front();
        EXPECT_EQ(base::FileManager::defaultManager()->contentsAtPath(path + ".unreadable-1"), spoilt);
        // The old journal must not stay beside the fresh store, where it would be played into it.
        EXPECT_NE(base::FileManager::defaultManager()->contentsAtPath(path + "-journal"), "stale journal");
        EXPECT_TRUE(context->fetchAll("VKO")->empty());
        context->insertNewObject("VKO")->setValueForKey("New", "name");
        EXPECT_TRUE(context->save());
        // Closes the fresh store so that the next open reads it from disk. That open must accept
        // it, which is why the log still has one line at the end.
        context.reset();
        EXPECT_EQ(names(*open()->fetchAll("VKO")), std::vector<std::string>{"New"});
        EXPECT_EQ(logged.size(), 1u);
    }
}

TEST_F(ManagedObjectContextTest, AStoreThatCannotBeMadeAnywhereIsAnError) {
    // A plain file stands where the store's folder would have to be, so moving a store aside
    // cannot help and no fresh one can be created either.
    base::FileManager::defaultManager()->createFileAtPath(home.pathFor("blocker"), "a file, not a folder");
    base::ErrorPtr error;
    auto context = ManagedObjectContext::open(model(), home.pathFor("blocker/Orvenda.sqlite"), &error);
    EXPECT_FALSE(context);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), sys::SQLiteErrorDomain);
    // The obstacle must be left alone, as it is not a store. An in-memory store needs no path and
    // still opens.
    EXPECT_TRUE(base::FileManager::defaultManager()->fileExistsAtPath(home.pathFor("blocker")));
    EXPECT_TRUE(ManagedObjectContext::openInMemory(model()));
}

TEST_F(ManagedObjectContextTest, AFailedSaveWritesNothingAndKeepsTheChangesPending) {
    auto context = open();
    auto stored = context->insertNewObject("VKO");
    stored->setValueForKey("Stored", "name");
    ASSERT_TRUE(context->save());

    // The trigger refuses inserts into VKO but lets updates pass, so a save holding one of each
    // can carry out the update and still fail as a whole.
    sql(path, "CREATE TRIGGER refuse BEFORE INSERT ON VKO BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    stored->setValueForKey("Renamed", "name");
    context->insertNewObject("VKO")->setValueForKey("Added", "name");
    base::ErrorPtr error;
    EXPECT_FALSE(context->save(&error));
    ASSERT_TRUE(error);
    EXPECT_TRUE(context->hasChanges());
    EXPECT_TRUE(stored->hasChanges());
    EXPECT_EQ(names(*open()->fetchAll("VKO")), std::vector<std::string>{"Stored"});  // the update was rolled back too

    sql(path, "DROP TRIGGER refuse;");
    // Nothing is set again before this save: the update and the insert kept from the failed one
    // are written now.
    EXPECT_TRUE(context->save());
    EXPECT_EQ(names(*open()->fetchAll("VKO")), (std::vector<std::string>{"Renamed", "Added"}));
}

}  // namespace
