#pragma once
// The composer of the CRASH issue a logged exception becomes in QA mode: debug information, the
// message and one screenshot of the screen, whose files wait in the SDK's temporary folder until
// the live session moves them into its folder. The injector makes a new one for every request.

#include "Norvella/Model/QRNDebugInfo.h"
#include "Norvella/Model/QRNIssue.h"
#include "Norvella/Model/QRNScreenshot.h"
#include "Norvella/Model/QRNScreenshotAttachment.h"
#include "Norvella/UI/Reporting/QRNIssueComposer.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qrn {

class QRNCrashIssueComposer : public QRNIssueComposer {
public:
    QRNCrashIssueComposer();

    QRNIssueType issueType() const { return QRNIssueTypeCrash; }
    void setDebugInfo(std::shared_ptr<QRNDebugInfo> debugInfo) { debugInfo_ = std::move(debugInfo); }
    void setMessage(std::optional<std::string> message) { message_ = std::move(message); }

    // Writes the screenshot's files under its id: the thumbnail ("<id>_thumbnail", PNG, made now),
    // the base image ("<id>", JPEG, unless that file exists already), the sketch ("<id>_overlay",
    // PNG, when there is one) and the base with the sketch over it ("<id>_merged", JPEG: the file
    // that is uploaded). A screenshot of the same id replaces the earlier attachment in place.
    void addScreenshot(const std::shared_ptr<QRNScreenshot>& screenshot);
    // The issue as composed so far; the files are written by the time it is made.
    std::shared_ptr<QRNIssue> issue() const;

    const std::string& temporaryFolder() const { return temporaryFolder_; }

    static constexpr double JPEGQuality = 0.8;

private:
    // Screenshots may come from several threads at once (crash paths).
    mutable std::mutex mutex_;
    std::string temporaryFolder_;
    std::shared_ptr<QRNDebugInfo> debugInfo_;
    std::optional<std::string> message_;
    std::vector<std::shared_ptr<QRNScreenshotAttachment>> attachments_;
};

}  // namespace qrn
