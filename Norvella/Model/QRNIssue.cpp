/*
 * Describes one issue as a session record: type, message, debug information, attachments and an
 * optional rating. The constructor derives the id from the issue's own description, and
 * dictionaryRepresentation puts the issue's fields under "data" in the base class's dictionary.
 */
#include "Norvella/Model/QRNIssue.h"

#include "Norvella/Model/QRNRecordStamp.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Format.h"

#include <cmath>

namespace qrn {

namespace {

// A rating set from whole stars reads back as a whole number, as the boxed number it came from.
base::Value ratingValue(double rating) {
    // 4.0 becomes the integer 4, while 3.5 stays a double. The bound keeps the cast within range
    // and below 2^53, up to which doubles hold whole numbers exactly; infinities and NaN fail the
    // test and are returned as they are.
    if (std::floor(rating) == rating && std::fabs(rating) < 9.0e15) return static_cast<long long>(rating);
    return rating;
}

}  // namespace

// Making the id builds the whole dictionary, so a stack of return addresses is symbolised here, on
// the constructing thread, and an illegal type already throws from the constructor.
QRNIssue::QRNIssue(std::shared_ptr<QRNDebugInfo> debugInfo, std::optional<std::string> message, QRNIssueType issueType,
                   Attachments attachments, std::optional<double> timestamp)
    : QRNDataObject(timestamp ? *timestamp : QRNRecordTimestampNow()),
      issueType_(issueType),
      issueMessage_(std::move(message)),
      debugInfo_(std::move(debugInfo)) {
    // The id is made before the attachments are stored: the description holds no attachment keys yet.
    issueId_ = QRNRecordIdentifier(description());
    attachments_ = std::move(attachments);
}

// A null attachment gives an empty list, not a list with a null in it.
QRNIssue::QRNIssue(std::shared_ptr<QRNDebugInfo> debugInfo, std::optional<std::string> message, QRNIssueType issueType,
                   std::shared_ptr<QRNAttachment> attachment, std::optional<double> timestamp)
    : QRNIssue(std::move(debugInfo), std::move(message), issueType,
               attachment ? Attachments{std::move(attachment)} : Attachments{}, timestamp) {}

std::string QRNIssue::stringOfIssueType(QRNIssueType issueType) {
    switch (issueType) {
        case QRNIssueTypeCrash: return "CRASH";
        case QRNIssueTypeProblem: return "PROBLEM";
        case QRNIssueTypeFeedback: return "FEEDBACK";
    }
    // Reached only by a value outside the enumeration, such as one cast from an integer.
    throw base::Exception("Illegal issue type",
                          base::format("Request issue type with id #%d does not exists", static_cast<int>(issueType)));
}

base::Value QRNIssue::dictionaryRepresentation() const {
    base::Value dictionary = QRNDataObject::dictionaryRepresentation();
    base::Value data = base::Value::object();
    if (debugInfo_) data["debug_info"] = debugInfo_->dictionaryRepresentation();
    // The id is written only when there are attachments.
    if (!attachments_.empty()) {
        data["issue_id"] = issueId_;
        data["num_attachments"] = attachments_.size();
    }
    // A missing message is written as an empty text, whereas a missing rating leaves its key out.
    data["message"] = issueMessage_.value_or("");
    data["type"] = stringOfIssueType(issueType_);
    if (rating_) data["rating"] = ratingValue(*rating_);
    dictionary["data"] = std::move(data);
    return dictionary;
}

}  // namespace qrn
