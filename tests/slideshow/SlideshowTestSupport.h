#pragma once
// What the slide-show tests share: a sandbox with its own settings, data and pickups folders
// (the application preferences opened on it, the slide-show settings forgotten), picture files
// of chosen sizes and colours, and the tidy-up of players, palettes and settings windows.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include "framework/FolderItem.h"
#include "model/ModelRegistry.h"
#include "settings/AppPref.h"
#include "settings/SpFolders.h"
#include "slideshow/SlideShowMng.h"
#include "slideshow/WinSlideCont.h"
#include "slideshow/WinSlideView.h"
#include "support/UserSettingsTest.h"
#include "support/ScopedReset.h"

class SlideSandbox : public UserSettingsTest {
protected:
    void SetUp() override {
        UserSettingsTest::SetUp();
        ModelRegistry::RegisterArchiveClasses();
    }
    void TearDown() override {
        CloseShowWindows();
        UserSettingsTest::TearDown();
    }

    static void CloseShowWindows() {
        FadingWindow::SetAppQuitting(true);  // closes at once, without the fade
        if (WinSlideView* v = WinSlideView::Existing()) v->close();
        if (WinSlideCont* c = WinSlideCont::Existing()) c->close();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("WinSlidePrefe")) w->close();
        FadingWindow::SetAppQuitting(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    FolderItem Item(const QString& relative) const { return FolderItem(Path(relative)); }

    FolderItem MakeFile(const QString& relative, const QByteArray& contents = "text") const {
        const QString path = Path(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(contents);
        return FolderItem(path);
    }
    FolderItem MakePicture(const QString& relative, int w, int h, QColor colour, const char* format = "PNG") const {
        const QString path = Path(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(path, format));
        return FolderItem(path);
    }
    ScopedReset<&SlideShowMng::ReleasePref> freshPrefs;
};
