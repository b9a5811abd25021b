#pragma once
// Uploads the screenshots of the issues a packet answer names: the answer's "upload_urls" and
// "overlay_urls" (issue id to one address or an array of them) are paired per issue, and each
// pair's upload address gets the merged picture of the screenshot archived at that position under
// the issue id in the session folder. The uploads go to the network service it is given; a
// session gives itself, so that they go through its retry clock (Session/QLYSession.h).

#include "Platform/Foundation/Value.h"
#include "Platform/Graphics/Geometry.h"

#include <memory>
#include <optional>
#include <string>

namespace qly {

class QLYFileManagerService;
class QLYNetworkServiceProtocol;
class QLYScreenshotAttachment;

class QLYAttachmentUploader {
public:
    // attachmentWithUploadURLDictionary:overlayURLDictionary:fileManagerService:networkService:
    static std::shared_ptr<QLYAttachmentUploader> attachmentWithUploadURLDictionary(
        std::optional<base::Value> uploadURLDictionary, std::optional<base::Value> overlayURLDictionary,
        std::shared_ptr<QLYFileManagerService> fileManager, std::shared_ptr<QLYNetworkServiceProtocol> networkService);

    // Pairs the addresses and sends what they cover.
    void sendAttachments();

    // Issue id to an array of {"base": upload address, "overlay": overlay address}: one pair for
    // two strings, pairs by position for two arrays, none for anything else.
    base::Value dictionaryByMergingUploadAndDownloadDictionaries() const;
    // The issue's archived attachments; none when there is no such archive.
    std::optional<std::vector<std::shared_ptr<class QLYAttachment>>> attachmentsForIssueId(
        const std::string& issueId) const;
    // Per issue: reads the archive, deletes it, and uploads screenshot i to pair i.
    void sendPackageMultipartRequestsUsingDict(const base::Value& merged);
    void sendScreenshotAttachment(const QLYScreenshotAttachment& attachment, const base::Value& pair);
    // Reads the file of the session folder and queues one multipart request; an address that is
    // not https (loopback http aside) gets nothing.
    void sendFile(const std::string& fileName, const std::optional<std::string>& multipartName, const std::string& url);
    // "overlay_%.0f_%.0f_%.0f_%.0f" of the rectangle's edges.
    static std::string screenshotMultipartForFrame(const gfx::Rect& frame);

    const std::optional<base::Value>& uploadURLDictionary() const { return uploadURLDictionary_; }
    const std::optional<base::Value>& overlayURLDictionary() const { return overlayURLDictionary_; }

private:
    std::optional<base::Value> uploadURLDictionary_;
    std::optional<base::Value> overlayURLDictionary_;
    std::shared_ptr<QLYFileManagerService> fileManager_;
    std::shared_ptr<QLYNetworkServiceProtocol> networkService_;
};

}  // namespace qly
