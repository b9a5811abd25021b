// Answers built to break a reader, through the network thread from the local QA service: each is a
// failed request like any malformed answer, except the one of 100,000 keys, which is an answer like
// any other. With console lines on, the answer is also masked and printed.

#include "Norvella/Services/Network/QRNDataPackage.h"
#include "Norvella/Services/Network/QRNNetworkService.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Thread.h"
#include "tests/Norvella/NorvellaTestSupport.h"
#include "tests/peers/LocalQAService.h"
#include "tests/peers/MainLoop.h"
#include "tests/support/HostileDocuments.h"

#include <gtest/gtest.h>

namespace {

using peers::LocalQAService;
using testsupport::Hostile;

// Keeps the responses in order of arrival. The test clears the list before each request, so index
// 0 belongs to the request just sent.
class Answers : public qrn::QRNMAPIRequestDelegate {
public:
    std::vector<qrn::QRNMAPIResponsePtr> responses;
    void receivedResponse(const qrn::QRNMAPIResponsePtr& response, const qrn::QRNMAPIRequestPtr&) override {
        responses.push_back(response);
    }
};

using QRNHostileAnswers = testsupport::TempHomeTest;

// Each kind of document is served twice, with console lines on and off, because printing makes the
// answer pass through masking as well as the reader.
TEST_F(QRNHostileAnswers, EachIsAFailedRequestButTheWideOneIsRead) {
    LocalQAService qa;
    auto answers = std::make_shared<Answers>();
    auto service = std::make_shared<qrn::QRNNetworkService>();
    const std::string answer = R"({"status":"OK","session_key":"secret-key-1"})";
    for (const char* debug : {"YES", "NO"}) {
        base::setEnvironmentVariable("QRN_DEBUG", debug);
        for (const auto& [name, kind] : testsupport::hostileKinds()) {
            SCOPED_TRACE(std::string(name) + ", console lines " + debug);
            // Queued before the request goes out, so the service has this reply ready when the
            // request arrives.
            qa.enqueue(LocalQAService::Endpoint::Messages,
                       peers::Reply::text(testsupport::hostileJSON(kind, answer), "application/json"));
            auto packet =
                std::make_shared<qrn::QRNDataPackage>("[]", std::string("key"), name, std::nullopt, qa.serverURL());
            packet->setDelegate(answers);
            answers->responses.clear();
            // Capture starts before the request and ends before the first ASSERT, which would
            // leave the test and keep stderr captured.
            testing::internal::CaptureStderr();
            service->sendRequest(packet);
            // The response reaches the delegate through the main loop, so the loop has to run
            // here; the limit turns a lost answer into a failure instead of a hang.
            const bool answered = peers::runMainLoopUntil([&] { return !answers->responses.empty(); }, 30);
            const std::string console = testing::internal::GetCapturedStderr();
            ASSERT_TRUE(answered);
            const auto& response = answers->responses[0];
            if (kind == Hostile::ManyKeys) {
                EXPECT_EQ(response->errorMessage(), std::nullopt);
                ASSERT_TRUE(response->responseContent());
                // The two extra keys are status and session_key from the plain answer, which must
                // survive among the added ones.
                EXPECT_EQ(response->responseContent()->size(), testsupport::HostileWidth + 2);
                EXPECT_EQ(base::stringFor(*response->responseContent(), "session_key"), "secret-key-1");
                EXPECT_EQ(console.find("secret-key-1"), std::string::npos) << "the session key is masked";
            } else {
                EXPECT_EQ(response->errorMessage(), "INTERNAL_SERVER_ERROR");
            }
        }
    }
    base::unsetEnvironmentVariable("QRN_DEBUG");
    service->cancel();
}

}  // namespace
