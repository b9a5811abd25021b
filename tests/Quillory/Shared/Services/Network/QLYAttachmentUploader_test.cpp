// The uploader pairs a packet answer's "upload_urls" with its "overlay_urls" and sends, per issue,
// the merged picture of each screenshot archived under the issue id, deleting the archive.

#include "Platform/Foundation/FileManager.h"
#include "Quillory/Shared/Model/QLYAttachment.h"
#include "Quillory/Shared/Model/QLYIssue.h"
#include "Quillory/Shared/Model/QLYSettings.h"
#include "Quillory/Shared/Services/Network/QLYAttachmentUploader.h"
#include "Quillory/Shared/Services/Network/QLYNetworkService.h"
#include "Quillory/Shared/Services/Network/QLYRequests.h"
#include "Quillory/Shared/Services/QLYFileManagerService.h"
#include "Quillory/Shared/Services/QLYServiceFactory.h"
#include "tests/peers/LocalQAService.h"
#include "tests/peers/MainLoop.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace {

using base::Value;
using peers::LocalQAService;
using Endpoint = peers::LocalQAService::Endpoint;
using namespace qly;

// Keeps what would be sent, without sending.
class RecordingNetwork : public QLYNetworkServiceProtocol {
public:
    // Requests are kept in the order they were handed over, so a test can match a position with an
    // issue's screenshot and read the address and body. Because nothing is sent, the addresses in
    // these tests need not exist.
    std::vector<QLYMAPIRequestPtr> sent;
    void sendRequest(const QLYMAPIRequestPtr& request) override { sent.push_back(request); }
};

// The folder plays the part of a session folder: the picture files and the archives both live in
// it. A test archives screenshots under an issue id, passes in the two address dictionaries, then
// looks at what the network was given and whether the archive file is left.
class QLYAttachmentUploaderTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override {
        // The folder is created before any picture is written into it, and the store is opened on
        // the same path that the attachments receive. If the two differed, the archives and
        // pictures would be looked for in different places.
        folder = home.pathFor("Documents/Quillory/1700000000.000000");
        base::FileManager::defaultManager()->createDirectoryAtPath(folder, true);
        store = std::make_shared<QLYFileManagerService>(folder);
    }

    // Archives `count` screenshots under the issue, each merged picture holding "picture <n>".
    void archiveScreenshots(const std::string& issueId, int count) {
        std::vector<base::ObjectPtr> attachments;
        for (int i = 0; i < count; ++i) {
            // For issue "B" and the third picture this gives "B-merged-2.png" holding "picture 2".
            // The number in the content lets a test tell from a request body which screenshot was
            // sent. The base picture is only named and never written, as the upload uses the
            // merged one.
            const std::string merged = issueId + "-merged-" + std::to_string(i) + ".png";
            base::FileManager::defaultManager()->writeAtomically(folder + "/" + merged, "picture " + std::to_string(i));
            attachments.push_back(std::make_shared<QLYScreenshotAttachment>(folder, issueId + "-base.png", std::nullopt,
                                                                            gfx::Rect{}, std::nullopt, merged, "shot",
                                                                            gfx::Size{1, 1}));
        }
        // The position in this list is what later pairs a screenshot with its address. A failed
        // assertion here leaves only this helper, so the calling test would go on.
        ASSERT_TRUE(store->archiveObjects(attachments, issueId));
    }
    // An archive is a file directly in the session folder that bears the issue id as its name.
    bool archived(const std::string& issueId) const {
        return base::FileManager::defaultManager()->fileExistsAtPath(folder + "/" + issueId);
    }
    std::vector<std::string> urlsSent() const {
        std::vector<std::string> urls;
        for (const auto& request : network->sent) urls.push_back(request->urlRequest()->URL());
        return urls;
    }
    // An empty optional for the overlays stands for an answer with no "overlay_urls" at all, which
    // is different from a dictionary that lacks one issue's entry.
    void upload(Value uploads, std::optional<Value> overlays) {
        QLYAttachmentUploader::attachmentWithUploadURLDictionary(std::move(uploads), std::move(overlays), store,
                                                                 network)
            ->sendAttachments();
    }

    std::string folder;
    std::shared_ptr<QLYFileManagerService> store;
    std::shared_ptr<RecordingNetwork> network = std::make_shared<RecordingNetwork>();
};

// Pairing is tested by itself, before any archive is read. It yields a list of base and overlay
// addresses for each issue, and the sending tests below depend on how long that list is.
TEST_F(QLYAttachmentUploaderTest, PairingTable) {
    struct Case {
        const char* what;
        Value upload;
        Value overlay;
        Value pairs;
    };
    // The shorter side sets the number of pairs: with U0, U1, U2 against O0, O1 the third address
    // is left out. Two plain strings give a list of one pair, and a string against an array gives
    // none.
    const Case cases[] = {
        {"two strings", "U", "O", {{{"base", "U"}, {"overlay", "O"}}}},
        {"arrays by position",
         {"U0", "U1", "U2"},
         {"O0", "O1"},
         {{{"base", "U0"}, {"overlay", "O0"}}, {{"base", "U1"}, {"overlay", "O1"}}}},
        {"no overlay", "U", nullptr, Value::array()},
        {"mixed kinds", {"U0"}, "O", Value::array()},
        {"empty upload array", Value::array(), {"O0"}, Value::array()},
    };
    for (const auto& c : cases) {
        Value overlays = Value::object();
        // A null in the table means that the issue has no entry in the overlay dictionary, so the
        // key is left out and not stored as null.
        if (!c.overlay.is_null()) overlays["A"] = c.overlay;
        auto uploader =
            QLYAttachmentUploader::attachmentWithUploadURLDictionary(Value{{"A", c.upload}}, overlays, store, network);
        // An issue without pairs keeps its key with an empty list. It does not vanish from the
        // result.
        EXPECT_EQ(uploader->dictionaryByMergingUploadAndDownloadDictionaries(), (Value{{"A", c.pairs}})) << c.what;
    }
    // The name holds the corners of the frame and not its size: origin 10, 20 with size 30 by 40
    // ends at 10 + 30 = 40 and 20 + 40 = 60.
    EXPECT_EQ(QLYAttachmentUploader::screenshotMultipartForFrame({{10, 20}, {30, 40}}), "overlay_10_20_40_60");
}

// Issue A has one pair. Issue B has three screenshots and three upload addresses but two overlays,
// so two of its pictures go out and the total is three requests.
TEST_F(QLYAttachmentUploaderTest, OneMergedPictureForEachPairedScreenshot) {
    archiveScreenshots("A", 1);
    archiveScreenshots("B", 3);
    upload(Value{{"A", "https://127.0.0.1:1/upload/A"}, {"B", {"https://h/B0", "https://h/B1", "https://h/B2"}}},
           Value{{"A", "https://127.0.0.1:1/overlay/A"}, {"B", {"https://h/O0", "https://h/O1"}}});
    EXPECT_EQ(urlsSent(), (std::vector<std::string>{"https://127.0.0.1:1/upload/A", "https://h/B0", "https://h/B1"}));
    ASSERT_EQ(network->sent.size(), 3u);
    // Index 2 is B's second request, after A's one and B's first, so its body must hold "picture
    // 1".
    const std::string body = network->sent[2]->urlRequest()->HTTPBody().value_or("");
    EXPECT_NE(body.find("name=\"screenshot\"; filename=\"anImage.jpg\""), std::string::npos);
    EXPECT_NE(body.find("picture 1"), std::string::npos) << "position 1 of the archive";
    EXPECT_FALSE(archived("A"));
    // B's archive goes even though its third screenshot was never sent, so an unpaired picture is
    // not kept for a later try.
    EXPECT_FALSE(archived("B"));
}

// The three issues differ in one respect each. A lacks an overlay, B has a plain http address on
// another host, and C has plain http on the loopback address, which is accepted.
TEST_F(QLYAttachmentUploaderTest, UnpairedOrUnsafeAddressesUploadNothingAndArchivesStillGo) {
    archiveScreenshots("A", 1);
    archiveScreenshots("B", 1);
    archiveScreenshots("C", 1);
    upload(Value{{"A", "https://h/A"}, {"B", "http://qa.example/B"}, {"C", "http://127.0.0.1:9/C"}},
           Value{{"B", "https://h/O"}, {"C", "https://h/O"}});
    EXPECT_EQ(urlsSent(), (std::vector<std::string>{"http://127.0.0.1:9/C"}))
        << "A has no overlay entry; B would go in the clear";
    EXPECT_FALSE(archived("A"));
    EXPECT_FALSE(archived("B"));

    // No "overlay_urls" at all: nothing is sent, the archives are deleted.
    archiveScreenshots("D", 2);
    // C's request from the first half is still recorded, so it has to be cleared before the empty
    // list can say anything about D.
    network->sent.clear();
    upload(Value{{"D", {"https://h/D0", "https://h/D1"}}}, std::nullopt);
    EXPECT_TRUE(network->sent.empty());
    EXPECT_FALSE(archived("D"));

    // An id that would name a file outside the session folder reads and deletes nothing.
    base::FileManager::defaultManager()->writeAtomically(home.pathFor("Documents/Quillory/keep"), "x");
    // Taken from the session folder, "../keep" would lead to the file just written one level up,
    // which would then be deleted like an archive.
    upload(Value{{"../keep", "https://h/x"}}, Value{{"../keep", "https://h/o"}});
    EXPECT_TRUE(base::FileManager::defaultManager()->fileExistsAtPath(home.pathFor("Documents/Quillory/keep")));
}

// Here the real network service and the local service replace the recording one: a packet carrying
// an issue goes out, its answer names the addresses, and the observer starts the uploads from that
// answer.
TEST_F(QLYAttachmentUploaderTest, ThePacketAnswerOfTheLocalServiceDrivesTheUploads) {
    LocalQAService qa;
    QLYHost::setHostUrl(qa.serverURL());
    auto shot =
        std::make_shared<QLYScreenshotAttachment>(folder, std::string("b.png"), std::nullopt, gfx::Rect{}, std::nullopt,
                                                  std::string("m.png"), std::string("s"), gfx::Size{1, 1});
    QLYIssue issue(nullptr, std::string("broken"), QLYIssueTypeProblem, shot);
    base::FileManager::defaultManager()->writeAtomically(folder + "/m.png", "merged bytes");
    // The archive must use the issue's own id, since the service builds the upload addresses from
    // the ids it finds in the packet.
    ASSERT_TRUE(store->archiveObjects({shot}, issue.issueId()));

    // The packet carries the issue; the answer names its upload and overlay addresses.
    class Uploading : public QLYMAPIRequestObserver {
    public:
        std::shared_ptr<QLYFileManagerService> store;
        bool answered = false;
        // Keys missing from the answer are passed on as null values. The uploads go through the
        // same network service that delivered this answer.
        void receivedResponse(const QLYMAPIResponsePtr& response, const QLYMAPIRequestPtr&) override {
            answered = true;
            ASSERT_TRUE(response->responseSuccessFull());
            const Value& content = *response->responseContent();
            QLYAttachmentUploader::attachmentWithUploadURLDictionary(
                content.value("upload_urls", Value()), content.value("overlay_urls", Value()), store,
                QLYServiceFactory::sharedInstance().service<QLYNetworkService>(QLYNetworkServiceProtocolName))
                ->sendAttachments();
        }
    };
    auto observer = std::make_shared<Uploading>();
    observer->store = store;
    // The package takes its messages as ready JSON text, so the issue's dictionary is turned into
    // text and wrapped in brackets to make a list of one.
    auto packet = std::make_shared<QLYDataPackage>("[" + base::toJSONString(issue.dictionaryRepresentation()) + "]",
                                                   std::string("key"), std::string("p"), std::nullopt, false);
    packet->addObserver(observer);
    QLYServiceFactory::sharedInstance().service<QLYNetworkService>(QLYNetworkServiceProtocolName)->sendRequest(packet);

    // The upload starts only after the packet's answer has been delivered on the main thread, so
    // the loop has to run until the upload itself reaches the service.
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return qa.requests(Endpoint::Upload).size() == 1; }));
    const auto uploads = qa.requests(Endpoint::Upload);
    // The path ends in the screenshot's position, 0 for the single one.
    EXPECT_EQ(uploads[0].path, "/upload/" + issue.issueId() + "/0");
    ASSERT_EQ(uploads[0].parts.size(), 1u);
    EXPECT_EQ(uploads[0].parts[0].name, "screenshot");
    EXPECT_EQ(uploads[0].parts[0].filename, "anImage.jpg");
    EXPECT_EQ(uploads[0].parts[0].contentType, "image/png");
    EXPECT_EQ(uploads[0].parts[0].content, "merged bytes");
    EXPECT_TRUE(qa.requests(Endpoint::Overlay).empty()) << "the overlay address is not used";
    EXPECT_FALSE(archived(issue.issueId()));
    // The host address is global and the local service ends with this test, so it is set back for
    // later ones.
    QLYHost::setHostUrl(QLYHost::ProductionServerURL);
}

}  // namespace
