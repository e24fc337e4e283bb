#pragma once
// Editing steps and a step factory of the tests' own, so that the picture commands of both kinds
// of window can be driven for every kind of step while the program's own factory offers only the
// steps that are built. A TestEditStep answers the class name it is made with, keeps its name and
// one parameter text through copies (Task::Copy), asks for settings through PicEditTask's
// settings hook (OK without one) and, when made to, inverts the colours of the part of the
// picture its edit area names (all of it when empty), so an edited picture is told from an
// untouched one. The factory offers every kind (the flip and the quarter turn are the module's
// own) and keeps the picture view each Core Image step was made with. While it lives, the plug-in
// menu items make TestPluginObject objects (the plug-in folder, valid when the folder holds its
// settings document), whose step carries the folder's path.
#include <QImage>
#include <QString>

#include <memory>
#include <vector>

#include "commands/PicEditStepFactory.h"
#include "commands/PicturePluginMenu.h"
#include "picedit/PicEditClasses.h"
#include "picedit/PicEditStandardSteps.h"
#include "picedit/PictureFilterMenu.h"
#include "picedit/PicEditTask.h"
#include "settings/ArchiveService.h"

class KiriImgEditor;

class TestEditStep : public PicEditTask {
public:
    TestEditStep(const QString& className, const QString& name, const QString& parameter = QString(), bool invert = false)
        : m_className(className), m_parameter(parameter), m_invert(invert) {
        SetTaskName(name);
    }

    QString ClassName() const override { return m_className; }
    QString Parameter() const { return m_parameter; }
    bool Inverts() const { return m_invert; }
    // The picture view the step was made with (never carried by a copy).
    KiriImgEditor* Editor = nullptr;

    // Makes the class known to the archive, so that copies of such steps work.
    static void Register(const QString& className) {
        ArchiveService::RegisterClass(className, {{0, [className](const std::vector<Variant>&) -> std::shared_ptr<Object> {
                                                       return std::make_shared<TestEditStep>(className, QString());
                                                   }}});
    }

protected:
    PicturePtr RunPicEditTask(const PicturePtr& input) override {
        if (!input || !m_invert) return input;
        QImage& image = input->Image();
        const Coodinates::sRect area = EditArea();
        const QRect part = area.Width > 0 && area.Height > 0 ? QRect(area.Left, area.Top, area.Width, area.Height)
                                                             : image.rect();
        for (int y = part.top(); y <= part.bottom() && y < image.height(); ++y)
            for (int x = part.left(); x <= part.right() && x < image.width(); ++x)
                image.setPixel(x, y, image.pixel(x, y) ^ 0x00ffffffu);
        return input;
    }
    bool SettingRequested(const PicturePtr&) override { return true; }
    DictionaryPtr ArchiveTask() override {
        DictionaryPtr dict = NewDictionary();
        dict->SetValue(Variant(MarkerKey(m_className)), Variant(true));
        dict->SetValue(Variant(QStringLiteral("Name")), Variant(TaskName()));
        dict->SetValue(Variant(QStringLiteral("ParamText")), Variant(m_parameter));
        dict->SetValue(Variant(QStringLiteral("ParamInvert")), Variant(m_invert));
        return dict;
    }
    void InitTaskWithArchive(const DictionaryPtr& dict) override {
        if (!HasMarker(dict, m_className)) return;
        SetTaskName(dict->Lookup(Variant(QStringLiteral("Name")), Variant(QString())).StringValue());
        m_parameter = dict->Lookup(Variant(QStringLiteral("ParamText")), Variant(QString())).StringValue();
        m_invert = dict->Lookup(Variant(QStringLiteral("ParamInvert")), Variant(false)).BooleanValue();
    }
    bool HandlesInitTaskWithArchive() const override { return true; }

private:
    QString m_className;
    QString m_parameter;
    bool m_invert = false;
};

class TestPluginObject : public GraphicsPluginObject {
public:
    explicit TestPluginObject(const FolderItem& document) : m_folder(document.Parent()) {}
    FolderItem GetPluginDirectory() const override { return m_folder; }
    bool IsValid() const override { return true; }

private:
    FolderItem m_folder;
};

class TestStepFactory : public PicEditStandardSteps {
public:
    ~TestStepFactory() override { PicturePluginMenu::SetPluginMaker(std::move(m_previousMaker)); }
    TestStepFactory() {
        m_previousMaker = PicturePluginMenu::SetPluginMaker(
            [](const FolderItem& document) -> GraphicsPluginObjectPtr { return std::make_shared<TestPluginObject>(document); });
        PicEditClasses::RegisterArchiveClasses();
        for (const char* name : {"TPicEditRotate", "TPicEditResizer", "TPicEditChangeColor", "TPicEditFilter",
                                 "TPicEditExecuteImgPlugin", "TPicEditCoreImageFilter"})
            TestEditStep::Register(QString::fromLatin1(name));
    }

    std::shared_ptr<PicEditTask> MakeRotate() override { return Step("TPicEditRotate", QStringLiteral("角度を指定して回転")); }
    std::shared_ptr<PicEditTask> MakeResizer() override { return Step("TPicEditResizer", QStringLiteral("サイズを調整")); }
    std::shared_ptr<PicEditTask> MakeChangeColor() override { return Step("TPicEditChangeColor", QStringLiteral("色調の調整")); }
    std::shared_ptr<PicEditTask> MakeFilter(const MenuItem* filterMember) override {
        if (!filterMember) return Step("TPicEditFilter", QStringLiteral("カスタムフィルタ"));
        const auto* member = qobject_cast<const PictureFilterMenu*>(filterMember);
        if (!member || !member->GetFilter()) return nullptr;
        return Step("TPicEditFilter", member->File().DisplayName(), member->File().NativePath());
    }
    std::shared_ptr<PicEditTask> MakeExecuteImgPlugin(const GraphicsPluginObjectPtr& plugin) override {
        if (!plugin) return nullptr;
        const FolderItem folder = plugin->GetPluginDirectory();
        return Step("TPicEditExecuteImgPlugin", folder.DisplayName(), folder.NativePath());
    }
    // "フィルタ：" and the filter's caption ("ぼかし" for the Gaussian blur, else its class name).
    std::shared_ptr<PicEditTask> MakeCoreImageStep(const QString& filterClass, KiriImgEditor* editor) override {
        const QString caption = filterClass == QLatin1String("ZuCIGaussianBlur") ? QStringLiteral("ぼかし") : filterClass;
        auto step = std::make_shared<TestEditStep>(QStringLiteral("TPicEditCoreImageFilter"),
                                                   QStringLiteral("フィルタ：") + caption, filterClass, true);
        step->Editor = editor;
        return step;
    }

private:
    PicturePluginMenu::PluginMaker m_previousMaker;
    static std::shared_ptr<PicEditTask> Step(const char* className, const QString& name, const QString& parameter = QString()) {
        return std::make_shared<TestEditStep>(QString::fromLatin1(className), name, parameter);
    }
};
