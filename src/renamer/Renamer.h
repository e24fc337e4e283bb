#pragma once
// One batch rename: the items chosen in a folder window, the rule that computes their new names,
// each item's new name with the notes and errors found for it, and the renaming itself.
//
// Setting a rule (SetScript) evaluates it over every entry at once: the rule's name, then a
// usable and free name (the extension kept when asked, ":" "/" and NUL replaced, a number added
// where the folder or an earlier entry of this batch already holds the name), then the name test.
// Free names are answered from one listing per folder per evaluation plus the names this batch
// handed out. Execute renames all or nothing (RenamerPlan); a failure is shown with a stop icon
// and leaves every item under its old name.
// Ownership: held by shared_ptr; its windows hold it while they are open.
// Threads: main thread.
#include "framework/Runtime.h"
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

#include "framework/FolderItem.h"
#include "renamer/RenamerOperand.h"
#include "renamer/RenamerPlan.h"

class RenamerStatement;
class RenamerUI_FileListWindow;
class RenamerUI_Editor;
class Task;

class RenamerEntry : public RenamerErrorReportable, public RuntimeCounted<RenamerEntry> {
public:
    explicit RenamerEntry(FolderItem file) : File(std::move(file)) {}

    // The item's current name (empty without an item).
    QString GetOrgName() const { return File.Name(); }
    const FolderItem& Target() const { return File; }
    void Update(RenamerStatement* statement);
    void ReportError(const RenamerErrorPtr& error) override;
    int32_t CountError() const { return int32_t(Errs.size()); }
    RenamerErrorPtr GetError(int32_t index) const;
    const QString& GetNewName() const { return NameNew; }
    // Replaces the computed name, recording the note (type 1) when the name changes.
    void SetNameNew(const QString& name, const QString& note);
    // The highest type among the errors; 0 without any.
    int32_t Level() const;
    bool HasStop() const { return Level() >= 3; }
    // After a rename: the entry names the item where it is now.
    void Retarget(const FolderItem& item) { File = item; }

protected:
    FolderItem File;
    QString NameNew;
    std::vector<RenamerErrorPtr> Errs;
};

class Renamer : public std::enable_shared_from_this<Renamer>, public RuntimeCounted<Renamer> {
public:
    Renamer() = default;
    explicit Renamer(const std::vector<FolderItem>& items);
    ~Renamer();

    // Appends an entry for the item; a null item is ignored.
    void AddFile(const FolderItem& item);
    const QString& Script() const { return LastScript; }
    // Applies the rule to every entry; the same text again does nothing, an empty text is only kept.
    void SetScript(const QString& text);
    int32_t Count() const { return int32_t(Entries.size()); }
    RenamerEntry* GetEntryAtIndex(int32_t index) const;

    // Run after each entry's update, with the entry's index.
    std::shared_ptr<Task> OnUpdate;
    // Run with no value after a rule was applied or found not to compile.
    std::shared_ptr<Task> OnFinish;
    // Run with the compile error's message.
    std::shared_ptr<Task> OnCompileErr;
    bool ShouldSaveExtension = true;

    // Renames every entry without an error whose name changes, all or nothing. False when the
    // renames failed and were undone (the user was told); true otherwise.
    bool Execute();

    // The windows (RenamerUI_FileListWindow.cpp, RenamerUI_Editor.cpp).
    void OpenFileListWindow();
    void CloseFileListWindow();
    void OpenEditorWindow();
    void CloseEditorWindow();
    RenamerUI_FileListWindow* FileListWindow() const;
    RenamerUI_Editor* Editor() const;

    // The name test: empty, longer than 255 bytes, led by ".", or holding a character Windows
    // forbids (a note only). Null when the name passes.
    static RenamerErrorPtr PrDoNamingValidation(const QString& name);

protected:
    QString LastScript;

private:
    struct FolderNames;
    void PrSetValidFileName(RenamerEntry& entry, FolderNames& names);

    std::vector<std::unique_ptr<RenamerEntry>> Entries;
    QPointer<RenamerUI_FileListWindow> FLWindow;
    QPointer<RenamerUI_Editor> EditorWindow;
};
using RenamerPtr = std::shared_ptr<Renamer>;
