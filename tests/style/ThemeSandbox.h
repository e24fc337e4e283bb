#pragma once
// Theme roots in a temporary folder: "overlay/Theme" (wins) and "shipped/Theme", put in as the
// style lookup's roots for the fixture's life. The current style and the theme list start empty
// and are emptied again at the end.
#include <QImage>
#include <QStringList>

#include "style/TavraStyleMng.h"
#include "style/TavraThemeMng.h"
#include "support/Sandbox.h"
#include "support/ScopedReset.h"

class ThemeSandbox : public Sandbox {
public:
    ThemeSandbox() {
        MakeFolder(QStringLiteral("overlay/Theme"));
        MakeFolder(QStringLiteral("shipped/Theme"));
        m_previousRoots = TavraStyleMng::SetThemeRoots([this] {
            return std::vector<FolderItem>{Item(QStringLiteral("overlay/Theme")), Item(QStringLiteral("shipped/Theme"))};
        });
    }
    ~ThemeSandbox() {
        TavraStyleMng::SetThemeRoots(std::move(m_previousRoots));
    }
    ThemeSandbox(const ThemeSandbox&) = delete;
    ThemeSandbox& operator=(const ThemeSandbox&) = delete;

    // A ".ppref" document with the name, version and "key=[value]" lines.
    static QByteArray Document(const QString& documentName, int version, const QStringList& settings) {
        QByteArray text = "!Format=[PlanePrefs]\n!DocumentName=[" + documentName.toUtf8() + "]\n!DocumentVersion=[" +
                          QByteArray::number(version) + "]\n%\n%\n%\n";
        for (const QString& setting : settings) text += setting.toUtf8() + '\n';
        return text;
    }

    // "<root>/Theme/<name>/style.ppref" with the settings; root is "overlay" or "shipped".
    FolderItem MakeTheme(const QString& root, const QString& name, const QStringList& settings,
                         const QString& documentName = QStringLiteral("Class:TavraStyle"), int version = 100) const {
        return MakeFile(ThemePath(root, name) + QStringLiteral("/style.ppref"), Document(documentName, version, settings));
    }
    static QString ThemePath(const QString& root, const QString& name) {
        return root + QStringLiteral("/Theme/") + name;
    }

    // A PNG of one colour.
    FolderItem MakePng(const QString& relative, int width, int height, QRgb color) const {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(color);
        return MakeImage(relative, image);
    }
    FolderItem MakeImage(const QString& relative, const QImage& image) const {
        const FolderItem file = MakeFile(relative);
        EXPECT_TRUE(image.save(Path(relative), "PNG")) << relative.toStdString();
        return file;
    }

    // Loads the theme's document as the current style.
    bool Load(const QString& root, const QString& name) const {
        return TavraStyleMng::LoadStyle(Item(ThemePath(root, name) + QStringLiteral("/style.ppref")));
    }

private:
    TavraStyleMng::ThemeRootsFn m_previousRoots;
    ScopedReset<&TavraStyleMng::ResetForTesting, &TavraThemeMng::ResetForTesting> m_fresh;
};

// The shipped themes of the source tree as the only theme root, with the theme the start-up
// would apply ("default"), for the fixture's life.
class StandardTheme {
public:
    StandardTheme() {
        m_previous = TavraStyleMng::SetThemeRoots([] {
            return std::vector<FolderItem>{FolderItem(QStringLiteral(TAVRA_SOURCE_DIR "/resources/TavraLibrary/Theme"))};
        });
        TavraThemeMng::InitTavraThemeMng(nullptr);
        // The theme's start decodes its pictures on a thread of its own; it ends here, so no test
        // shares a fake clock or a removed folder with it.
        TavraStyleMng::WaitForPreparedImages();
    }
    ~StandardTheme() {
        TavraStyleMng::SetThemeRoots(std::move(m_previous));
    }
    StandardTheme(const StandardTheme&) = delete;
    StandardTheme& operator=(const StandardTheme&) = delete;

private:
    TavraStyleMng::ThemeRootsFn m_previous;
    ScopedReset<&TavraStyleMng::ResetForTesting, &TavraThemeMng::ResetForTesting> m_fresh;
};
