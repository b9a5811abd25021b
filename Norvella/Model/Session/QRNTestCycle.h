#pragma once
// A test cycle of the testing service: a name and an identifier. Archived with the keys "name"
// and "id".

#include "Platform/Foundation/KeyedArchiver.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

namespace qrn {

class QRNTestCycle : public base::Object, public base::Archivable {
public:
    QRNTestCycle();
    // initWithName:id: — the identifier is a number (none when absent).
    QRNTestCycle(std::optional<std::string> name, std::optional<base::Value> cycleId);
    // testCycleWithName:id:
    static std::shared_ptr<QRNTestCycle> testCycleWithName(std::optional<std::string> name,
                                                           std::optional<base::Value> cycleId);

    std::optional<std::string> name;
    std::optional<base::Value> cycleId;

    void encodeWithCoder(base::Coder& coder) const override;
    bool initWithCoder(base::Coder& coder) override;
    std::string description() const override;
};

// Registers the archive class (also done when the library loads).
void QRNRegisterTestCycleArchiveClass();

}  // namespace qrn
