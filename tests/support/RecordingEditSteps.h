#pragma once
// A step factory that records the class of each step it is asked for and makes none, so that a
// window's editing command can be run to the point where it asks for its step and no further (no
// dialog, no batch, no edit). While it lives the plug-in menu items make TestPluginObject objects.
// MakeCommandMembers puts a Filter menu member holding a filter and a plug-in menu member bound to
// a plug-in folder with its settings document into the bar (index 1 each), so the item arrays'
// commands find a member.
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>

#include "commands/MPicMenuItems.h"
#include "commands/PicEditStepFactory.h"
#include "commands/PicturePluginMenu.h"
#include "framework/FolderItem.h"
#include "picedit/PictureFilterMenu.h"
#include "support/TestEditSteps.h"

class RecordingEditSteps : public PicEditStepFactory {
public:
    RecordingEditSteps() {
        m_previousMaker = PicturePluginMenu::SetPluginMaker(
            [](const FolderItem& document) -> GraphicsPluginObjectPtr { return std::make_shared<TestPluginObject>(document); });
    }
    ~RecordingEditSteps() override { PicturePluginMenu::SetPluginMaker(std::move(m_previousMaker)); }

    // The classes asked for, in order.
    QStringList made;

    std::shared_ptr<PicEditTask> MakeReflect(bool, bool) override { return Record("TPicEditReflect"); }
    std::shared_ptr<PicEditTask> MakeTurn(bool) override { return Record("TPicEditTurn"); }
    std::shared_ptr<PicEditTask> MakeRotate() override { return Record("TPicEditRotate"); }
    std::shared_ptr<PicEditTask> MakeResizer() override { return Record("TPicEditResizer"); }
    std::shared_ptr<PicEditTask> MakeChangeColor() override { return Record("TPicEditChangeColor"); }
    std::shared_ptr<PicEditTask> MakeFilter(const MenuItem*) override { return Record("TPicEditFilter"); }
    std::shared_ptr<PicEditTask> MakeExecuteImgPlugin(const GraphicsPluginObjectPtr& plugin) override {
        return plugin ? Record("TPicEditExecuteImgPlugin") : nullptr;
    }
    std::shared_ptr<PicEditTask> MakeCoreImageStep(const QString&, KiriImgEditor*) override {
        return Record("TPicEditCoreImageFilter");
    }
    std::shared_ptr<PicEditTask> MakeStep(const QString& stepClass) override {
        made << stepClass;
        return nullptr;
    }

    // The two members, their files in the folder (which must exist).
    static void MakeCommandMembers(const QString& folder) {
        const QString filterFile = QDir(folder).filePath(QStringLiteral("my filter"));
        QFile filter(filterFile);
        if (filter.open(QIODevice::WriteOnly)) filter.write("3,1,0,0,0,0,1,0,0,0,0,0,0.000,");
        filter.close();
        (new class MPicFilterItem())->SetFolderItem(FolderItem(filterFile));
        const QString pluginFolder = QDir(folder).filePath(QStringLiteral("plug-in"));
        QDir().mkpath(pluginFolder);
        QFile document(QDir(pluginFolder).filePath(QStringLiteral("pluginsetting.ppref")));
        if (document.open(QIODevice::WriteOnly)) document.write("x");
        document.close();
        (new class MPicPluginItem())->SetPluginFile(FolderItem(pluginFolder));
    }

private:
    PicturePluginMenu::PluginMaker m_previousMaker;
    std::shared_ptr<PicEditTask> Record(const char* stepClass) {
        made << QString::fromLatin1(stepClass);
        return nullptr;
    }
};
