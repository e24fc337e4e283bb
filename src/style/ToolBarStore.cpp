#include "style/ToolBarStore.h"

#include <QCoreApplication>

#include "framework/Hook.h"
#include "framework/Volumes.h"
#include "settings/SpFolders.h"
#include "style/ToolBarDB.h"

namespace {
std::shared_ptr<ToolBarDB>& toolBarStoreShared() {
    static std::shared_ptr<ToolBarDB> store;
    return store;
}
}  // namespace

namespace ToolBarStore {

void AddStarterItems(ToolBarDB& store) {
    // A new profile's: written while its first window shows.
    store.CreateItemsInBackground({SpecialFolder::Home(), SpecialFolder::Desktop(), SpecialFolder::Pictures()});
}

std::shared_ptr<ToolBarDB> MakeStore(const TavraFolderPtr& folder) {
    auto store = std::make_shared<ToolBarDB>(folder, QString::fromLatin1(kStylePackage));
    if (store->Count() == 0) AddStarterItems(*store);
    return store;
}

Hook<std::function<std::shared_ptr<ToolBarDB>()>>& toolBarStoreKeeper() {
    static Hook<std::function<std::shared_ptr<ToolBarDB>()>> keeper;
    return keeper;
}

std::function<std::shared_ptr<ToolBarDB>()> SetKeeper(std::function<std::shared_ptr<ToolBarDB>()> keeper) {
    return toolBarStoreKeeper().Set(std::move(keeper));
}

std::shared_ptr<ToolBarDB> Shared() {
    if (const auto& keeper = toolBarStoreKeeper().Get()) return keeper();
    std::shared_ptr<ToolBarDB>& store = toolBarStoreShared();
    if (store) return store;
    store = MakeStore(SpFolders::ToolBar());
    // At quit, while the event loop still runs: the order is written before anything is torn
    // down, whoever else still holds the store.
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { Release(); });
    return store;
}

void Release() {
    std::shared_ptr<ToolBarDB>& store = toolBarStoreShared();
    if (!store) return;
    store->Save();
    store.reset();
}

}  // namespace ToolBarStore
