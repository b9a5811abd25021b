#pragma once
// The modules of the start modes: market (mode 1), QA (mode 0) and testing-service QA (mode 0
// with the testing-service flag).

#include "Norvella/Wiring/QRNDefaultModule.h"

namespace qrn {

class QRNModuleMarket : public QRNDefaultModule {
public:
    void configure() override;
};

class QRNModuleQA : public QRNDefaultModule {
public:
    void configure() override;
};

class QRNModuleRovikQA : public QRNModuleQA {
public:
    void configure() override;
};

}  // namespace qrn
