#pragma once
// A record of device conditions in the session log: the conditions a group reported (or the
// session's flush marker) and, optionally, extra data of its producer under "user".
//
// There is no plain constructor: a record always carries the conditions it reports.

#include "Norvella/Model/QRNDataObject.h"
#include "Platform/Foundation/Value.h"

#include <optional>
#include <string>

namespace qrn {

class QRNConditionObject : public QRNDataObject {
public:
    // initWithConditions:userInfo:
    QRNConditionObject(base::Value conditions, std::optional<base::Value> userInfo);

    static std::optional<std::string> groupType() { return "CONDITION"; }

    const base::Value& conditions() const { return conditions_; }
    const std::optional<base::Value>& userInfoDict() const { return userInfoDict_; }

    double dataObjectWeight() const override { return 1.0; }
    // {"timestamp", "group": "CONDITION", "data": {<conditions>..., "user": <userInfoDict>}}
    base::Value dictionaryRepresentation() const override;

protected:
    std::optional<std::string> classGroupType() const override { return groupType(); }

private:
    base::Value conditions_;
    std::optional<base::Value> userInfoDict_;
};

}  // namespace qrn
