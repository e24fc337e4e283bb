#include "platform/FileIconProvider.h"

#include <QFileIconProvider>

#include <memory>

#include "platform/IconTheme.h"

namespace FileIconProvider {
namespace {
std::unique_ptr<QFileIconProvider>& Slot() {
    // Never destroyed: its icons may outlive the application object, and a pixmap is not to be
    // released after it.
    static auto* slot = new std::unique_ptr<QFileIconProvider>();
    return *slot;
}
}  // namespace

const QFileIconProvider& Shared() {
    // Qt's provider asks the icon theme itself.
    IconTheme::Wait();
    std::unique_ptr<QFileIconProvider>& provider = Slot();
    if (!provider) provider = std::make_unique<QFileIconProvider>();
    return *provider;
}

void Forget() { Slot().reset(); }

}  // namespace FileIconProvider
