#include "Norvella/UI/Reporting/QRNCrashIssueComposer.h"

#include "Norvella/Services/Storage/QRNFileManagerService.h"
#include "Platform/Foundation/FileManager.h"

#include <algorithm>

namespace qrn {

QRNCrashIssueComposer::QRNCrashIssueComposer() : temporaryFolder_(QRNFileManagerService::norvellaTemp()) {
    base::FileManager::defaultManager()->createDirectoryAtPath(temporaryFolder_, true);
}

void QRNCrashIssueComposer::addScreenshot(const std::shared_ptr<QRNScreenshot>& screenshot) {
    if (!screenshot) return;
    const std::string& id = screenshot->screenshotId();
    const std::string baseName = id;
    const std::string mergedName = id + "_merged";
    auto files = base::FileManager::defaultManager();
    if (!files->fileExistsAtPath(temporaryFolder_ + "/" + baseName))
        files->createFileAtPath(temporaryFolder_ + "/" + baseName, screenshot->baseImage());
    files->createFileAtPath(temporaryFolder_ + "/" + mergedName, screenshot->baseImage());

    auto attachment = std::make_shared<QRNScreenshotAttachment>(temporaryFolder_, baseName, std::nullopt,
                                                                screenshot->overlayFrame(), std::nullopt, mergedName,
                                                                id, QRNSize{});
    auto same = std::find_if(attachments_.begin(), attachments_.end(),
                             [&](const auto& held) { return held->screenshotId() == id; });
    if (same != attachments_.end()) *same = attachment;
    else attachments_.push_back(attachment);
}

std::shared_ptr<QRNIssue> QRNCrashIssueComposer::issue() const {
    QRNIssue::Attachments attachments(attachments_.begin(), attachments_.end());
    return std::make_shared<QRNIssue>(debugInfo_, message_, issueType(), std::move(attachments));
}

}  // namespace qrn
