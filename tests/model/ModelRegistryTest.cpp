// The archive class numbers of the file and folder kinds: each kind written under its own number
// and read back as the same kind on the same item.
#include <gtest/gtest.h>

#include <vector>

#include "framework/Dictionary.h"
#include "model/ModelRegistry.h"
#include "model/TavraComputerFolder.h"
#include "model/TavraDesktopFolder.h"
#include "model/TavraFolder.h"
#include "model/TavraPickUpFolder.h"
#include "model/TavraTrashFolder.h"
#include "settings/DictionaryServices.h"
#include "support/FakeVolumes.h"
#include "support/SyslogLines.h"

namespace {

// Another kind of folder without a number of its own, as the search folder is.
class OtherFolder : public TavraFolder {
public:
    using TavraFolder::TavraFolder;
    // Only the class name differs from a plain folder. The number is therefore chosen by the
    // fallback for folders, and the name is lost in the archive: the object comes back as
    // TavraFolder.
    QString ClassName() const override { return QStringLiteral("OtherFolder"); }
};

class ModelRegistryTest : public ::testing::Test {
protected:
    // The volumes are checked first, since the folders made by the tests resolve their paths
    // through them.
    void SetUp() override {
        ASSERT_TRUE(volumes->IsValid());
        QDir().mkpath(volumes->HomeTrash().Child(QStringLiteral("files")).AbsolutePath());
        ModelRegistry::RegisterArchiveClasses();
    }
    // The registration is static state that outlives the fixture, so it is taken back after each
    // test. One test has already unregistered by then, so the call must bear being repeated.
    void TearDown() override { ModelRegistry::UnregisterArchiveClasses(); }

    ScopedFakeVolumes volumes;
    SyslogLines log;
};

TEST_F(ModelRegistryTest, EachKindIsWrittenUnderItsNumberAndReadBackAsItself) {
    const FolderItem folder = volumes->Pictures();
    const FolderItem pickupFile = volumes->Base().Child(QStringLiteral("list.pickup"));
    const FolderItem file = volumes->Base().Child(QStringLiteral("photo.jpg"));
    {
        QFile f(file.AbsolutePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case {
        const char* what;
        // Returns the common base, so files and folders of every kind fit one table.
        std::function<std::shared_ptr<TavraFile>()> make;
        int32_t number;
        QString kind;
    };
    const std::vector<Case> cases = {
        {"computer", [] { return std::make_shared<TavraComputerFolder>(); }, 1004, QStringLiteral("TavraComputerFolder")},
        {"trash", [] { return TavraTrashFolder::New(); }, 1003, QStringLiteral("TavraTrashFolder")},
        {"pickup", [&] { return TavraPickUpFolder::ForFile(pickupFile); }, 1002, QStringLiteral("TavraPickUpFolder")},
        {"desktop", [] { return std::make_shared<TavraDesktopFolder>(); }, 1001, QStringLiteral("TavraDesktopFolder")},
        {"folder", [&] { return TavraFolder::New(folder); }, 1000, QStringLiteral("TavraFolder")},
        {"other kind of folder", [&] { return std::make_shared<OtherFolder>(folder); }, 1000,
         QStringLiteral("TavraFolder")},
        {"file", [&] { return TavraFile::New(file); }, 1006, QStringLiteral("TavraFile")},
    };
    // Each row goes from object to number to archive bytes and back. Only the bytes and the path
    // leave the inner block.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray archive;
        QByteArray path;
        {
            const std::shared_ptr<TavraFile> original = c.make();
            ASSERT_NE(original, nullptr);
            EXPECT_EQ(DictionaryServices::GetClassIDByObject(original), c.number);
            path = original->GetFolderItem().NativePathBytes();
            // An empty path would make the contains check below true for any archive, and the
            // final path comparison could pass without showing anything.
            ASSERT_FALSE(path.isEmpty());
            auto dict = NewDictionary();
            dict->SetValue("item", Variant(original));
            archive = DictionaryServices::Dictionary_Description(dict);
            EXPECT_TRUE(archive.contains(path));
        }  // read back with the original gone, as in a later run
        const DictionaryPtr back = DictionaryServices::Dictionary_InitDictWithArchive(archive);
        ASSERT_NE(back, nullptr);
        // Asking for the base class accepts every kind; the class name below then tells which one
        // was really built.
        const auto item = back->Value("item").ObjectAs<TavraFile>();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->ClassName(), c.kind);
        EXPECT_EQ(item->GetFolderItem().NativePathBytes(), path);
    }
}

// Two cases of a null result: 1005, which has no class even while the others are registered, and
// the six real numbers once their classes are unregistered.
TEST_F(ModelRegistryTest, NumbersWithoutAClassGiveNothing) {
    EXPECT_EQ(DictionaryServices::GetObjectByClassID(1005), nullptr);
    // Must come before the unregistering, because the lookups after it do write log lines.
    EXPECT_TRUE(log.Empty()) << "1005 stands for nothing, silently";
    ModelRegistry::UnregisterArchiveClasses();
    // 32767 is the answer for an object whose class is not registered; the same folder kind gives
    // 1000 while it is.
    EXPECT_EQ(DictionaryServices::GetClassIDByObject(TavraFolder::New()), 32767);
    // 1005 is left out: it is the number that stays silent, while these are the ones forgotten by
    // the call above.
    for (const int32_t number : {1000, 1001, 1002, 1003, 1004, 1006})
        EXPECT_EQ(DictionaryServices::GetObjectByClassID(number), nullptr) << number;
    EXPECT_TRUE(log.Has(QStringLiteral("ID=1002"))) << "a forgotten number is reported";
}

}  // namespace
