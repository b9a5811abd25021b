#pragma once
// The edition's default QA-service addresses, used when neither the host nor the property list
// sets one and the application key's server type allows a default.

namespace qrn {

inline constexpr const char* QRNProductionServerURL = "https://qa.norvella.example";
inline constexpr const char* QRNBetaServerURL = "https://beta.norvella.example";

}  // namespace qrn
