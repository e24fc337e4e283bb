#pragma once
// FileTypes: the fourteen file types the program declares by name ("Folder", "All", "PlanePref",
// "image/jpeg", ...). Wherever a control accepts dropped files or a dialog filters the files it
// shows, the program names one of these types.
// _Initialize makes and registers them at start-up (main thread, before the application object);
// the lookups below then answer from any thread (the registry is not changed afterwards).
// Calling _Initialize again registers nothing new.
#include <QString>
#include <QStringList>

class FolderItem;

// One declared type. Extensions: each with its leading ".", separated by ";" (empty: not by
// extension). MacType / MacCreator: four characters, "????" for any, empty for none.
struct FileType {
    QString Name;
    QString Extensions;
    QString MacType;
    QString MacCreator;

    // The extensions without their dots, lower case.
    QStringList ExtensionList() const;
};

namespace FileTypes {
void _Initialize();

// The declared types, in the order they were made.
const FileType& pFolder();
const FileType& pImageJpeg();
const FileType& pAll();
const FileType& pAliasFile();
const FileType& pVolume();
const FileType& pPickup();
const FileType& pApplication();
const FileType& pPlanePref();
const FileType& pImageGif();
const FileType& pImageJpeg2000();
const FileType& pImagePict();
const FileType& pImagePng();
const FileType& pImageXQuicktime();
const FileType& pImageTiff();

// The registered type of that name (letter case ignored); nullptr when none is registered.
const FileType* Find(const QString& name);
// Whether the item is of the named type: "All" takes any existing item, "Folder" a folder,
// "AliasFile" a symbolic link, "Volume" a mount point; other types go by the item's Mac type,
// else by its extension. False for a null or missing item or an unregistered name.
bool Matches(const QString& name, const FolderItem& item);
// A name filter for file dialogs: "PlanePref (*.ppref)"; "All (*)" for types without extensions.
// Empty for an unregistered name.
QString DialogFilter(const QString& name);
}  // namespace FileTypes
