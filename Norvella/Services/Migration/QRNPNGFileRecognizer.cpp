/*
 * Reads the start of a file and compares it with the PNG signature, so the file's name and
 * extension play no part.
 */
#include "Norvella/Services/Migration/QRNPNGFileRecognizer.h"

#include "Platform/Foundation/FileManager.h"

#include <string_view>

namespace qrn {

namespace {
constexpr std::string_view PNGSignature("\x89PNG\r\n\x1a\n", 8);
}

bool QRNPNGFileRecognizer::isFileAnPNGImage(const std::string& path) const {
    return fileHeaderForPath(path) == PNGSignature;
}

std::string QRNPNGFileRecognizer::fileHeaderForPath(const std::string& path) const {
    auto fileManager = base::FileManager::defaultManager();
    auto attributes = fileManager->attributesOfItemAtPath(path);
    // Checked before reading, so a directory gives an empty header and never matches.
    if (!attributes || !attributes->isRegularFile) return {};
    return fileManager->readFirstBytes(path, PNGSignature.size()).value_or(std::string());
}

}  // namespace qrn
