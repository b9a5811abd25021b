#pragma once
// An issue of the older edition (group "ISSUE"): an assertion, a crash or a reported problem,
// with its debug info, message, id and attachments.

#include "Quillory/Shared/Model/QLYAttachment.h"
#include "Quillory/Shared/Model/QLYDebugInfo.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qly {

enum QLYIssueType : int { QLYIssueTypeAssert = 0, QLYIssueTypeCrash = 1, QLYIssueTypeProblem = 2 };

class QLYIssue : public QLYDataObject {
public:
    using Attachments = std::vector<std::shared_ptr<QLYAttachment>>;

    // initAssertionWithData:message:issueType:attachments:timestamp: — a timestamp text sets the
    // record's time (its double value), none means now.
    QLYIssue(std::shared_ptr<QLYDebugInfo> debugInfo, std::optional<std::string> message, int issueType,
             Attachments attachments, const std::optional<std::string>& timestamp = std::nullopt);
    // initAssertionWithData:message:issueType:attachment:timestamp: — none becomes no attachment.
    QLYIssue(std::shared_ptr<QLYDebugInfo> debugInfo, std::optional<std::string> message, int issueType,
             std::shared_ptr<QLYAttachment> attachment, const std::optional<std::string>& timestamp = std::nullopt);

    static std::optional<std::string> groupType() { return "ISSUE"; }
    // 0 "ASSERT", 1 "CRASH", 2 "PROBLEM"; any other raises "Illegal issue type".
    static std::string stringOfIssueType(int issueType);

    const Attachments& attachments() const { return attachments_; }
    const std::optional<std::string>& issueMessage() const { return issueMessage_; }
    void setIssueMessage(std::optional<std::string> message) { issueMessage_ = std::move(message); }
    int issueType() const { return issueType_; }
    void setIssueType(int issueType) { issueType_ = issueType; }
    const std::shared_ptr<QLYDebugInfo>& assertData() const { return assertData_; }
    void setAssertData(std::shared_ptr<QLYDebugInfo> data) { assertData_ = std::move(data); }
    const std::string& issueId() const { return issueId_; }

    // A problem weighs 51, anything else 0.
    double dataObjectWeight() const override { return issueType_ == QLYIssueTypeProblem ? 51.0 : 0.0; }
    base::Value dictionaryRepresentation() const override;

protected:
    std::optional<std::string> classGroupType() const override { return groupType(); }

private:
    int issueType_;
    std::optional<std::string> issueMessage_;
    std::shared_ptr<QLYDebugInfo> assertData_;
    std::string issueId_;
    Attachments attachments_;
};

}  // namespace qly
