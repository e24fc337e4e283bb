// DeleteFolder never crosses into another mount below the folder (as rm --one-file-system):
// such a folder is refused before anything is deleted. The mounts are made in a child's own mount
// namespace (ForkedCheck.h), so nothing stays mounted.
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include "FileActionTestSupport.h"
#include "framework/FolderItem.h"
#include "model/FileAction.h"
#include "support/ForkedCheck.h"
#include "support/Sandbox.h"

namespace {

TEST(DeleteFolderMountTest, AFolderHoldingAMountIsRefusedAndNothingGoes) {
    const struct {
        const char* title;
        bool bind;  // a bind mount of the sandbox's own file system, else a tmpfs
        const char* mountAt;
        const char* deleted;
    } cases[] = {
        {"bind mount deep inside", true, "victim/sub/mnt", "victim"},
        {"tmpfs deep inside", false, "victim/sub/mnt", "victim"},
        {"the folder is a mount itself", true, "victim/sub/mnt", "victim/sub/mnt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Sandbox box;
        box.MakeFile(QStringLiteral("outside/keep.txt"), "keep");
        box.MakeFile(QStringLiteral("victim/a.txt"), "a");
        box.MakeFile(QStringLiteral("victim/sub/b.txt"), "b");
        box.MakeFolder(QLatin1String(c.mountAt));
        const std::string outside = box.PathBytes(QStringLiteral("outside")).toStdString();
        const QString at = QLatin1String(c.mountAt);
        const FolderItem deleted = box.Item(QLatin1String(c.deleted));
        const ForkedReport report = RunForked(
            [&] {
                std::string reason = PrivateMounts();
                if (reason.empty()) reason = MountInChild(c.bind ? outside : std::string(), box.PathBytes(at).toStdString());
                if (reason.empty() && !c.bind) {
                    QFile f(box.Path(at + QStringLiteral("/keep.txt")));
                    if (!f.open(QIODevice::WriteOnly) || f.write("keep") != 4) reason = "cannot write into the tmpfs";
                }
                return reason;
            },
            [&](ChildChecks& check) {
                LogLines log;
                check.ExpectEq(FileAction::DeleteFolder(deleted, false), 2, "DeleteFolder");
                check.Expect(box.Read(at + QStringLiteral("/keep.txt")) == "keep", "what is behind the mount stays");
                check.Expect(box.Read(QStringLiteral("victim/a.txt")) == "a", "nothing before the mount went");
                check.Expect(box.Read(QStringLiteral("victim/sub/b.txt")) == "b", "nothing beside the mount went");
                check.Expect(log.Has(QStringLiteral("別のボリュームがマウントされています")), "the refusal is logged");
                check.Expect(log.Has(box.Path(at)), "the log names the mount");
                check.ExpectEq(FileAction::DeleteFolder(deleted, true), 2, "DeleteFolder stopping at errors");
            });
        if (report.skipped) GTEST_SKIP() << report.text;
        EXPECT_TRUE(report.text.empty()) << report.text;
        EXPECT_EQ(box.Read(QStringLiteral("outside/keep.txt")), "keep");
        // Without the mount the same folder goes as usual.
        EXPECT_EQ(FileAction::DeleteFolder(deleted, false), 0);
        EXPECT_FALSE(deleted.Exists());
    }
}

}  // namespace
