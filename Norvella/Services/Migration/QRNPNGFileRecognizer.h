#pragma once
// Tells PNG files by their first eight bytes, the PNG signature.

#include "Platform/Foundation/Object.h"

#include <string>

namespace qrn {

class QRNPNGFileRecognizer : public base::Object {
public:
    virtual ~QRNPNGFileRecognizer() = default;
    // False for anything that is not a readable regular file of at least eight bytes.
    virtual bool isFileAnPNGImage(const std::string& path) const;
    // The first eight bytes (fewer for a shorter file; empty when it cannot be read).
    std::string fileHeaderForPath(const std::string& path) const;
};

}  // namespace qrn
