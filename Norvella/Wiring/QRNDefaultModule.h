#pragma once
// The bindings every injector of the SDK shares. The default injector is made from a bare default
// module (no settings); each start's injector from the module of its start mode, which first
// makes these bindings and then its own.

#include "Norvella/Model/Settings/QRNInternalSettings.h"
#include "Platform/Components/Injection/Module.h"

#include <memory>

namespace qrn {

class QRNDefaultModule : public di::Module {
public:
    void configure() override;

    // Held weakly; set before the injector is made, since configuring reads it.
    std::shared_ptr<QRNInternalSettings> settings() const { return settings_.lock(); }
    void setSettings(const std::shared_ptr<QRNInternalSettings>& settings) { settings_ = settings; }

protected:
    void bindSingletons();
    void bindHandlers();
    void bindThemeAndTranslations();
    // The start's settings object itself, for the settings protocol and class alike, so that
    // everything the injector builds shares it.
    void bindSettings();

private:
    std::weak_ptr<QRNInternalSettings> settings_;
};

}  // namespace qrn
