#pragma once
// Where a log line or an issue came from: stack trace, function, file, line and thread.
//
// A stack given as return addresses is kept as addresses and symbolised only when the text is
// first asked for (normally when the record is written on the main thread), so the logging
// thread never pays for symbol lookups.

#include "Norvella/Model/QRNDictionaryConvertable.h"
#include "Platform/Foundation/Object.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qrn {

class QRNDebugInfo : public base::Object, public QRNDictionaryConvertable {
public:
    // infoWithStackTrace:method:line:fileName: — the current thread's description becomes the thread name.
    static std::shared_ptr<QRNDebugInfo> infoWithStackTrace(std::vector<void*> returnAddresses,
                                                            std::optional<std::string_view> method, long line,
                                                            std::optional<std::string_view> fileName);
    // infoWithStackTrace: with a stack already in text form.
    static std::shared_ptr<QRNDebugInfo> infoWithStackTrace(std::optional<std::string> stackTrace);

    // initWithStackTrace:
    explicit QRNDebugInfo(std::optional<std::string> stackTrace);
    // initWithStackTrace:andMethod:andFileName:andLine:threadName: — line 0 means no line.
    QRNDebugInfo(std::optional<std::string> stackTrace, std::optional<std::string> method,
                 std::optional<std::string> fileName, long line, std::optional<std::string> threadName);
    // The same with the stack as return addresses, symbolised on first use.
    QRNDebugInfo(std::vector<void*> returnAddresses, std::optional<std::string> method,
                 std::optional<std::string> fileName, long line, std::optional<std::string> threadName);

    // One "\t<symbol line>\n" per frame for an address stack ("" for an empty one).
    std::optional<std::string> stackTrace() const;
    const std::optional<std::string>& method() const;
    const std::optional<std::string>& fileName() const;
    const std::optional<std::string>& lineNumber() const;
    const std::optional<std::string>& threadName() const;

    base::Value dictionaryRepresentation() const override;
    // The dictionary form's compact JSON, appended to `out` without building the tree; false (and
    // `out` unchanged) when a text is not UTF-8.
    bool appendJSONRepresentation(std::string& out) const;

private:
    // The fields after the stack, shared by the records of one call site on one thread.
    struct Site;
    class ThreadSites;
    struct Private {
        explicit Private() = default;
    };

public:
    QRNDebugInfo(Private, std::vector<void*> returnAddresses, std::shared_ptr<const Site> site);

private:
    const std::optional<std::string>& symbolisedStackTrace() const;

    std::optional<std::vector<void*>> returnAddresses_;
    mutable std::once_flag symbolised_;
    mutable std::optional<std::string> stackTrace_;
    std::shared_ptr<const Site> site_;
};

}  // namespace qrn
