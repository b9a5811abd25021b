#pragma once
// An issue composer collects one report while a report screen works with it (message, rating,
// debug information and screenshots) and turns it into one QRNIssue for the live session. One
// composer per report kind is reused report after report; each sent or cancelled report resets it.
//
// Screenshot files live in the composer's temporary folder under the screenshot's id: "<id>"
// (base, JPEG), "<id>_overlay" (sketch, PNG), "<id>_thumbnail" (PNG, written at once, on the
// caller's thread) and "<id>_merged" (base with the sketch, JPEG). All but the thumbnail are
// written on the composer's own one-operation queue, which nothing cancels: the files a logged
// issue names are always complete. Files of screenshots that are removed or discarded are deleted
// on the same queue, after their writes.
//
// Locking: the writes hold the composer's lock. A reader (issue, screenshotForAttachment) first
// waits for the queue to drain and only then takes the lock; a lock holder never waits for the
// queue. The attachment list itself is changed on the main thread only.

#include "Norvella/Model/QRNDebugInfo.h"
#include "Norvella/Model/QRNIssue.h"
#include "Norvella/Model/QRNScreenshot.h"
#include "Norvella/Model/QRNScreenshotAttachment.h"
#include "Norvella/Services/Session/QRNCurrentSession.h"
#include "Norvella/Model/Session/QRNTestCycle.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Graphics/Image.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qrn {

class QRNIssueComposer : public base::Object {
public:
    static di::Requirements injectionRequires() {
        return {di::property("factory", &QRNIssueComposer::factory),
                di::property("currentSession", &QRNIssueComposer::currentSession)};
    }

    // For the injector: the SDK's temporary folder, type crash, until awakeFromInjection.
    QRNIssueComposer();
    // initWithTempDirectory:issueType:(fileManager:operationQueue:) — for use without the injector.
    QRNIssueComposer(std::string tempDirectory, QRNIssueType issueType,
                     std::shared_ptr<base::FileManager> fileManager = nullptr,
                     std::shared_ptr<base::OperationQueue> operationQueue = nullptr);
    ~QRNIssueComposer() override;

    // The live session's test cycle, defaults, the SDK's temporary folder (created), then the
    // kind's type and limit.
    void awakeFromInjection();

    QRNIssueType issueType() const { return issueType_; }
    void setIssueType(QRNIssueType issueType) { issueType_ = issueType; }
    unsigned maxNumberOfScreenshots() const { return maxNumberOfScreenshots_; }
    void setMaxNumberOfScreenshots(unsigned count) { maxNumberOfScreenshots_ = count; }
    const std::string& message() const { return message_; }
    void setMessage(std::optional<std::string> message) { message_ = std::move(message).value_or(""); }
    const std::shared_ptr<QRNDebugInfo>& debugInfo() const { return debugInfo_; }
    void setDebugInfo(std::shared_ptr<QRNDebugInfo> debugInfo) { debugInfo_ = std::move(debugInfo); }
    double rating() const { return rating_; }
    void setRating(double rating) { rating_ = rating; }
    bool isActive() const { return active_; }
    void setActive(bool active) { active_ = active; }
    // False only for a report kind that is switched off.
    virtual bool isEnabled() const { return true; }
    // Named on the testing service's report screen; kept over resets.
    const std::shared_ptr<QRNTestCycle>& selectedTestCycle() const { return selectedTestCycle_; }
    void setSelectedTestCycle(std::shared_ptr<QRNTestCycle> testCycle) { selectedTestCycle_ = std::move(testCycle); }
    // The live list, in order.
    const std::vector<std::shared_ptr<QRNScreenshotAttachment>>& attachments() const { return attachments_; }
    const std::string& tempDirectory() const { return tempDirectory_; }
    void setTempDirectory(std::string folder);
    // The older name the crash road reads.
    const std::string& temporaryFolder() const { return tempDirectory_; }
    const std::shared_ptr<base::OperationQueue>& screenshotsSaveQueue() const { return screenshotsSaveQueue_; }

    // Message empty, no debug information, rating 0, inactive; the rest is kept.
    void resetToDefaults();
    bool canAddScreenshot() const { return attachments_.size() < maxNumberOfScreenshots_; }
    // Writes the thumbnail now and queues the other files; a screenshot whose id is already in the
    // list replaces that attachment in place (its base file is kept). Does not check the limit.
    void addScreenshot(const std::shared_ptr<QRNScreenshot>& screenshot);
    // Removes it from the list and deletes its files.
    void removeAttachment(const std::shared_ptr<QRNScreenshotAttachment>& attachment);
    gfx::ImagePtr thumbnailForAttachment(const QRNScreenshotAttachment& attachment) const;
    // The screenshot as its files hold it, once they are written; none without a base file.
    std::shared_ptr<QRNScreenshot> screenshotForAttachment(const QRNScreenshotAttachment& attachment) const;
    // The issue as composed so far, once every screenshot file is written; none from a disabled
    // composer.
    std::shared_ptr<QRNIssue> issue() const;
    // Logs the issue into the live session and resets; the files go with the issue. A disabled
    // composer logs nothing.
    void reportIssue();
    // Drops the report: deletes the screenshots' files, empties the list and resets.
    void discardIssue();
    // Blocks until every queued file operation has run (not from the queue itself).
    void waitForFileOperations() const;

    static constexpr double JPEGQuality = 0.8;

    std::shared_ptr<di::ObjectFactory> factory;
    std::shared_ptr<QRNCurrentSession> currentSession;

protected:
    // The report kind's type and limit, set after injection.
    virtual void applyKindDefaults() {}

private:
    // What the queued file operations share with the composer, so that they finish even after it
    // is gone: the folder, the lock and the ids whose files must stay.
    struct Files;
    std::string pathFor(const std::string& name) const { return tempDirectory_ + "/" + name; }
    void queueDeletionOf(const std::vector<std::shared_ptr<QRNScreenshotAttachment>>& attachments);

    QRNIssueType issueType_ = QRNIssueTypeCrash;
    unsigned maxNumberOfScreenshots_ = 0;
    std::string message_;
    std::shared_ptr<QRNDebugInfo> debugInfo_;
    double rating_ = 0;
    bool active_ = false;
    std::shared_ptr<QRNTestCycle> selectedTestCycle_;
    std::vector<std::shared_ptr<QRNScreenshotAttachment>> attachments_;
    std::string tempDirectory_;
    std::shared_ptr<base::FileManager> fileManager_;
    std::shared_ptr<base::OperationQueue> screenshotsSaveQueue_;
    std::shared_ptr<Files> files_;
};

// Report Problem's composer: type problem, at most 5 screenshots.
class QRNBugIssueComposer : public QRNIssueComposer {
protected:
    void applyKindDefaults() override;
};

// Give Feedback's composer: type feedback, at most 1 screenshot.
class QRNFeedbackIssueComposer : public QRNIssueComposer {
protected:
    void applyKindDefaults() override;
};

// Answered in place of a composer whose report kind is off; it never makes an issue. A feedback
// composer by class, so that the injector can answer it for one.
class QRNDisabledIssueComposer : public QRNFeedbackIssueComposer {
public:
    bool isEnabled() const override { return false; }

protected:
    void applyKindDefaults() override {}
};

}  // namespace qrn
