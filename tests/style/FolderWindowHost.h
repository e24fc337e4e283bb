#pragma once
// Stand-ins of the folder window for the strip and the contextual menu: a viewer that records
// what is asked of it (FakeViewer), an application that records the documents it is asked to
// open (FakeDocumentApp), and a host window that plays the folder window (the strip at its top
// left with its labels, the margins set when the strip opens, a grid panel whose contextual
// click builds and pops up the menu). Also the debug log rows of one sender.
#include <QContextMenuEvent>
#include <QLabel>
#include <QSlider>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "foundation/AppBase.h"
#include "foundation/LogMng.h"
#include "foundation/WinTavraLog.h"
#include "model/TavraFolder.h"
#include "model/TvFList.h"
#include "style/FolderViewerItemContext.h"
#include "style/FolderViewerToolBar.h"
#include "style/ViewerCommands.h"
#include "support/LogRows.h"

class FakeViewer : public ViewerCommands {
public:
    TavraFolderPtr Folder() const override { return folder; }
    TvFList Selection() override { return selection; }
    void History_Enable(bool& back, bool& forward) const override {
        back = canGoBack;
        forward = canGoForward;
    }
    bool History_Back() override {
        calls << QStringLiteral("History_Back");
        return false;
    }
    bool History_Prev() override {
        calls << QStringLiteral("History_Prev");
        return false;
    }
    bool Open(const TavraFolderPtr& f) override {
        calls << QStringLiteral("Open:") + (f ? f->GetFolderItem().Name() : QString());
        opened = f;
        return true;
    }
    void Redraw(bool) override { calls << QStringLiteral("Redraw"); }
    bool SelectAtNum(int32_t index, bool toggle, bool focus) override {
        calls << QStringLiteral("SelectAtNum:%1:%2:%3").arg(index).arg(toggle).arg(focus);
        return selectAnswer;
    }
    bool Update() override {
        calls << QStringLiteral("Update");
        if (folder) folder->Update();
        return updateAnswer;
    }
    void ViewerOFI_Open() override { calls << QStringLiteral("ViewerOFI_Open"); }
    void ViewerOFI_EditName(const TavraFilePtr& file, const QString& text) override {
        calls << QStringLiteral("ViewerOFI_EditName:") + (file ? file->GetFolderItem().Name() : QString()) + QLatin1Char(':') + text;
    }
    void ViewerOFI_ShowInFinder() override { calls << QStringLiteral("ViewerOFI_ShowInFinder"); }
    void ViewerOFI_ShowRoot() override { calls << QStringLiteral("ViewerOFI_ShowRoot"); }
    bool ViewerOFI_TrashAll() override {
        calls << QStringLiteral("ViewerOFI_TrashAll");
        return commandAnswer;
    }
    bool ViewerOFI_DelFromPickup() override {
        calls << QStringLiteral("ViewerOFI_DelFromPickup");
        return commandAnswer;
    }
    bool ViewerOFI_CreateFolder(const QString& name) override {
        calls << QStringLiteral("ViewerOFI_CreateFolder:") + name;
        return createFolder ? createFolder(name) : commandAnswer;
    }
    bool ViewerOFI_ExchangeTo(const QString& type) override {
        calls << QStringLiteral("ViewerOFI_ExchangeTo:") + type;
        return true;
    }
    void ViewerOFI_PrintSelection() override { calls << QStringLiteral("ViewerOFI_PrintSelection"); }
    void ViewerOFI_PrintTavraFolder() override { calls << QStringLiteral("ViewerOFI_PrintTavraFolder"); }
    bool ViewerOFI_PasteImg() override {
        calls << QStringLiteral("ViewerOFI_PasteImg");
        return true;
    }

    TavraFolderPtr folder;
    TvFList selection;
    bool canGoBack = false;
    bool canGoForward = false;
    bool selectAnswer = true;
    bool updateAnswer = true;
    bool commandAnswer = true;
    std::function<bool(const QString&)> createFolder;
    TavraFolderPtr opened;
    QStringList calls;
};

// Registered as the application while it lives.
class FakeDocumentApp : public AppBase {
public:
    FakeDocumentApp() { SetApp(this); }
    ~FakeDocumentApp() override { SetApp(nullptr); }
    void OpenDocument(const FolderItem& item) override { documents.push_back(item); }
    std::vector<FolderItem> documents;
};

class FolderWindowHost : public QWidget {
public:
    explicit FolderWindowHost(const std::shared_ptr<ViewerCommands>& viewer = nullptr) : m_viewer(viewer) {
        resize(573, 58);
        toolbar = new FolderViewerToolBar(this);
        toolbar->setGeometry(0, 0, 573, 58);
        // The window's own controls on the strip, where the folder window puts them.
        slider = new QSlider(Qt::Horizontal, toolbar);
        slider->setGeometry(18, 13, 100, 16);
        labels = {label(QStringLiteral("表示サイズ : 100"), 18, 34, 100, 20), label(QStringLiteral("戻る"), 135, 34, 49, 23),
                  label(QStringLiteral("表示"), 196, 34, 44, 23), label(QStringLiteral("検索"), 465, 32, 44, 23)};
        QObject::connect(toolbar, &FolderViewerToolBar::Open, toolbar, [this] {
            storeWhenOpened = toolbar->DB() != nullptr;
            toolbar->MarginLeft = 257;
            toolbar->MarginRight = 165;
        });
        panel = new QWidget(this);
        panel->setGeometry(0, 58, 573, 0);
        panel->installEventFilter(this);
        menu = new FolderViewerItemContext(this);
        if (viewer) toolbar->SetInterface(viewer);
    }

    // Makes room for the grid panel under the strip.
    void ShowPanel(int height) {
        resize(573, 58 + height);
        panel->setGeometry(0, 58, 573, height);
    }

    FolderViewerToolBar* toolbar = nullptr;
    QSlider* slider = nullptr;
    std::vector<QLabel*> labels;
    QWidget* panel = nullptr;
    FolderViewerItemContext* menu = nullptr;
    // Whether the strip had its store already when its Open was raised.
    bool storeWhenOpened = false;
    int contextClicks = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == panel && event->type() == QEvent::ContextMenu) {
            ++contextClicks;
            menu->CreateMenuFor(m_viewer.lock());
            menu->Open();
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    QLabel* label(const QString& text, int x, int y, int w, int h) {
        auto* l = new QLabel(text, toolbar);
        l->setGeometry(x, y, w, h);
        l->setAlignment(Qt::AlignCenter);
        return l;
    }

    std::weak_ptr<ViewerCommands> m_viewer;
};

// The debug log switched on while it lives, and the messages of one sender.
using ToolBarLogRows = LogRows;
