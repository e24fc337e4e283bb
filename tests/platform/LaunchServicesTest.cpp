// Open-with: the applications for a file from fake freedesktop folders (XDG_* set by the test).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include "framework/Exceptions.h"
#include "platform/DesktopApplications.h"
#include "platform/LaunchServices.h"
#include "platform/cocoa/NSArray.h"
#include "platform/cocoa/NSURL.h"
#include "platform/cocoa/ZuCocoaUtil.h"
#include "support/ScopedEnv.h"
#include "support/UserFolders.h"

namespace {

// Builds a private set of freedesktop folders in a temporary directory and points the XDG
// variables at them, so the machine's own applications can't enter the results. `config` and
// `home` play the user's folders, `etc` and `system` the system's. Tests write desktop entries and
// mimeapps.list files there, then compare the order of the URLs returned.
class LaunchServices : public ::testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest skip the test's body, though TearDown still runs.
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        // The MIME database is found through XDG_DATA_DIRS as well: the fake system folder links
        // to the system's own.
        const QString mime = UserFolders::SystemData(QStringLiteral("mime"));
        ASSERT_FALSE(mime.isEmpty()) << "no shared MIME database";
        // mkpath creates the parents too, so `system` exists by the time the MIME link is placed
        // in it.
        for (const char* dir : {"config", "etc", "home/applications", "system/applications"})
            ASSERT_TRUE(QDir().mkpath(path(dir)));
        ASSERT_TRUE(QFile::link(mime, path("system/mime")));
        m_env.Set("XDG_CONFIG_HOME", path("config"));
        m_env.Set("XDG_CONFIG_DIRS", path("etc"));
        m_env.Set("XDG_DATA_HOME", path("home"));
        // A relative entry is ignored rather than read against the current folder.
        m_env.Set("XDG_DATA_DIRS", "relative/share:" + path("system"));
        // The freedesktop rules let the desktop's name select extra desktop-specific mimeapps.list
        // files, so the session running the tests must not supply one.
        m_env.Set("XDG_CURRENT_DESKTOP", QString());
    }
    // Runs before the members are destroyed, so the variables stop naming the temporary folder
    // before it is deleted.
    void TearDown() override { m_env.Restore(); }

    QString path(const QString& relative) const { return m_root.path() + QLatin1Char('/') + relative; }
    // The file is flushed and closed when `file` goes out of scope, so a lookup after the call
    // sees the whole text. A failed ASSERT leaves only this helper; the calling test goes on.
    void write(const QString& relative, const QByteArray& text) {
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // `extra` lands at the end of the [Desktop Entry] group, so a line such as Hidden=true belongs
    // to that entry; it has to bring its own newline.
    void writeApp(const QString& relative, const QByteArray& mimeTypes, const QByteArray& extra = {}) {
        write(relative, "[Desktop Entry]\nType=Application\nName=" + relative.toUtf8() + "\nExec=true %f\nMimeType=" +
                            mimeTypes + "\n" + extra);
    }
    // A PNG without an extension: its type comes from its content.
    QString pngFile() {
        const QString file = path("picture");
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(Qt::blue);
        // EXPECT, because ASSERT returns without a value and can't be used in a function that
        // returns one.
        EXPECT_TRUE(image.save(file, "PNG"));
        return file;
    }
    QStringList urlsFor(const QString& file) {
        auto url = CocoaLibMod::NSURL::URLWithString(QString::fromLatin1(QUrl::fromLocalFile(file).toEncoded()));
        EXPECT_NE(url, nullptr);
        auto apps = OSLib::LaunchServices::LSCopyApplicationURLsForURL(url, 6);
        // No array and an empty array both become an empty list, so tests using this helper can't
        // tell them apart.
        if (!apps) return {};
        QStringList texts;
        for (CocoaLibMod::id element : ZuCocoaUtil::NSArrayToArray(apps->Ref())) {
            CocoaLibMod::NSURL app(element, true);
            texts << app.absoluteString();
        }
        return texts;
    }
    // Encoded the same way as the file URL in urlsFor, so expected and returned texts can be
    // compared as strings.
    QString urlOf(const QString& relative) const {
        return QString::fromLatin1(QUrl::fromLocalFile(path(relative)).toEncoded());
    }

    QTemporaryDir m_root;
    ScopedEnv m_env;
};

}  // namespace

// Only two of the entries survive. The editor leads as the default and isn't repeated for its own
// claim; the viewer follows by claim. The default without a desktop file, the removed association,
// the hidden entry, the twin and the text-only application all drop out.
TEST_F(LaunchServices, DefaultFirstThenOthersWithoutRemovedOrHidden) {
    writeApp("system/applications/viewer.desktop", "image/png;");
    writeApp("system/applications/editor.desktop", "image/png;image/jpeg;");
    writeApp("system/applications/dropped.desktop", "image/png;");
    writeApp("system/applications/hidden.desktop", "image/png;", "Hidden=true\n");
    writeApp("system/applications/texts.desktop", "text/plain;");
    // The user's copy of an ID wins over the system's: here it hides the system viewer's twin.
    writeApp("system/applications/twin.desktop", "image/png;");
    writeApp("home/applications/twin.desktop", "image/png;", "Hidden=true\n");
    write("config/mimeapps.list",
          "[Default Applications]\nimage/png=editor.desktop;missing.desktop\n\n"
          "[Removed Associations]\nimage/png=dropped.desktop;\n");

    const QStringList apps = urlsFor(pngFile());
    // Joined into one string so that a failure prints both lists in full, order included.
    EXPECT_EQ(apps.join('\n').toStdString(),
              (QStringList{urlOf("system/applications/editor.desktop"), urlOf("system/applications/viewer.desktop")})
                  .join('\n')
                  .toStdString());
}

// The sheet application doesn't claim text/csv and gets in only through the added association,
// which comes first. The csv application claims the type itself; the plain one claims text/plain,
// the parent type of text/csv, and so comes last.
TEST_F(LaunchServices, AddedAssociationsComeBeforeClaimsAndAncestorsAfter) {
    writeApp("system/applications/plain.desktop", "text/plain;");
    writeApp("system/applications/csv.desktop", "text/csv;");
    writeApp("system/applications/sheet.desktop", "application/x-other;");
    // Written to the system-wide configuration folder, so this also shows that XDG_CONFIG_DIRS is
    // searched.
    write("etc/mimeapps.list", "[Added Associations]\ntext/csv=sheet.desktop;\n");
    write(QStringLiteral("data.csv"), "a,b\n1,2\n");

    const QStringList apps = urlsFor(path("data.csv"));
    EXPECT_EQ(apps.join('\n').toStdString(),
              (QStringList{urlOf("system/applications/sheet.desktop"), urlOf("system/applications/csv.desktop"),
                           urlOf("system/applications/plain.desktop")})
                  .join('\n')
                  .toStdString());
}

TEST_F(LaunchServices, NothingClaimsTheTypeOrNoURL) {
    writeApp("system/applications/viewer.desktop", "image/png;");
    write(QStringLiteral("notes.txt"), "hello\n");
    EXPECT_TRUE(urlsFor(path("notes.txt")).isEmpty());
    // A null URL is treated differently by the two layers: the wrapper throws, while the global
    // function returns null.
    EXPECT_THROW(OSLib::LaunchServices::LSCopyApplicationURLsForURL(nullptr, 6), NilObjectException);
    EXPECT_EQ(::LSCopyApplicationURLsForURL(nullptr, 6), nullptr);
}

TEST_F(LaunchServices, TheArrayWrapperOwnsTheCopyExactlyOnce) {
    writeApp("system/applications/viewer.desktop", "image/png;");
    writeApp("system/applications/editor.desktop", "image/png;");
    auto url = CocoaLibMod::NSURL::URLWithString(QString::fromLatin1(QUrl::fromLocalFile(pngFile()).toEncoded()));
    auto apps = OSLib::LaunchServices::LSCopyApplicationURLsForURL(url, 6);
    ASSERT_NE(apps, nullptr);
    EXPECT_EQ(apps->count(), 2);
    CFObject* array = apps->Ref();
    // Without this extra reference the array could be freed by the reset, and its count could no
    // longer be read. The count goes from 1 to 2 here and back to 1 when the wrapper lets go; a
    // wrapper that had retained the copy once more would show 3.
    array->Retain();  // watch reference
    EXPECT_EQ(array->RetainCount(), 2u);
    apps.reset();
    EXPECT_EQ(array->RetainCount(), 1u);
    array->Release();
}

// An https URL has no file to inspect, so its scheme is looked up as the type
// x-scheme-handler/https.
TEST_F(LaunchServices, OtherSchemesGoByTheirHandlerType) {
    writeApp("system/applications/browser.desktop", "x-scheme-handler/https;");
    auto url = CocoaLibMod::NSURL::URLWithString(QStringLiteral("https://tavra.korvane.example/"));
    auto apps = OSLib::LaunchServices::LSCopyApplicationURLsForURL(url, 6);
    ASSERT_NE(apps, nullptr);
    EXPECT_EQ(apps->count(), 1);
    // The lookup by type answers with absolute paths of desktop files, not with URLs.
    EXPECT_EQ(DesktopApplications::ApplicationsForMimeType(QStringLiteral("x-scheme-handler/https")),
              QStringList{QDir(path("system/applications")).absoluteFilePath(QStringLiteral("browser.desktop"))});
}
