#pragma once
// The edition's default QA-service addresses, used when neither the host nor the property list
// sets one and the application key's server type allows a default. They are build settings
// (ORVENDA_QA_SERVICE_URL, ORVENDA_QA_BETA_SERVICE_URL), empty unless a build names them: then the
// SDK keeps its records on disk and sends nothing.

#include <optional>
#include <string>

namespace qrn {

extern const char* const QRNProductionServerURL;
extern const char* const QRNBetaServerURL;

// The default of server type 0 (the beta one when beta is on); none when the build names none.
std::optional<std::string> QRNEditionServerURL(bool beta);

}  // namespace qrn
