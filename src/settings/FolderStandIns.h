#pragma once
// Minimal stand-ins for the folder model's TavraFolder and TavraPickUpFolder, as far as the
// storage locations use them (SpFolders::ToolBar and SpFolders::Favorite). The folder model
// replaces these classes with its own; until then SpFolders makes folders through its folder
// factory (SpFolders::SetFolderFactory), whose default makes these.
// Main thread; no lock.
#include <QString>

#include "framework/FolderItem.h"
#include "framework/Object.h"
#include "settings/DictionaryFile.h"

#include <cstdint>

class TavraFolder : public Object {
public:
    // Records the item and its modification time (nothing recorded for the null item).
    explicit TavraFolder(const FolderItem& item);
    QString ClassName() const override { return QStringLiteral("TavraFolder"); }

    // True when the item does not exist or its modification time differs from the recorded one;
    // records the current time.
    virtual bool Update();
    const FolderItem& Item() const { return m_item; }

protected:
    FolderItem m_item;
    int64_t m_modifiedNs = 0;
};

class TavraPickUpFolder : public TavraFolder {
public:
    // Opens the item as a dictionary text file; a missing item is saved at once as an empty
    // pickup ("!Format=[Dic]" and the empty archive) with its name extension hidden (the
    // attribute "user.tavra.hideext" = "1"; logged and skipped where the file system refuses).
    explicit TavraPickUpFolder(const FolderItem& item);
    QString ClassName() const override { return QStringLiteral("TavraPickUpFolder"); }

    DictionaryFile& PickupFile() { return m_file; }

private:
    DictionaryFile m_file;
};
