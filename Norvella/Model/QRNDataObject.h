#pragma once
// The base of every record of the session log: a UTC timestamp, a group, a weight and a
// dictionary form, which the session writes as one compact JSON object.

#include "Norvella/Model/QRNDictionaryConvertable.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <optional>
#include <string>

namespace qrn {

class QRNDataObject : public base::Object, public QRNDictionaryConvertable {
public:
    // Stamped with the current UTC time, at the resolution of its "%f" text (microseconds).
    QRNDataObject();
    // initWithTimestamp:
    explicit QRNDataObject(double timestamp);

    // The class's group name: none for the base class.
    static std::optional<std::string> groupType() { return std::nullopt; }

    double timestamp() const { return timestamp_; }
    virtual double dataObjectWeight() const { return 0; }

    // Nothing reads it: the dictionary form takes the class's group name.
    const std::optional<std::string>& group() const { return group_; }
    void setGroup(std::optional<std::string> group) { group_ = std::move(group); }

    // {"timestamp": ..., "group": ...}; subclasses add their "data".
    base::Value dictionaryRepresentation() const override;
    // "<Class: 0x...> <weight 2> \n{...}"
    std::string description() const override;

protected:
    // groupType() of the object's own class.
    virtual std::optional<std::string> classGroupType() const { return groupType(); }

private:
    double timestamp_ = 0;
    std::optional<std::string> group_;
};

}  // namespace qrn
