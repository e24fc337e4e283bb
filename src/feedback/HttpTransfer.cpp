/*
 * Looks up the factory function of the on-demand part and gives the caller ownership of what it
 * makes, or null without that function.
 */
#include "feedback/HttpTransfer.h"

#include "platform/OnDemandLibrary.h"

namespace {
OnDemandLibrary::PartName g_httpTransferPart{HttpTransferPart::kName};
}  // namespace

std::unique_ptr<HttpTransfer> HttpTransfer::Make(HttpTransferClient& client) {
    const auto make = g_httpTransferPart.Function<HttpTransferPart::New>(HttpTransferPart::kNew);
    return std::unique_ptr<HttpTransfer>(make ? make(&client) : nullptr);
}

const char* HttpTransfer::SetPart(const char* name) { return g_httpTransferPart.Set(name); }
