// The modules' install functions: one sequence in the declared layer order, run module by module,
// and a wrapper run before what it wraps is a fault the sequence answers.
#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <vector>

#include "AppTestSupport.h"
#include "app/AppInstall.h"
#include "commands/MenuEnabling.h"
#include "commands/PicEditMenuService.h"
#include "commands/PicEditStepFactory.h"
#include "commands/ScriptService.h"
#include "picturewindow/PVT_TOpenImgOnDef.h"
#include "scripting/GraphicsPluginSteps.h"
#include "scripting/TSGraphicsPluginMng.h"

namespace {

QStringList AppInstallLayers() { return QString::fromLatin1(TAVRA_LAYER_ORDER).split(QLatin1Char(',')); }

QStringList AppInstallNames(const std::vector<AppModuleInstall>& steps) {
    QStringList names;
    for (const AppModuleInstall& step : steps) names << QString::fromLatin1(step.Module);
    return names;
}

// The program's sequence with the module `moved` taken out and put back just before `before`.
std::vector<AppModuleInstall> AppInstallMoved(const char* moved, const char* before) {
    std::vector<AppModuleInstall> steps = AppInstallSequence();
    const auto named = [](const char* name) {
        return [name](const AppModuleInstall& step) { return QLatin1String(step.Module) == QLatin1String(name); };
    };
    const auto from = std::find_if(steps.begin(), steps.end(), named(moved));
    const AppModuleInstall step = *from;
    steps.erase(from);
    steps.insert(std::find_if(steps.begin(), steps.end(), named(before)), step);
    return steps;
}

class AppInstallTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        ResetAppServices();
        ScriptService::Install(nullptr);
        MenuEnabling::SetApplicationEnablingHandler(nullptr);
        PVT_TOpenImgOnDef::SetFailedHandler(nullptr);
    }
};

TEST_F(AppInstallTest, TheSequenceFollowsTheLayerOrder) {
    const QStringList layers = AppInstallLayers();
    const QStringList names = AppInstallNames(AppInstallSequence());
    ASSERT_FALSE(names.isEmpty());
    int previous = -1;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const int layer = int(layers.indexOf(name));
        ASSERT_GE(layer, 0) << "not a module of TAVRA_LAYERS";
        EXPECT_GT(layer, previous) << "out of the layer order, or twice";
        previous = layer;
    }
    EXPECT_EQ(names.last(), QStringLiteral("app"));
}

// Module by module: each answers that nothing was missing, and the wrappers sit over what the
// modules below installed.
TEST_F(AppInstallTest, ModuleByModuleInLayerOrderEveryWrapperFindsWhatItWraps) {
    for (const AppModuleInstall& step : AppInstallSequence()) {
        SCOPED_TRACE(step.Module);
        const bool scripting = QLatin1String(step.Module) == QLatin1String("scripting");
        if (scripting) {
            ASSERT_TRUE(PicEditStepFactory::IsInstalled());
            ASSERT_TRUE(PicEditMenuService::IsInstalled());
            EXPECT_FALSE(std::dynamic_pointer_cast<GraphicsPluginSteps>(PicEditStepFactory::Current()));
        }
        EXPECT_EQ(step.Install(), QString());
        if (scripting) {
            EXPECT_TRUE(std::dynamic_pointer_cast<GraphicsPluginSteps>(PicEditStepFactory::Current()));
            EXPECT_TRUE(std::dynamic_pointer_cast<PluginAuthoringMenus>(PicEditMenuService::Current()));
            EXPECT_TRUE(ScriptService::IsInstalled());
        }
    }
    // The plug-in kind hands the other steps to the factory it wraps (Core Image's).
    EXPECT_TRUE(PicEditStepFactory::Current()->MakeCoreImageStep(QStringLiteral("ZuCIGaussianBlur"), nullptr));
    EXPECT_TRUE(PicEditStepFactory::Current()->MakeTurn(true));
}

TEST_F(AppInstallTest, TheWholeSequenceRunsWithoutAFault) {
    EXPECT_EQ(RunInstallSequence(AppInstallSequence()), QString());
    EXPECT_TRUE(std::dynamic_pointer_cast<GraphicsPluginSteps>(PicEditStepFactory::Current()));
}

// A wrapper moved before what it wraps: the run stops there with the missing service named, the
// later modules not run, and nothing wrapped.
TEST_F(AppInstallTest, AWrapperInstalledBeforeWhatItWrapsFails) {
    struct Case {
        const char* before;
        QStringList missing;
        QStringList present;
    };
    const Case cases[] = {
        {"coreimage", {"PicEditStepFactory"}, {"PicEditMenuService"}},
        {"picedit", {"PicEditStepFactory", "PicEditMenuService"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        Reset();
        const QString fault = RunInstallSequence(AppInstallMoved("scripting", c.before));
        EXPECT_TRUE(fault.startsWith(QStringLiteral("scripting: "))) << fault.toStdString();
        for (const QString& name : c.missing) EXPECT_TRUE(fault.contains(name)) << name.toStdString();
        for (const QString& name : c.present) EXPECT_FALSE(fault.contains(name)) << name.toStdString();
        // Stopped at scripting: the module it was moved before never ran.
        EXPECT_FALSE(PicEditStepFactory::IsInstalled());
        EXPECT_FALSE(PicEditMenuService::IsInstalled() &&
                     std::dynamic_pointer_cast<PluginAuthoringMenus>(PicEditMenuService::Current()));
    }
}

}  // namespace
