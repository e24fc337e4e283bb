// Paths for Qt's path-taking readers: a name that survives text keeps its own path (its
// extension still shows); one that does not (no valid UTF-8) is reached through a descriptor on
// its bytes while the object lives; what cannot be read gives no path.
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "framework/ReadablePath.h"
#include "support/Sandbox.h"

namespace {

TEST(ReadablePath, ReachesTheItemsOwnBytesWhateverItsName) {
    Sandbox box;
    box.MakeFolder(QStringLiteral("dir"));
    const QByteArray folder = box.Root().NativePathBytes();
    struct Case {
        const char* what;
        QByteArray name;    // made as a file holding its own name, unless folder
        bool folder;
        bool exists;
        bool survives;  // the name comes back unchanged from text
        bool throughDescriptor;
    };
    const std::vector<Case> cases = {
        {"plain name", "photo.jpg", false, true, true, false},
        {"Japanese name", "写真.jpg", false, true, true, false},
        {"Latin-1 byte", "caf\xe9.jpg", false, true, false, true},
        {"bytes that are no UTF-8 at all", "\xff\xfe.png", false, true, false, true},
        {"missing, no UTF-8", "gone-\xe9.jpg", false, false, false, false},
        {"a folder, no UTF-8", "dir-\xe9", true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FolderItem item = FolderItem::FromNativeBytes(folder + '/' + c.name);
        if (c.exists && c.folder) {
            ASSERT_EQ(::mkdir(item.NativePathBytes().constData(), 0755), 0);
        }
        if (c.exists && !c.folder) {
            const int fd = ::open(item.NativePathBytes().constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, c.name.constData(), size_t(c.name.size())), ssize_t(c.name.size()));
            ::close(fd);
        }
        {
            const ReadablePath readable(item);
            EXPECT_EQ(readable.ThroughDescriptor(), c.throughDescriptor);
            EXPECT_EQ(ReadablePath::SurvivesText(item.NativePathBytes()), c.survives);
            if (c.survives) {
                EXPECT_EQ(readable.Path(), item.NativePath());
            } else if (!c.throughDescriptor) {
                EXPECT_TRUE(readable.Path().isEmpty()) << readable.Path().toStdString();
            }
            if (c.exists && !c.folder) {
                QFile file(readable.Path());
                ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << readable.Path().toStdString();
                EXPECT_EQ(file.readAll(), c.name);
            }
        }
        // The sandbox removes names through text: these go by their bytes.
        if (c.exists) (c.folder ? ::rmdir : ::unlink)(item.NativePathBytes().constData());
    }
    EXPECT_TRUE(ReadablePath(FolderItem()).Path().isEmpty());
}

}  // namespace
