#include "renamer/RenamerServices.h"

#include "renamer/Renamer.h"

void RenamerServices::OpenFileListWindow(const std::vector<FolderItem>& files) {
    // The batch lives while its window is open; the command keeps nothing.
    const RenamerPtr batch = std::make_shared<Renamer>(files);
    batch->OpenFileListWindow();
}
