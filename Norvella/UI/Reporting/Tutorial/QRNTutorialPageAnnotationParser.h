#pragma once
// Makes a tutorial page annotation and its view from an entry of the annotations table. Main thread
// only.

#include "Platform/Components/Injection/Injector.h"
#include "Platform/Foundation/Value.h"

#include <memory>

namespace qrn {

class QRNTutorialPageAnnotation;

class QRNTutorialPageAnnotationParser : public base::Object {
public:
    static di::Requirements injectionRequires() {
        return {di::property("factory", &QRNTutorialPageAnnotationParser::factory)};
    }
    // Missing numbers count as 0, a missing label as none.
    std::shared_ptr<QRNTutorialPageAnnotation> annotationWithData(const base::Value& entry) const;

    std::shared_ptr<di::ObjectFactory> factory;
};

}  // namespace qrn
