// Screenshot uploads: the answer's URLs paired with the issue's archived attachments, one
// multipart request per screenshot carrying its merged image, the files removed once done, one
// report after the last answer, repeats after passing failures, and server keys that never name
// a file outside the SDK's own issue archives.

#include "Norvella/Model/QRNScreenshotAttachment.h"
#include "Norvella/Services/Session/QRNSessionFileManagerService.h"
#include "Norvella/Services/Network/QRNAttachmentUploader.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Format.h"
#include "tests/Norvella/LogRoadTestSupport.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace qrn;
using namespace logroadtest;

// Issue ids are 32 lowercase hexadecimal digits, and archive() uses them as file names in the
// session folder. The key test derives its rejected forms from this shape, such as 31 digits or
// capitals. The completion test also relies on issueA's upload being sent before issueB's.
constexpr const char* issueA = "0123456789abcdef0123456789abcdef";
constexpr const char* issueB = "fedcba9876543210fedcba9876543210";

// Counts the final reports instead of noting that one came, so the tests' comparison with exactly
// 1 catches a second report as well as a missing one.
class RecordingAttachmentDelegate : public base::Object, public QRNAttachmentUploaderDelegate {
public:
    void attachmentUploaderFinishedSending(const std::shared_ptr<QRNAttachmentUploader>&) override { ++finished; }
    std::atomic<int> finished{0};
};

// Each test writes real files into a session folder, archives the attachments under an issue id,
// and hands start() an answer naming that id. Requests stay in the fake network until answer() is
// called and time moves only through clock.advance(), so a test decides when each upload ends and
// when a repeat falls due.
class QRNAttachmentUploaderTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override {
        base::setEnvironmentVariable("QRN_DEBUG", "NO");
        module = std::make_shared<LogRoadModule>(settings);
        injector = di::createInjector(module);
        store = std::make_shared<QRNSessionFileManagerService>();
        // The session folder comes from this call, so it must precede any use of basePath(), on
        // which pathFor() and the attachments depend.
        store->setupWithTimestamp("1700000000.000000");
        factory = injector->getObject<QRNAttachmentUploaderFactory>();
        // The factory must have the same store the test archives into, set before an uploader is
        // made; otherwise the issue ids in the answer would lead to no archive.
        factory->fileManagerService = store;
    }

    // A new injector, network and delegate, for the next case of a table.
    void startAfresh() {
        // The module is assigned inside the argument, so uploads() reads the new network and
        // counts from zero again. Settings, store and clock are kept: files of the same tag are
        // written anew in the same folder, and time runs on from the previous case.
        injector = di::createInjector(module = std::make_shared<LogRoadModule>(settings));
        factory = injector->getObject<QRNAttachmentUploaderFactory>();
        factory->fileManagerService = store;
        delegate = std::make_shared<RecordingAttachmentDelegate>();
    }

    std::string pathFor(const std::string& name) const { return store->basePath() + "/" + name; }

    // A screenshot attachment whose four files exist; its merged image holds "image <tag>".
    std::shared_ptr<QRNScreenshotAttachment> screenshot(const std::string& tag) {
        auto shot = std::make_shared<QRNScreenshotAttachment>(
            store->basePath(), "base-" + tag + ".png", "overlay-" + tag + ".png", QRNRect{}, "thumb-" + tag + ".png",
            "merged-" + tag + ".png", "shot-" + tag, QRNSize{320, 568});
        // The names come from files(), so the files written here are the same ones that
        // filesExist() and filesGone() check later.
        for (const auto& name : shot->files()) writeFile(pathFor(name), "image " + tag);
        return shot;
    }
    void archive(const std::string& issueId, const std::vector<std::shared_ptr<QRNAttachment>>& attachments) {
        store->archiveObjects({attachments.begin(), attachments.end()}, issueId);
    }
    // Not the opposite of filesGone(): when only some of the files are removed both return false,
    // so a test that expects either one fails on a partial removal.
    bool filesExist(const std::shared_ptr<QRNScreenshotAttachment>& shot) const {
        for (const auto& name : shot->files())
            if (!fileExists(pathFor(name))) return false;
        return true;
    }
    bool filesGone(const std::shared_ptr<QRNScreenshotAttachment>& shot) const {
        for (const auto& name : shot->files())
            if (fileExists(pathFor(name))) return false;
        return true;
    }

    // Makes the uploader for an answer and starts it, with the session's retry clock if given.
    std::shared_ptr<QRNAttachmentUploader> start(const base::Value& answerContent,
                                                 std::shared_ptr<retry::RetryClock> retryClock = nullptr) {
        // Null when the answer names no URLs; callers that go on to use the uploader assert it
        // first.
        auto uploader = factory->createUploaderForResponseDictionary(answerContent);
        if (!uploader) return nullptr;
        // Clock and delegate must be in place before sendAttachments(), because an uploader with
        // nothing to send reports within that call. A null clock leaves the uploader to its own
        // repeats, a minute apart.
        uploader->retryClock = std::move(retryClock);
        uploader->setDelegate(delegate);
        uploader->sendAttachments();
        return uploader;
    }
    // Repeats are appended as requests of their own, so with two screenshots index 2 is the first
    // repeat and not a third screenshot.
    std::vector<std::shared_ptr<QRNScreenshotUploadRequest>> uploads() const {
        return module->network->requestsOf<QRNScreenshotUploadRequest>();
    }
    // URL and image of each upload, in order.
    std::vector<std::pair<std::string, std::string>> sent() const {
        std::vector<std::pair<std::string, std::string>> pairs;
        for (const auto& upload : uploads()) {
            const std::string body = upload->urlRequest()->HTTPBody().value_or("");
            // The first blank line ends the part's headers and the last CRLF followed by two
            // dashes starts the closing boundary; the image lies between. In
            // "--B\r\nH\r\n\r\nimage a\r\n--B--", start is 6 and end is 17, so the image begins at
            // 10 and has 17 - 6 - 4 = 7 characters. If either mark is missing the image is empty
            // and the comparison fails, rather than substr() throwing.
            const auto start = body.find("\r\n\r\n");
            const auto end = body.rfind("\r\n--");
            std::string image = start == std::string::npos || end == std::string::npos
                                    ? std::string()
                                    : body.substr(start + 4, end - start - 4);
            pairs.emplace_back(upload->urlRequest()->URL(), image);
        }
        return pairs;
    }

    // Declared first, so it is built before the other members and destroyed after them; whatever
    // they schedule runs on virtual time.
    base::VirtualClock clock{1700000000.0};
    std::shared_ptr<QRNInternalSettings> settings = std::make_shared<QRNInternalSettings>();
    std::shared_ptr<LogRoadModule> module;
    std::shared_ptr<di::Injector> injector;
    std::shared_ptr<QRNSessionFileManagerService> store;
    std::shared_ptr<QRNAttachmentUploaderFactory> factory;
    std::shared_ptr<RecordingAttachmentDelegate> delegate = std::make_shared<RecordingAttachmentDelegate>();
};

TEST_F(QRNAttachmentUploaderTest, OneScreenshotGoesToItsURLAndItsFilesGoAfterTheAnswer) {
    auto shot = screenshot("a");
    archive(issueA, {shot});
    // The URL is given as plain text instead of a list, which pairs it with the issue's first
    // attachment.
    auto uploader = start({{"status", "OK"}, {"upload_urls", {{issueA, "https://127.0.0.1:9/upload/1"}}}});
    ASSERT_TRUE(uploader);

    ASSERT_EQ(uploads().size(), 1u);
    EXPECT_EQ(sent()[0], std::make_pair(std::string("https://127.0.0.1:9/upload/1"), std::string("image a")));
    const std::string body = uploads()[0]->urlRequest()->HTTPBody().value_or("");
    EXPECT_NE(body.find("name=\"screenshot\"; filename=\"anImage.jpg\""), std::string::npos);
    ASSERT_TRUE(uploads()[0]->screenshotAttachment);
    EXPECT_EQ(uploads()[0]->screenshotAttachment->merged(), shot->merged());
    EXPECT_FALSE(fileExists(pathFor(issueA))) << "the attachment archive goes when the uploads start";
    // The archive is already gone here but the image files must remain until the answer, since a
    // repeat would need them.
    EXPECT_TRUE(filesExist(shot));

    answer(uploads()[0], bytesAnswer(200));
    EXPECT_TRUE(filesGone(shot));
    EXPECT_EQ(delegate->finished, 1);
    EXPECT_TRUE(uploader->currentUploadRequests().empty());
}

// Position counts over all attachments of the issue, screenshots or not. With URLs u1, u2 and
// attachments {plain, b}, u1 falls to the plain one and is dropped, so b goes to u2 and not to u1.
TEST_F(QRNAttachmentUploaderTest, URLsArePairedWithAttachmentsByPosition) {
    struct Case {
        const char* name;
        base::Value urls;
        std::vector<std::string> attachments;  // "" for an attachment that is no screenshot
        // URLs are written short here; the loop puts the same host before them in both the answer
        // and the expectation.
        std::vector<std::pair<std::string, std::string>> expected;
    } cases[] = {
        {"two URLs, one screenshot", {"u1", "u2"}, {"a"}, {{"u1", "image a"}}},
        {"the first attachment is no screenshot", {"u1", "u2"}, {"", "b"}, {{"u2", "image b"}}},
        {"one URL, two screenshots", {"u1"}, {"a", "b"}, {{"u1", "image a"}}},
        {"a URL that is not a text uses up its place", {1, "u2"}, {"a", "b"}, {{"u2", "image b"}}},
        {"URLs that are neither text nor list", {{"u", 1}}, {"a"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        injector = di::createInjector(module = std::make_shared<LogRoadModule>(settings));
        factory = injector->getObject<QRNAttachmentUploaderFactory>();
        factory->fileManagerService = store;
        std::vector<std::shared_ptr<QRNAttachment>> attachments;
        for (const auto& tag : c.attachments)
            attachments.push_back(tag.empty() ? std::make_shared<QRNAttachment>(store->basePath()) : screenshot(tag));
        archive(issueA, attachments);
        // The case is const, so the host is added to a copy. Entries that are not text stay as
        // they are, because they are what the case tests.
        base::Value urls = c.urls;
        for (auto& url : urls)
            if (url.is_string()) url = "https://127.0.0.1:9/" + url.get<std::string>();
        auto uploader = start({{"upload_urls", {{issueA, urls}}}});

        std::vector<std::pair<std::string, std::string>> expected;
        for (const auto& [url, image] : c.expected) expected.emplace_back("https://127.0.0.1:9/" + url, image);
        EXPECT_EQ(sent(), expected);
        // Ends this case's uploads, so their files are removed before the next case writes files
        // under the same tags.
        for (const auto& upload : uploads()) answer(upload, bytesAnswer(200));
    }
}

TEST_F(QRNAttachmentUploaderTest, AnUploaderIsMadeOnlyForAnswersThatNameURLs) {
    EXPECT_FALSE(factory->createUploaderForResponseDictionary(base::Value{{"status", "OK"}}));
    // An empty upload_urls object counts as naming nothing. The last call below has the same empty
    // object, and only its overlay_urls make the difference between null and an uploader.
    EXPECT_FALSE(factory->createUploaderForResponseDictionary(base::Value{{"upload_urls", base::Value::object()}}));
    EXPECT_FALSE(factory->createUploaderForResponseDictionary(base::Value{{"upload_urls", "not an object"}}));
    EXPECT_FALSE(factory->createUploaderForResponseDictionary(std::nullopt));

    // Overlay URLs alone: an uploader with nothing to send, done at once.
    auto uploader =
        start({{"upload_urls", base::Value::object()}, {"overlay_urls", {{issueA, "https://127.0.0.1:9/o"}}}});
    ASSERT_TRUE(uploader);
    EXPECT_TRUE(uploads().empty());
    EXPECT_EQ(delegate->finished, 1);
}

TEST_F(QRNAttachmentUploaderTest, KeysThatAreNotOwnIssueIdsNameNoFile) {
    // Files a hostile answer might aim at: outside the session folder and inside it.
    const std::string outside = store->basePath() + "/../victim";
    const std::string inside = pathFor("savedSessionKey.txt");
    writeFile(outside, "keep");
    store->saveSessionKey("key");
    auto shot = screenshot("a");
    // Archived under issueB so that two bad keys come close to a real archive: one lacks its last
    // digit, and the one with a leading slash would still reach the file if joined to the folder
    // path.
    archive(issueB, {shot});

    const std::string url = "https://127.0.0.1:9/u";
    start({{"upload_urls",
            {{"../victim", url},
             {"savedSessionKey.txt", url},
             {"0123456789ABCDEF0123456789ABCDEF", url},
             {std::string(issueB).substr(0, 31), url},
             {std::string("/") + issueB, url},
             {issueA, url}}}});  // the right form, but no archive of that name

    EXPECT_TRUE(uploads().empty());
    // The answer does name URLs, so an uploader is made; with every key passed over it has nothing
    // to send and reports at once.
    EXPECT_EQ(delegate->finished, 1);
    EXPECT_EQ(readFile(outside), "keep");
    EXPECT_TRUE(fileExists(inside));
    EXPECT_TRUE(fileExists(pathFor(issueB))) << "an archive the answer did not name stays";
    EXPECT_TRUE(filesExist(shot));
}

TEST_F(QRNAttachmentUploaderTest, ARefusedUploadRemovesItsFilesAtOnce) {
    auto first = screenshot("a");
    auto second = screenshot("b");
    archive(issueA, {first, second});
    auto uploader = start({{"upload_urls", {{issueA, {"https://127.0.0.1:9/1", "https://127.0.0.1:9/2"}}}}});
    ASSERT_EQ(uploads().size(), 2u);

    // The second upload is answered first, to show that files are removed per upload while the
    // report waits for the last one.
    answer(uploads()[1], bytesAnswer(404));
    EXPECT_TRUE(filesGone(second));
    EXPECT_EQ(delegate->finished, 0);
    answer(uploads()[0], bytesAnswer(200));
    EXPECT_TRUE(filesGone(first));
    EXPECT_EQ(delegate->finished, 1);

    // Ten times the repeat interval, so a repeat wrongly scheduled by the 404 would have shown up.
    clock.advance(600);
    EXPECT_EQ(uploads().size(), 2u) << "nothing is repeated";
}

// Runs without a retry clock. Four answers are the first attempt plus three repeats, sent 0, 60,
// 120 and 180 seconds after the start; the fourth failure ends the upload like a refusal, with
// files removed and the report made.
TEST_F(QRNAttachmentUploaderTest, PassingFailuresAreRepeatedAMinuteApartAtMostThreeTimes) {
    struct Case {
        const char* name;
        std::vector<QRNMAPIResponsePtr> answers;
    } cases[] = {
        {"server error, then accepted", {bytesAnswer(503), bytesAnswer(200)}},
        {"no connection four times",
         {failedExchange(base::URLErrorNotConnectedToInternet), failedExchange(base::URLErrorNotConnectedToInternet),
          failedExchange(base::URLErrorNotConnectedToInternet), failedExchange(base::URLErrorNotConnectedToInternet)}},
        {"time-out, then refused", {failedExchange(base::URLErrorTimedOut), bytesAnswer(400)}},
        {"connection refused, then server error",
         {failedExchange(base::URLErrorCannotConnectToHost), bytesAnswer(500), bytesAnswer(200)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        auto shot = screenshot("a");
        archive(issueA, {shot});
        auto uploader = start({{"upload_urls", {{issueA, "https://127.0.0.1:9/u"}}}});

        for (size_t i = 0; i < c.answers.size(); ++i) {
            ASSERT_EQ(uploads().size(), i + 1);
            EXPECT_EQ(sent()[i].second, "image a") << "every attempt carries the image";
            answer(uploads()[i], c.answers[i]);
            // The last answer is an acceptance, a refusal or the failure of the third repeat.
            // Until then the files must stay, as every repeat sends the image again.
            const bool last = i + 1 == c.answers.size();
            EXPECT_EQ(delegate->finished, last ? 1 : 0) << i;
            EXPECT_EQ(filesGone(shot), last) << i;
            if (last) break;
            // Stops one second short of the minute, then moves the last second, which pins the
            // repeat to exactly 60 seconds after the failure.
            clock.advance(59);
            EXPECT_EQ(uploads().size(), i + 1) << "not before a minute has passed";
            clock.advance(1);
        }
        clock.advance(600);
        EXPECT_EQ(uploads().size(), c.answers.size());
        EXPECT_EQ(delegate->finished, 1);
    }
}

TEST_F(QRNAttachmentUploaderTest, CompletionWaitsForARepeatedUploadOfAnotherScreenshot) {
    auto first = screenshot("a");
    auto second = screenshot("b");
    archive(issueA, {first});
    archive(issueB, {second});
    auto uploader = start({{"upload_urls", {{issueA, "https://127.0.0.1:9/a"}, {issueB, "https://127.0.0.1:9/b"}}}});
    ASSERT_EQ(uploads().size(), 2u);

    answer(uploads()[0], bytesAnswer(502));
    answer(uploads()[1], bytesAnswer(200));
    // No request is out at this moment, only a repeat waiting for its time, and that alone must
    // hold back the report.
    EXPECT_EQ(delegate->finished, 0);
    EXPECT_TRUE(filesExist(first));
    clock.advance(60);
    ASSERT_EQ(uploads().size(), 3u);
    answer(uploads()[2], bytesAnswer(200));
    EXPECT_EQ(delegate->finished, 1);
    EXPECT_TRUE(filesGone(first) && filesGone(second));
}

// With the session's retry clock: a passing failure sets it (once for uploads that failed
// together), the repeats wait for it, one probes, and the others follow once the probe is through;
// a refusal of the upload sets nothing and is not repeated.
TEST_F(QRNAttachmentUploaderTest, WithTheRetryClockRepeatsWaitForItAndOneProbesFirst) {
    auto withRetryAfter = [](long status, const char* seconds) {
        return std::make_shared<QRNMAPIResponse>(
            "", nullptr,
            std::make_shared<base::HTTPURLResponse>("https://127.0.0.1/", status,
                                                    base::HTTPURLResponse::HeaderFields{{"Retry-After", seconds}}),
            false);
    };
    struct Case {
        const char* name;
        QRNMAPIResponsePtr failure;
        // Seconds from the failure to the probe. Without Retry-After it is the clock's first wait
        // of 60; with the header it is the header's value, so 200 and 75 replace the 60.
        std::optional<double> wait;  // none: a refusal
    } cases[] = {
        {"proxy's 502", bytesAnswer(502), 60},
        {"503 with Retry-After", withRetryAfter(503, "200"), 200},
        {"504", bytesAnswer(504), 60},
        {"429 with Retry-After", withRetryAfter(429, "75"), 75},
        {"reset", failedExchange(base::URLErrorNetworkConnectionLost), 60},
        {"time-out", failedExchange(base::URLErrorTimedOut), 60},
        {"413 refusal", bytesAnswer(413), std::nullopt},
        {"401 refusal", bytesAnswer(401), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        // The random source returns 0, so no jitter is added and the wait can be checked to the
        // half second.
        auto retryClock = std::make_shared<retry::RetryClock>(60, [] { return 0.0; });
        auto first = screenshot("a");
        auto second = screenshot("b");
        archive(issueA, {first, second});
        auto uploader =
            start({{"upload_urls", {{issueA, {"https://127.0.0.1:9/1", "https://127.0.0.1:9/2"}}}}}, retryClock);
        ASSERT_EQ(uploads().size(), 2u);
        answer(uploads()[0], c.failure);
        answer(uploads()[1], c.failure);

        if (!c.wait) {
            EXPECT_FALSE(retryClock->isWaiting());
            EXPECT_EQ(delegate->finished, 1);
            EXPECT_TRUE(filesGone(first) && filesGone(second));
            clock.advance(600);
            EXPECT_EQ(uploads().size(), 2u) << "a refusal is not repeated";
            continue;
        }
        // Two uploads failed but the clock counts one failure, since both were sent before it was
        // set.
        EXPECT_EQ(retryClock->failureCount(), 1u);
        EXPECT_TRUE(filesExist(first) && filesExist(second));
        // For the case of 200 this moves 199.5 seconds, where nothing may be sent, and then the
        // remaining 0.5.
        clock.advance(*c.wait - 0.5);
        EXPECT_EQ(uploads().size(), 2u) << "nothing before the clock ends";
        clock.advance(0.5);
        ASSERT_EQ(uploads().size(), 3u) << "one upload probes";
        EXPECT_EQ(sent()[2].second, "image a");
        answer(uploads()[2], bytesAnswer(200));
        // The clock is not advanced between the probe's answer and this check, so the second
        // upload must be released by the answer itself and not by a timer.
        ASSERT_EQ(uploads().size(), 4u) << "the other follows the probe at once";
        EXPECT_EQ(sent()[3].second, "image b");
        EXPECT_FALSE(retryClock->isWaiting());
        answer(uploads()[3], bytesAnswer(200));
        EXPECT_EQ(delegate->finished, 1);
        EXPECT_TRUE(filesGone(first) && filesGone(second));
    }
}

}  // namespace
