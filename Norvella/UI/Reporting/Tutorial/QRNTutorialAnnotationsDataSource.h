#pragma once
// The annotations of each issue type's demo page: the table of entries and the source that makes
// them. Main thread only.

#include "Norvella/UI/Reporting/Tutorial/QRNTutorialPageAnnotationParser.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qrn {

class QRNTutorialPageAnnotation;

// Issue type to the ordered annotation entries, built once per process.
class QRNTutorialAnnotationsTable {
public:
    static const base::Value& annotationsData();
};

class QRNTutorialAnnotationsDataSource : public base::Object {
public:
    static di::Requirements injectionRequires() {
        return {di::property("annotationParser", &QRNTutorialAnnotationsDataSource::annotationParser)};
    }
    // New annotations with new views each time; none for a type without entries.
    std::vector<std::shared_ptr<QRNTutorialPageAnnotation>> annotationsForIssueType(std::uint32_t issueType) const;
    std::vector<std::shared_ptr<QRNTutorialPageAnnotation>> annotationsWithData(const base::Value& entries) const;
    const base::Value& annotationsData() const { return QRNTutorialAnnotationsTable::annotationsData(); }

    std::shared_ptr<QRNTutorialPageAnnotationParser> annotationParser;
};

}  // namespace qrn
