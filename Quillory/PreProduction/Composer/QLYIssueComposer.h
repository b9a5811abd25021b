#pragma once
// What one problem report will hold while the report screens work on it: a message, debug
// information, an issue type and up to a maximum number of screenshots. Each screenshot's pictures
// go to files in the temporary folder as soon as it is added (PNG data without an extension, under
// its id: "<id>", "<id>_overlay", "<id>_thumbnail", "<id>_merged"); the composer keeps only their
// records and finally turns everything into one QLYIssue on the log road.
//
// The thumbnail is written at once, on the caller's thread; the other files on the composer's own
// one-operation queue, each write under the composer's recursive lock. Readers (issue,
// screenshotForAttachment) first wait for that queue to drain and only then take the lock, so a
// lock holder never waits for the queue. Everything else runs on the main thread. The composer
// never deletes a file: the session moves the files of a logged issue, and the rest go when the
// temporary folder is cleared at the next start.

#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Graphics/Image.h"
#include "Quillory/Shared/Model/QLYAttachment.h"
#include "Quillory/Shared/Model/QLYDebugInfo.h"
#include "Quillory/Shared/Model/QLYIssue.h"
#include "Quillory/Shared/Model/QLYScreenshot.h"
#include "Quillory/Shared/Model/QLYSessionDescriptor.h"

#include <memory>
#include <string>
#include <vector>

namespace qly {

class QLYIssueComposer : public base::Object {
public:
    using Attachments = std::vector<std::shared_ptr<QLYScreenshotAttachment>>;
    static constexpr int DefaultMaxNumberOfScreenshots = 5;

    // initWithTempDirectory: — creates the folder (with its parents) when nothing is at the path.
    explicit QLYIssueComposer(std::string tempDirectory);
    ~QLYIssueComposer() override;

    // Message "", no debug information, type problem; attachments, maximum and test cycle stay.
    void setDefaults();

    // Writes the thumbnail now and queues the other files; a screenshot whose id is already in the
    // list replaces that record in place (its base file is kept). The maximum is the caller's check.
    void addScreenshot(const std::shared_ptr<QLYScreenshot>& screenshot);
    bool canAddScreenshot() const { return static_cast<long>(attachments_.size()) < maxNumberOfScreenshots_; }
    // Takes the record out of the list; its files stay.
    void removeAttachment(const std::shared_ptr<QLYScreenshotAttachment>& attachment);
    // The screenshot as its files hold it, for re-editing, once every queued write has run.
    std::shared_ptr<QLYScreenshot> screenshotForAttachment(const QLYScreenshotAttachment& attachment) const;
    // The thumbnail file's image at scale 1; none when it cannot be read. Never waits.
    gfx::ImagePtr thumbnailForAttachment(const QLYScreenshotAttachment& attachment) const;
    // A new issue of everything composed so far (with its own copy of the list), once every queued
    // write has run.
    std::shared_ptr<QLYIssue> issue() const;
    // The issue goes to the log road when the run loop next waits; then the composer is discarded.
    void reportIssue();
    // Empties the list (files stay) and applies the defaults.
    void discardIssue();

    const Attachments& attachments() const { return attachments_; }
    const std::string& message() const { return message_; }
    void setMessage(std::string message) { message_ = std::move(message); }
    const std::shared_ptr<QLYDebugInfo>& debugInfo() const { return debugInfo_; }
    void setDebugInfo(std::shared_ptr<QLYDebugInfo> debugInfo) { debugInfo_ = std::move(debugInfo); }
    int issueType() const { return issueType_; }
    void setIssueType(int issueType) { issueType_ = issueType; }
    int maxNumberOfScreenshots() const { return maxNumberOfScreenshots_; }
    void setMaxNumberOfScreenshots(int count) { maxNumberOfScreenshots_ = count; }
    const std::shared_ptr<QLYTestCycle>& selectedTestCycle() const { return selectedTestCycle_; }
    void setSelectedTestCycle(std::shared_ptr<QLYTestCycle> testCycle) { selectedTestCycle_ = std::move(testCycle); }
    const std::string& tempDirectory() const { return tempDirectory_; }
    const std::shared_ptr<base::OperationQueue>& screenshotsSaveQueue() const { return screenshotsSaveQueue_; }

    // Blocks until every queued write has run (a no-op on the queue itself, which would wait for
    // itself).
    void waitForQueuedWrites() const;

private:
    // The lock, shared with the queued writes so that they finish even when the composer is gone.
    struct Lock;

    Attachments attachments_;
    std::shared_ptr<base::OperationQueue> screenshotsSaveQueue_;
    std::string tempDirectory_;
    int maxNumberOfScreenshots_ = DefaultMaxNumberOfScreenshots;
    int issueType_ = QLYIssueTypeProblem;
    std::string message_;
    std::shared_ptr<QLYDebugInfo> debugInfo_;
    std::shared_ptr<QLYTestCycle> selectedTestCycle_;
    std::shared_ptr<Lock> lock_;
};

}  // namespace qly
