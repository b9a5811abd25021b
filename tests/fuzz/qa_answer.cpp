// The QA service's answers: any status and body make a response that tells success from failure
// and describes itself (the first byte picks the status).
#include "Norvella/Services/Network/QRNMAPIResponse.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const long statuses[] = {200, 201, 204, 299, 301, 400, 404, 500, 503, 0};
    long status = statuses[data[0] % std::size(statuses)];
    bool expectsJSON = (data[0] & 0x80) == 0;
    std::string body(fuzzing::text(data + 1, size - 1));
    auto headers = std::make_shared<base::HTTPURLResponse>("https://qa.example.test/api/v2/sessions", status);
    qrn::QRNMAPIResponse response(body, nullptr, headers, expectsJSON);
    (void)response.description();
    if (response.responseSuccessFull() && expectsJSON &&
        (!response.responseContent() || !response.responseContent()->is_object()))
        std::abort();
    return 0;
}
