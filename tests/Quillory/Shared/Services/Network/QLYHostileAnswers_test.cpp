// Answers built to break a reader, through the older edition's network thread from the local QA
// service: each is a failed request like any malformed answer, except the one of 100,000 keys,
// which is an answer like any other. With debug lines on, the answer is also masked and printed.

#include "Platform/Foundation/Thread.h"
#include "Quillory/Shared/Model/QLYSettings.h"
#include "Quillory/Shared/Services/Network/QLYNetworkService.h"
#include "Quillory/Shared/Services/Network/QLYRequests.h"
#include "Quillory/Shared/Services/QLYNetworkServices.h"
#include "Quillory/Shared/Services/QLYServiceFactory.h"
#include "tests/Quillory/Shared/Utility/QLYDebugLogCapture.h"
#include "tests/peers/LocalQAService.h"
#include "tests/peers/MainLoop.h"
#include "tests/support/HostileDocuments.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace {

using peers::LocalQAService;
using testsupport::Hostile;
using namespace qly;

class Answers : public QLYMAPIRequestObserver {
public:
    std::vector<QLYMAPIResponsePtr> responses;
    void receivedResponse(const QLYMAPIResponsePtr& response, const QLYMAPIRequestPtr&) override {
        responses.push_back(response);
    }
};

using QLYHostileAnswers = testsupport::TempHomeTest;

TEST_F(QLYHostileAnswers, EachIsAFailedRequestButTheWideOneIsRead) {
    LocalQAService qa;
    QLYHost::setHostUrl(qa.serverURL());
    auto answers = std::make_shared<Answers>();
    auto network = QLYServiceFactory::sharedInstance().service<QLYNetworkService>(QLYNetworkServiceProtocolName);
    ASSERT_TRUE(network);
    const std::string answer = R"({"status":"OK","session_key":"secret-key-1"})";
    for (const char* debug : {"YES", "NO"}) {
        qlytest::EnvironmentSwitch lines("QLY_DEBUG", debug);
        qlytest::LogLines log;
        for (const auto& [name, kind] : testsupport::hostileKinds()) {
            SCOPED_TRACE(std::string(name) + ", debug lines " + debug);
            qa.enqueue(LocalQAService::Endpoint::Messages,
                       peers::Reply::text(testsupport::hostileJSON(kind, answer), "text/json"));
            auto packet = std::make_shared<QLYDataPackage>("[]", std::string("key"), name, std::nullopt, false);
            packet->addObserver(answers);
            answers->responses.clear();
            network->sendRequest(packet);
            ASSERT_TRUE(peers::runMainLoopUntil([&] { return !answers->responses.empty(); }, 30));
            const auto response = answers->responses[0];
            // The request keeps its observers: the log must not keep the request in turn.
            answers->responses.clear();
            if (kind == Hostile::ManyKeys) {
                EXPECT_EQ(response->errorMessage(), std::nullopt);
                ASSERT_TRUE(response->responseContent());
                EXPECT_EQ(response->responseContent()->size(), testsupport::HostileWidth + 2);
            } else {
                EXPECT_EQ(response->errorMessage(), QLYInternalServerError);
            }
        }
        for (const auto& line : log.lines()) EXPECT_EQ(line.find("secret-key-1"), std::string::npos) << "masked";
    }
    QLYHost::setHostUrl(QLYHost::ProductionServerURL);
}

}  // namespace
