#pragma once
// What the SDK's static interface and its facades answer as class methods. Class methods have no
// virtual form, so the protocol is a concept that each of them is checked against.

#include "Norvella/Model/Settings/QRNSetting.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Object.h"

#include <concepts>
#include <memory>
#include <optional>
#include <string>

namespace qrn {

template <typename T>
concept QRNLogging = requires(const std::optional<std::string>& key, base::ObjectPtr motionManager,
                              const base::Exception& exception, base::ObjectPtr object) {
    { T::settings() } -> std::convertible_to<std::shared_ptr<QRNPrivateSetting>>;
    T::registerMotionManager(motionManager);
    T::startNewSessionWithApplicationKey(key);
    T::logApplicationException(exception);
    { T::registerObjectForLogging(object) } -> std::convertible_to<base::ObjectPtr>;
    T::flush();
    T::showReportScreen();
};

}  // namespace qrn
