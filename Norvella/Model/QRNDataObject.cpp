/*
 * Supplies the part common to the records: the timestamp and, when the class has one, the group
 * name. Subclasses start from this dictionary and add to it.
 */
#include "Norvella/Model/QRNDataObject.h"

#include "Norvella/Model/QRNRecordStamp.h"
#include "Platform/Foundation/Format.h"

namespace qrn {

QRNDataObject::QRNDataObject() : timestamp_(QRNRecordTimestampNow()) {}

QRNDataObject::QRNDataObject(double timestamp) : timestamp_(timestamp) {}

base::Value QRNDataObject::dictionaryRepresentation() const {
    base::Value dictionary = base::Value::object();
    dictionary["timestamp"] = timestamp_;
    if (auto group = classGroupType()) dictionary["group"] = *group;
    return dictionary;
}

std::string QRNDataObject::description() const {
    // The weight and dictionary come from virtual calls, so a subclass's data appears in the text
    // too.
    return base::format("%@ <weight %1.0f> \n%@", base::Object::description(), dataObjectWeight(),
                        dictionaryRepresentation());
}

}  // namespace qrn
