// Messages by selector and the logging proxy: a send reaches the receiver's class, a proxy logs
// "called <selector>" and passes the message on unchanged.

#include "Norvella/Model/QRNLogObject.h"
#include "Norvella/Services/Session/QRNCurrentSession.h"
#include "Norvella/Services/Logging/QRNObjectLogger.h"
#include "Norvella/Utility/QRNMethodTable.h"
#include "Norvella/Services/Logging/QRNProxy.h"
#include "Platform/Foundation/Exception.h"
#include "tests/Norvella/NorvellaTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qrn;

// A receiver with one number to change, so a test can see whether a message arrived and how often.
class ProxyCounter : public base::Object {
public:
    int total = 0;
};
// Not in the method table under its own name: it answers what its base class registered.
class ProxySubCounter : public ProxyCounter {};

using AddAmount = int(ProxyCounter&, int);

// Enters the counter's method in the shared table. The static local makes this happen once per
// process, although the fixture calls it before each test.
void registerProxyCounter() {
    static bool done = [] {
        auto& table = QRNMethodTable::shared();
        // The table is keyed by the demangled class name, the same text that the proxy test
        // expects as the log tag.
        const std::string name = base::demangledClassName(typeid(ProxyCounter));
        table.registerClass(name, std::nullopt);
        table.addMethod(name, "addAmount", QRNMakeMethod<AddAmount>([](ProxyCounter& c, int amount) {
                            // Answers the new total and not the amount, so replies show that
                            // earlier messages reached the same object.
                            c.total += amount;
                            return c.total;
                        }));
        return true;
    }();
    (void)done;
}

// Stands in for the live session and keeps the log records it is given, so a test can read them
// back in order.
class ProxyKeepingSession : public QRNCurrentSession {
public:
    void logObject(std::shared_ptr<QRNDataObject> object) override {
        // Objects of another type are dropped, so the count of records is a count of log records.
        if (auto record = std::dynamic_pointer_cast<QRNLogObject>(object)) records.push_back(record);
    }
    std::vector<std::shared_ptr<QRNLogObject>> records;
};

class QRNProxyTest : public ::testing::Test {
protected:
    void SetUp() override { registerProxyCounter(); }
    qrntest::EditionStrings strings;
    std::shared_ptr<ProxyKeepingSession> session = std::make_shared<ProxyKeepingSession>();
};

TEST_F(QRNProxyTest, ASendReachesTheReceiversClass) {
    auto counter = std::make_shared<ProxyCounter>();
    EXPECT_EQ(QRNSendMessage<AddAmount>(counter, "addAmount", 2), 2);
    auto sub = std::make_shared<ProxySubCounter>();
    EXPECT_EQ(QRNSendMessage<AddAmount>(sub, "addAmount", 5), 5) << "a subclass answers its base's method";
    EXPECT_EQ(QRNSendMessage<AddAmount>(nullptr, "addAmount", 5), 0) << "a message to no object does nothing";
    EXPECT_THROW(QRNSendMessage<AddAmount>(counter, "missing", 1), base::Exception);
    EXPECT_THROW(QRNSendMessage<int(ProxyCounter&)>(counter, "addAmount"), base::Exception)
        << "another signature is another method";
}

TEST_F(QRNProxyTest, TheProxyLogsEachMessageAndPassesItOn) {
    auto counter = std::make_shared<ProxyCounter>();
    // A separate pointer of the base type, because registering replaces the pointer it is given.
    // The original stays in counter for comparison.
    base::ObjectPtr reference = counter;
    QRNObjectLogger logger;
    logger.currentSession = session;
    // Takes the pointer by reference and puts a proxy in its place, so code that goes on using it
    // sends through the proxy unawares.
    logger.registerObjectForLogging(reference);
    auto proxy = std::dynamic_pointer_cast<QRNProxy>(reference);
    ASSERT_TRUE(proxy);
    EXPECT_EQ(proxy->object(), counter);

    EXPECT_EQ(QRNSendMessage<AddAmount>(reference, "addAmount", 3), 3);
    // The counter holds 3 from the message before, so adding 4 answers 7.
    EXPECT_EQ(QRNSendMessage<AddAmount>(reference, "addAmount", 4), 7);
    EXPECT_EQ(counter->total, 7) << "the wrapped object took both";
    ASSERT_EQ(session->records.size(), 2u);
    const auto& record = session->records[0];
    EXPECT_EQ(record->logLevel(), QRNInternalLogLevelInfo);
    EXPECT_EQ(record->logType(), QRNLogTypeMethod);
    EXPECT_EQ(record->logMessage(), "called addAmount");
    // The tag names the class of the wrapped object, not that of the proxy.
    EXPECT_EQ(record->logTag(), base::demangledClassName(typeid(ProxyCounter)));
    EXPECT_EQ(record->debugInfo(), nullptr);
    EXPECT_EQ(record->dictionaryRepresentation()["data"].value("type", base::Value()), "METHOD");

    // A message the wrapped object does not take is logged, then fails as it would without the proxy.
    EXPECT_THROW(QRNSendMessage<AddAmount>(reference, "missing", 1), base::Exception);
    // The record is made before the message is passed on, so one that ends in an exception is
    // still logged.
    ASSERT_EQ(session->records.size(), 3u);
    EXPECT_EQ(session->records[2]->logMessage(), "called missing");

    // Once the start's session is gone, messages still pass, unlogged.
    session.reset();
    // The failed message left the total at 7, so 7 + 1 = 8. The fixture's session is null from
    // here on and its records can't be read any more.
    EXPECT_EQ(QRNSendMessage<AddAmount>(reference, "addAmount", 1), 8);
}

TEST_F(QRNProxyTest, NoObjectStaysNoneAndProxiesInACircleFail) {
    base::ObjectPtr none;
    QRNObjectLogger logger;
    logger.currentSession = session;
    // An empty pointer is left empty. A proxy around nothing would make a later null check pass.
    logger.registerObjectForLogging(none);
    EXPECT_EQ(none, nullptr);

    // The first proxy starts out empty, since the second has to exist before the circle can be
    // closed.
    auto first = QRNProxy::proxyWithObject(nullptr, session);
    auto second = QRNProxy::proxyWithObject(first, session);
    first->setObject(second);
    // Passing the message round the circle would not end by itself, so an exception has to come
    // instead.
    EXPECT_THROW(QRNSendMessage<AddAmount>(first, "addAmount", 1), base::Exception);
    first->setObject(nullptr);  // breaks the cycle
}

}  // namespace
