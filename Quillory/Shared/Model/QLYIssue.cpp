/*
 * Builds an issue record and writes it as a dictionary. The constructor takes the time and the
 * fields, then hashes the object's description with the UTC time into the id; the dictionary adds
 * a "data" entry to what QLYDataObject writes. The issue type stays a plain int and is checked
 * when it is turned into text, so an illegal one surfaces there.
 */
#include "Quillory/Shared/Model/QLYIssue.h"

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Text.h"
#include "Quillory/Shared/Utility/QLYUtilities.h"

namespace qly {

QLYIssue::QLYIssue(std::shared_ptr<QLYDebugInfo> debugInfo, std::optional<std::string> message, int issueType,
                   Attachments attachments, const std::optional<std::string>& timestamp)
    : QLYDataObject(timestamp ? base::doubleValue(*timestamp) : QLYTimestampNow()),
      issueType_(issueType),
      issueMessage_(std::move(message)),
      assertData_(std::move(debugInfo)) {
    // The description holds the object's identity, so two issues of one microsecond differ. An
    // illegal type has no dictionary yet: it raises when the issue is written, not here.
    std::string text;
    try {
        text = description();
    } catch (const base::Exception&) {
        text = base::Object::description();
    }
    issueId_ = QLYUtilities::md5HexDigest(base::format("%@:%@", text, QLYUtilities::getUTCTimestamp()));
    // Stored after the id is made: while description() runs the list is still empty, so
    // dictionaryRepresentation would skip "issue_id" instead of writing an unfinished id.
    attachments_ = std::move(attachments);
}

QLYIssue::QLYIssue(std::shared_ptr<QLYDebugInfo> debugInfo, std::optional<std::string> message, int issueType,
                   std::shared_ptr<QLYAttachment> attachment, const std::optional<std::string>& timestamp)
    : QLYIssue(std::move(debugInfo), std::move(message), issueType,
               attachment ? Attachments{std::move(attachment)} : Attachments{}, timestamp) {}

std::string QLYIssue::stringOfIssueType(int issueType) {
    switch (issueType) {
        case QLYIssueTypeAssert: return "ASSERT";
        case QLYIssueTypeCrash: return "CRASH";
        case QLYIssueTypeProblem: return "PROBLEM";
        default:
            throw base::Exception("Illegal issue type",
                                  base::format("Request issue type with id #%d does not exists", issueType));
    }
}

base::Value QLYIssue::dictionaryRepresentation() const {
    base::Value dictionary = QLYDataObject::dictionaryRepresentation();
    base::Value data = base::Value::object();
    if (assertData_) data["debug_info"] = assertData_->dictionaryRepresentation();
    // The id goes out only together with attachments, next to their number; an issue without them
    // has neither key.
    if (!attachments_.empty()) {
        data["issue_id"] = issueId_;
        data["num_attachments"] = attachments_.size();
    }
    data["message"] = issueMessage_.value_or("");
    // Throws for a type such as 7, which setIssueType accepts, so callers must be ready for an
    // exception here.
    data["type"] = stringOfIssueType(issueType_);
    dictionary["data"] = std::move(data);
    return dictionary;
}

}  // namespace qly
