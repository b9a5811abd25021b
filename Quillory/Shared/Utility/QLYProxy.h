#pragma once
// The logging proxy a host gets from registerObjectForLogging: it stands for the wrapped object
// and, before passing a message on, logs "called <selector>" as an INFO METHOD line tagged with
// the wrapped object's class. A message reaches it by selector: the sender asks for the target
// and sends the message there.

#include "Platform/Foundation/Object.h"

#include <mutex>
#include <string>

namespace qly {

class QLYProxy : public base::Object {
public:
    base::ObjectPtr object() const;
    void setObject(base::ObjectPtr object);

    // Logs the message (posted directly with QLYLogDataObjectNotification) and answers the
    // wrapped object, which then takes it unchanged; none when nothing is wrapped.
    base::ObjectPtr forwardingTargetForSelector(const std::string& selector);

private:
    mutable std::mutex mutex_;
    base::ObjectPtr object_;
};

}  // namespace qly
