#pragma once
// TavraDesktopFolder: the user's Desktop (SpecialFolder::Desktop, from xdg-user-dirs) shown under
// the name "デスクトップ", listed with the visible volumes in front of the Desktop's own items
// (TavraDesktopFolderLoader). Re-listing keeps those volume items and any trash folder item,
// which do not lie in the Desktop folder itself.
//
// Ownership, threads and failures as TavraFolder. Archived as the Desktop's path, like any folder.
#include "framework/Runtime.h"
#include <QString>

#include <memory>

#include "model/TavraFolder.h"

class TavraDesktopFolder;
using TavraDesktopFolderPtr = std::shared_ptr<TavraDesktopFolder>;

class TavraDesktopFolder : public TavraFolder, public RuntimeCounted<TavraDesktopFolder> {
public:
    // The Desktop with the default filters.
    TavraDesktopFolder();
    // The Desktop with the five flags of `loader` copied into a desktop loader (the defaults for
    // a null one); the given loader itself is not kept. A recursive one turns the re-listing on
    // change off.
    explicit TavraDesktopFolder(const TavraFolderLoaderPtr& loader);

    static TavraDesktopFolderPtr New(const TavraFolderLoaderPtr& loader = nullptr) {
        return std::make_shared<TavraDesktopFolder>(loader);
    }

    QString ClassName() const override { return QStringLiteral("TavraDesktopFolder"); }

    // Always "デスクトップ".
    QString DisplayName() override;

protected:
    // A direct child of the Desktop, else an existing volume root or trash folder item.
    bool IsChild(TavraFile& file) override;
    // Nothing more to do after a re-listing.
    void OnFolderChanged() override {}
};
