#include "feedback/HttpTransfer.h"

#include <atomic>

#include "platform/OnDemandLibrary.h"

namespace {
std::atomic<const char*> g_httpTransferPart{HttpTransferPart::kName};
}  // namespace

std::unique_ptr<HttpTransfer> HttpTransfer::Make(HttpTransferClient& client) {
    // Looked up at each transfer made (the loader keeps the part): a test may name another part.
    const auto make = OnDemandLibrary::Function<HttpTransferPart::New>(g_httpTransferPart.load(), HttpTransferPart::kNew);
    return std::unique_ptr<HttpTransfer>(make ? make(&client) : nullptr);
}

const char* HttpTransfer::SetPart(const char* name) {
    return g_httpTransferPart.exchange(name ? name : HttpTransferPart::kName);
}
