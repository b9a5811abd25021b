/*
 * Turns one table entry into an annotation and its view, each taken from the factory or, when that
 * yields none, made directly.
 */
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialPageAnnotationParser.h"

#include "Norvella/UI/Reporting/Tutorial/QRNTutorialArtwork.h"
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialPageAnnotation.h"

namespace qrn {

std::shared_ptr<QRNTutorialPageAnnotation> QRNTutorialPageAnnotationParser::annotationWithData(
    const base::Value& entry) const {
    auto annotation = factory ? factory->getObject<QRNTutorialPageAnnotation>() : nullptr;
    if (!annotation) annotation = std::make_shared<QRNTutorialPageAnnotation>();
    // An entry that is no object, or one without the point, gives the origin; a lone x keeps its
    // value, so x 0.5 without y becomes (0.5, 0).
    auto point = [&entry](const char* key) {
        const base::Value* p = entry.is_object() ? base::dictionaryFor(entry, key) : nullptr;
        if (!p) return gfx::Point{0, 0};
        return gfx::Point{base::numberFor(*p, "x").value_or(0.0), base::numberFor(*p, "y").value_or(0.0)};
    };
    auto imageName = entry.is_object() ? base::stringFor(entry, "imageName") : std::nullopt;
    annotation->image = imageName ? QRNTutorialImageNamed(*imageName) : nullptr;
    annotation->anchorPoint = point("anchorPoint");
    annotation->annotatedViewLabel = entry.is_object() ? base::stringFor(entry, "annotatedView") : std::nullopt;
    annotation->annotatedViewAnchorPoint = point("annotatedViewAnchorPoint");
    // The view comes last because its constructor reads the picture and anchor point from the
    // annotation; set any later, they would not reach it.
    auto view = factory ? factory->getObject<QRNTutorialPageAnnotationView>(annotation) : nullptr;
    annotation->annotationView = view ? view : std::make_shared<QRNTutorialPageAnnotationView>(annotation);
    return annotation;
}

}  // namespace qrn
