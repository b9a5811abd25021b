/*
 * Supplies the notes of a demo page: a table keyed by issue type, written as a decimal string,
 * holds ordered entries that a parser turns into annotation objects. annotationsForIssueType looks
 * the list up and hands it to annotationsWithData, which makes one object per entry in table
 * order. The table is shared for the life of the process, while the annotations are made anew on
 * each call.
 */
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialAnnotationsDataSource.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Platform/Foundation/ThreadChecks.h"

#include <mutex>
#include <string>

namespace qrn {

const base::Value& QRNTutorialAnnotationsTable::annotationsData() {
    base::assertMainThread();
    static std::once_flag once;
    static base::Value table;
    std::call_once(once, [] {
        // The first point is a fraction of the note's picture, the second a fraction of the
        // control. The second may pass 1: x 1.2 lies a fifth of the control's width beyond its
        // right edge.
        auto entry = [](const char* image, double ax, double ay, const char* label, double vx, double vy) {
            base::Value e = base::Value::object();
            e["imageName"] = image;
            e["anchorPoint"] = base::Value{{"x", ax}, {"y", ay}};
            e["annotatedView"] = QRNLocalizedString(label);
            e["annotatedViewAnchorPoint"] = base::Value{{"x", vx}, {"y", vy}};
            return e;
        };
        table = base::Value::object();
        table["1"] = base::Value::array(
            {entry("tutorialBugScreenshotsAnnotation", 0.0, 0.7, "Add Screenshot", 1.2, 0.6),
             entry("tutorialBugDescriptionAnnotation", 0.756, 0.0, "Problem Description", 0.52, 0.1)});
        table["2"] = base::Value::array(
            {entry("tutorialFeedbackRatingAnnotation", 0.22, 0.825, "Rate App View", 1.03, 0.8),
             entry("tutorialFeedbackDescriptionAnnotation", 0.013, 0.62, "Problem Description", 0.52, 0.03)});
    });
    return table;
}

std::vector<std::shared_ptr<QRNTutorialPageAnnotation>> QRNTutorialAnnotationsDataSource::annotationsForIssueType(
    std::uint32_t issueType) const {
    base::assertMainThread();
    // Issue type 1 becomes key "1". A type without a list gives a null pointer here and so an
    // empty result, not an error.
    const base::Value* entries = base::arrayFor(annotationsData(), std::to_string(issueType));
    if (!entries) return {};
    return annotationsWithData(*entries);
}

std::vector<std::shared_ptr<QRNTutorialPageAnnotation>> QRNTutorialAnnotationsDataSource::annotationsWithData(
    const base::Value& entries) const {
    base::assertMainThread();
    std::vector<std::shared_ptr<QRNTutorialPageAnnotation>> made;
    if (!entries.is_array()) return made;
    // Without an injected parser a plain one serves this call alone; the field stays null, as this
    // method is const.
    auto parser = annotationParser ? annotationParser : std::make_shared<QRNTutorialPageAnnotationParser>();
    for (const auto& entry : entries) made.push_back(parser->annotationWithData(entry));
    return made;
}

}  // namespace qrn
