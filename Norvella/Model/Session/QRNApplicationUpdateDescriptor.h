#pragma once
// The application update the server offers: where to get it and what changed.

#include "Platform/Components/Injection/Injector.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

namespace qrn {

class QRNApplicationUpdateDescriptor : public base::Object {
public:
    std::optional<std::string> updateLink;
    std::optional<std::string> changeLog;
};

// Reads the "update" object of the descriptor's "bootstrap".
class QRNApplicationUpdateDescriptorParser : public base::Object {
public:
    static di::Requirements injectionRequires();
    // updateDescriptorWithRawData: — "link" and "changelog" (texts only); a new descriptor each time.
    std::shared_ptr<QRNApplicationUpdateDescriptor> updateDescriptorWithRawData(const base::Value* data) const;

    std::shared_ptr<di::ObjectFactory> factory;
};

}  // namespace qrn
