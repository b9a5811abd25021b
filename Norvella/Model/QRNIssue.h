#pragma once
// An issue of the session log: a crash, a problem report or a feedback, with its attachments.

#include "Norvella/Model/QRNAttachment.h"
#include "Norvella/Model/QRNDataObject.h"
#include "Norvella/Model/QRNDebugInfo.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qrn {

enum QRNIssueType : std::int32_t {
    QRNIssueTypeCrash = 0,
    QRNIssueTypeProblem = 1,
    QRNIssueTypeFeedback = 2,
};

class QRNIssue : public QRNDataObject {
public:
    using Attachments = std::vector<std::shared_ptr<QRNAttachment>>;

    // initAssertionWithData:message:issueType:attachments:timestamp: — without a timestamp the
    // issue is stamped with the current time. Throws "Illegal issue type" for a type outside 0-2.
    QRNIssue(std::shared_ptr<QRNDebugInfo> debugInfo, std::optional<std::string> message, QRNIssueType issueType,
             Attachments attachments, std::optional<double> timestamp = std::nullopt);
    // initAssertionWithData:message:issueType:attachment:(timestamp:) — a single attachment; none
    // gives an empty list.
    QRNIssue(std::shared_ptr<QRNDebugInfo> debugInfo, std::optional<std::string> message, QRNIssueType issueType,
             std::shared_ptr<QRNAttachment> attachment, std::optional<double> timestamp = std::nullopt);

    // Throws "Illegal issue type" for a type outside 0-2.
    static std::string stringOfIssueType(QRNIssueType issueType);
    static std::optional<std::string> groupType() { return "ISSUE"; }

    const Attachments& attachments() const { return attachments_; }
    const std::optional<std::string>& issueMessage() const { return issueMessage_; }
    void setIssueMessage(std::optional<std::string> message) { issueMessage_ = std::move(message); }
    QRNIssueType issueType() const { return issueType_; }
    void setIssueType(QRNIssueType issueType) { issueType_ = issueType; }
    const std::shared_ptr<QRNDebugInfo>& debugInfo() const { return debugInfo_; }
    void setDebugInfo(std::shared_ptr<QRNDebugInfo> debugInfo) { debugInfo_ = std::move(debugInfo); }
    // 32 lower-case hex digits, made once at creation.
    const std::string& issueId() const { return issueId_; }
    const std::optional<double>& rating() const { return rating_; }
    void setRating(std::optional<double> rating) { rating_ = rating; }

    // One issue alone passes the push threshold of 50.
    double dataObjectWeight() const override { return 51; }
    base::Value dictionaryRepresentation() const override;

protected:
    std::optional<std::string> classGroupType() const override { return groupType(); }

private:
    QRNIssueType issueType_;
    std::optional<std::string> issueMessage_;
    std::shared_ptr<QRNDebugInfo> debugInfo_;
    Attachments attachments_;
    std::string issueId_;
    std::optional<double> rating_;
};

}  // namespace qrn
