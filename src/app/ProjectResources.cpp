#include "app/ProjectResources.h"

#include "platform/DesktopLaunch.h"
#include "platform/RevealInFileManager.h"

namespace {

QString ProjectResourceText(const std::vector<Variant>& values, size_t index) {
    return index < values.size() ? values[index].StringValue() : QString();
}

}  // namespace

namespace ProjectResources {

QCursor HandCURS() { return QCursor(Qt::OpenHandCursor); }
QCursor GravCURS() { return QCursor(Qt::ClosedHandCursor); }
QCursor CrossCURS() { return QCursor(Qt::CrossCursor); }

void ScrOpenTheFileUsingTheApp(const std::vector<Variant>& values) {
    DesktopLaunch::OpenFile(ProjectResourceText(values, 1), ProjectResourceText(values, 0));
}

void ScrShowinFinder(const std::vector<Variant>& values) {
    RevealInFileManager::ScrShowinFinder(ProjectResourceText(values, 0), ProjectResourceText(values, 1));
}

}  // namespace ProjectResources
