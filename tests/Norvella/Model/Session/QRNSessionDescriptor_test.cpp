#include "Norvella/Model/Session/QRNSessionDescriptor.h"
#include "Norvella/Model/Session/QRNUserDataModel.h"
#include "Norvella/Services/Storage/QRNFileManagerService.h"
#include "Platform/Foundation/KeyedArchiver.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace {

using base::Value;

class SingletonWelcome : public di::Module {
    void configure() override { registerSingleton<qrn::QRNWelcomeMessage>(); }
};

class DescriptorParserTest : public ::testing::Test {
protected:
    std::shared_ptr<di::Injector> injector = di::createInjector(std::make_shared<SingletonWelcome>());
    std::shared_ptr<qrn::QRNSessionDescriptorParser> parser = injector->getObject<qrn::QRNSessionDescriptorParser>();
};

TEST_F(DescriptorParserTest, ReadsEveryPartOfTheAnswer) {
    ASSERT_TRUE(parser && parser->factory && parser->welcomeMessageParser && parser->testCycleParser &&
                parser->updateDescriptorParser);
    const Value answer = {
        {"status", "OK"},
        {"session_key", "key-1"},
        {"bootstrap",
         {{"update", {{"link", "https://example.test/app"}, {"changelog", "Fixes"}}},
          {"configuration", {{"logging_level", "WARNING"}, {"condition_filter", {{"battery", true}}}}}}},
        {"rv_test_cycles", Value::array({Value{{"name", "Cycle A"}, {"id", 7}}, Value{{"name", "Cycle B"}}})},
        {"message", {{"content", "Welcome"}, {"hash", "abc"}, {"url", "https://example.test/welcome"}}},
        {"endpoints", {{"regenerate-passcode-url", "/device/reset"}}},
    };
    auto descriptor = parser->sessionDescriptorWithRawData(answer);
    EXPECT_EQ(descriptor->status, "OK");
    EXPECT_EQ(descriptor->sessionKey, "key-1");
    ASSERT_TRUE(descriptor->updateDescriptor);
    EXPECT_EQ(descriptor->updateDescriptor->updateLink, "https://example.test/app");
    EXPECT_EQ(descriptor->updateDescriptor->changeLog, "Fixes");
    EXPECT_EQ(descriptor->minimalLogLevel, qrn::QRNInternalLogLevelWarning);
    EXPECT_EQ(descriptor->conditionFilters, (Value{{"battery", true}}));
    ASSERT_EQ(descriptor->testCycles.size(), 2u);
    EXPECT_EQ(descriptor->testCycles[0]->name, "Cycle A");
    EXPECT_EQ(descriptor->testCycles[0]->cycleId, Value(7));
    EXPECT_EQ(descriptor->testCycles[1]->name, "Cycle B");
    EXPECT_FALSE(descriptor->testCycles[1]->cycleId);
    ASSERT_TRUE(descriptor->welcomeMessage);
    EXPECT_EQ(descriptor->welcomeMessage->messageString, "Welcome");
    EXPECT_EQ(descriptor->welcomeMessage->messageHash, "abc");
    EXPECT_EQ(descriptor->welcomeMessage->messageURL, "https://example.test/welcome");
    EXPECT_EQ(descriptor->endpointForName("regenerate-passcode-url"), "/device/reset");
    EXPECT_FALSE(descriptor->endpointForName("other"));
    EXPECT_EQ(descriptor->description().find("key-1"), std::string::npos);

    // New objects at every parse, but the one welcome message of the injector.
    auto again = parser->sessionDescriptorWithRawData(answer);
    EXPECT_NE(again, descriptor);
    EXPECT_NE(again->testCycles[0], descriptor->testCycles[0]);
    EXPECT_NE(again->updateDescriptor, descriptor->updateDescriptor);
    EXPECT_EQ(again->welcomeMessage, descriptor->welcomeMessage);
}

TEST_F(DescriptorParserTest, LoggingLevelFollowsTheConfiguration) {
    struct Case {
        std::optional<Value> bootstrap;
        qrn::QRNInternalLogLevel level;
    };
    const Case cases[] = {
        {std::nullopt, qrn::QRNInternalLogLevelVerbose},
        {Value::object(), qrn::QRNInternalLogLevelVerbose},
        {Value{{"configuration", Value::object()}}, qrn::QRNInternalLogLevelFatal},
        {Value{{"configuration", {{"logging_level", "VERBOSE"}}}}, qrn::QRNInternalLogLevelVerbose},
        {Value{{"configuration", {{"logging_level", "INFO"}}}}, qrn::QRNInternalLogLevelInfo},
        {Value{{"configuration", {{"logging_level", "WARNING"}}}}, qrn::QRNInternalLogLevelWarning},
        {Value{{"configuration", {{"logging_level", "ERROR"}}}}, qrn::QRNInternalLogLevelError},
        {Value{{"configuration", {{"logging_level", "FATAL"}}}}, qrn::QRNInternalLogLevelFatal},
        {Value{{"configuration", {{"logging_level", "info"}}}}, qrn::QRNInternalLogLevelFatal},
        {Value{{"configuration", {{"logging_level", 2}}}}, qrn::QRNInternalLogLevelFatal},
        {Value{{"configuration", "INFO"}}, qrn::QRNInternalLogLevelVerbose},
    };
    for (const auto& c : cases) {
        Value answer = {{"status", "OK"}};
        if (c.bootstrap) answer["bootstrap"] = *c.bootstrap;
        EXPECT_EQ(parser->sessionDescriptorWithRawData(answer)->minimalLogLevel, c.level) << answer.dump();
    }
}

TEST_F(DescriptorParserTest, MissingOrWronglyTypedValuesAreAbsent) {
    auto empty = parser->sessionDescriptorWithRawData(std::nullopt);
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->sessionKey);
    EXPECT_EQ(empty->minimalLogLevel, qrn::QRNInternalLogLevelVerbose);
    EXPECT_TRUE(empty->testCycles.empty());

    const Value wrong = {
        {"status", 1},
        {"session_key", Value::array({"k"})},
        {"bootstrap", {{"update", "now"}, {"configuration", {{"condition_filter", "all"}}}}},
        {"rv_test_cycles", Value::array({"x", Value{{"name", 5}, {"id", "7"}}})},
        {"message", "hello"},
        {"endpoints", {{"regenerate-passcode-url", 12}}},
    };
    auto descriptor = parser->sessionDescriptorWithRawData(wrong);
    EXPECT_FALSE(descriptor->status);
    EXPECT_FALSE(descriptor->sessionKey);
    EXPECT_FALSE(descriptor->updateDescriptor);
    EXPECT_FALSE(descriptor->conditionFilters);
    ASSERT_EQ(descriptor->testCycles.size(), 1u);
    EXPECT_FALSE(descriptor->testCycles[0]->name);
    EXPECT_FALSE(descriptor->testCycles[0]->cycleId);
    EXPECT_FALSE(descriptor->welcomeMessage);
    EXPECT_FALSE(descriptor->endpointForName("regenerate-passcode-url"));
    EXPECT_TRUE(parser->sessionDescriptorWithRawData(Value::array({1}))->testCycles.empty());
}

TEST(QRNUserDataModel, TakesTheDictionaryAsItComes) {
    EXPECT_EQ(qrn::QRNUserDataModel().userName, "anonymous");
    qrn::QRNUserDataModel onlyMail(Value{{"email", "a@example.com"}});
    EXPECT_EQ(onlyMail.userEmail, "a@example.com");
    EXPECT_FALSE(onlyMail.userName) << "not anonymous";
    EXPECT_FALSE(onlyMail.userPhotoUrl);
    qrn::QRNUserDataModel full(Value{{"name", "Bea"}, {"email", "b@example.com"}, {"avatar", "https://x/b.png"}});
    EXPECT_EQ(full.userPhotoUrl, "https://x/b.png");
    qrn::QRNUserDataModel other(Value{{"name", "Al"}});
    EXPECT_GT(full.compareUserNames(other), 0);
    EXPECT_LT(other.compareUserNames(full), 0);
    EXPECT_EQ(full.compareUserNames(full), 0);
}

TEST(QRNTestCycle, ArchivesNameAndIdentifier) {
    testsupport::TempHome home;
    auto cycle = qrn::QRNTestCycle::testCycleWithName(std::string("Regression"), Value(12));
    auto data = base::KeyedArchiver::archivedDataWithRootObject(cycle);
    ASSERT_TRUE(data);
    auto value = base::parseJSON(*data);
    ASSERT_TRUE(value);
    EXPECT_EQ((*value)["$class"], "QRNTestCycle");
    EXPECT_EQ((*value)["name"], "Regression");
    EXPECT_EQ((*value)["id"], 12);

    auto store = std::make_shared<qrn::QRNFileManagerService>();
    store->saveTestCycles({cycle, qrn::QRNTestCycle::testCycleWithName(std::string("No id"), std::nullopt)});
    auto read = store->testCycles();
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 2u);
    auto first = std::dynamic_pointer_cast<qrn::QRNTestCycle>((*read)[0]);
    auto second = std::dynamic_pointer_cast<qrn::QRNTestCycle>((*read)[1]);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->name, "Regression");
    EXPECT_EQ(first->cycleId, Value(12));
    EXPECT_EQ(second->name, "No id");
    EXPECT_FALSE(second->cycleId);
}

}  // namespace
