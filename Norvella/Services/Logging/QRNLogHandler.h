#pragma once
// Turns one log call into a record of the session log and hands it to the live session, on the
// calling thread (the session carries on on the main thread).

#include "Norvella/Model/QRNLogObject.h"
#include "Norvella/Services/Session/QRNCurrentSession.h"
#include "Platform/Components/Injection/Injectable.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qrn {

class QRNLogHandler : public base::Object {
public:
    static di::Requirements injectionRequires() {
        return {di::property("currentSession", &QRNLogHandler::currentSession)};
    }

    // With writeToConsole the text first goes to the platform log. From INFO up (the level read as
    // an unsigned number) the record carries debug information: the stack (return addresses as
    // base::captureCallStack gives them, symbolised when the record is written; empty for none),
    // the method, the line and the file.
    void logWithLevel(std::int32_t level, const std::optional<std::string>& tag, long long line,
                      const std::optional<std::string>& fileName, const std::optional<std::string>& method,
                      std::vector<void*> stacktrace, bool writeToConsole, std::optional<std::string> formatedString);

    std::shared_ptr<QRNCurrentSession> currentSession;
};

}  // namespace qrn
