/*
 * Turns the server's update object into a descriptor, taken from the injected factory if possible
 * and built directly otherwise.
 */
#include "Norvella/Model/Session/QRNApplicationUpdateDescriptor.h"

namespace qrn {

di::Requirements QRNApplicationUpdateDescriptorParser::injectionRequires() {
    return {di::property("factory", &QRNApplicationUpdateDescriptorParser::factory)};
}

std::shared_ptr<QRNApplicationUpdateDescriptor> QRNApplicationUpdateDescriptorParser::updateDescriptorWithRawData(
    const base::Value* data) const {
    std::shared_ptr<QRNApplicationUpdateDescriptor> descriptor;
    if (factory) descriptor = factory->getObject<QRNApplicationUpdateDescriptor>();
    // Covers both a missing factory and one that returns nothing.
    if (!descriptor) descriptor = std::make_shared<QRNApplicationUpdateDescriptor>();
    // Null or non-object data still yields a descriptor, just without these two texts being set.
    if (data && data->is_object()) {
        descriptor->updateLink = base::stringFor(*data, "link");
        descriptor->changeLog = base::stringFor(*data, "changelog");
    }
    return descriptor;
}

}  // namespace qrn
