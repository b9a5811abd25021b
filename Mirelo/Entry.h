#pragma once
// One entry of the list: the moment the user added it, described as the platform describes a date.

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Object.h"

#include <memory>
#include <string>

namespace mirelo {

class Entry : public base::Object {
public:
    explicit Entry(base::Date added = base::Date::now()) : added_(added) {}

    base::Date added() const { return added_; }
    std::string className() const override { return "Entry"; }
    std::string description() const override { return added_.description(); }

private:
    base::Date added_;
};

}  // namespace mirelo
