#pragma once
// The "FolderViewer" context: the global functions plus functions that read and drive one folder
// viewer (its folder, items, selection, history and window state), the viewer list, and the
// viewer commands on the selection or the folder. Bound at first to the front folder viewer;
// Viewer_SelectAtIndex and Viewer_Close rebind it. Unbound, its functions answer "", 0 or False
// and do nothing. Every member runs on the main thread.
#include "framework/Runtime.h"
#include "scripting/TavraScriptGlobalContext.h"

#include <memory>

class ViewerInterface;

class TSFolderViewerContext : public TavraScriptGlobalContext, public RuntimeCounted<TSFolderViewerContext> {
public:
    TSFolderViewerContext();
    QString ClassName() const override { return QStringLiteral("TSFolderViewerContext"); }
    const ZuHostClass& HostClass() const override { return Table(); }
    static const ZuHostClass& Table();

    std::shared_ptr<ViewerInterface> Target;

    void Viewer_Close();
    QString Folder();
    QString Archive();
    void HistoryBack();
    void HistoryPrev();
    bool HistoryEnableBack();
    bool HistoryEnablePrev();
    void Open(const QString& path);
    int32_t Count();
    void SelectAtNum(int32_t number, bool add);
    void SetArchive(const QString& archive);
    void Viewer_OpenNewViewer(const QString& path);
    int32_t Viewer_Count();
    void Viewer_SelectAtIndex(int32_t index);
    QString Func_CreateFolder(const QString& name);
    void Func_CreatePreview();
    void Func_RemoveSelectionFromPickup();
    void Func_ExchangeSelectionImgType(const QString& macType);
    void Func_ExportSelection();
    void Func_PrintSelection();
    void Func_PrintFolder();
    void Func_SetSelectionLabel(int32_t label);
    void Func_SlideShow();
    void Func_TrashSelection();
    void Func_OpenSelection();

private:
    FolderItem ExistingFolder();
};
