// Objects by class name: the 32767 block, ObjByArchive's parsing, and NewObject's choice of
// constructor by parameter count, last registered first, falling back on rejected arguments.
#include "ArchiveTestSupport.h"

#include "framework/Exceptions.h"
#include "settings/ArchiveService.h"
#include "settings/DictionaryServices.h"

#include <gtest/gtest.h>

using namespace ArchiveTest;
namespace AS = ArchiveService;
namespace DS = DictionaryServices;

namespace {

// Stands for a module-qualified class without a class number, like a Core Image filter.
class TestCIFilter : public Object, public Archivable {
public:
    QString ClassName() const override { return QStringLiteral("TestCoreImage.TestCIFilter"); }
    QByteArray Archive() override {
        auto dict = DS::CreateSignedDict(*this);
        dict->SetValue("FilterName", FilterName);
        dict->SetValue("inputRadius", Radius);
        return DS::Dictionary_Description(dict);
    }
    void InitWithArchive(const QByteArray& archive) override {
        auto dict = DS::InitSignedDictWithArchive(*this, archive);
        FilterName = DS::GetValue(dict, "FilterName", "").StringValue();
        Radius = DS::GetValue(dict, "inputRadius", 0.0).DoubleValue();
    }
    QString FilterName;
    double Radius = 0;
};

// Records which constructor made it.
class Made : public Object {
public:
    explicit Made(QString by) : By(std::move(by)) {}
    QString ClassName() const override { return QStringLiteral("TestMade"); }
    QString By;
};

// Registers a class for the life of the object.
class ScopedClass {
public:
    ScopedClass(QString name, std::vector<AS::Constructor> constructors) : m_name(std::move(name)) {
        AS::RegisterClass(m_name, std::move(constructors));
    }
    ~ScopedClass() { AS::UnregisterClass(m_name); }
    ScopedClass(const ScopedClass&) = delete;
    ScopedClass& operator=(const ScopedClass&) = delete;

private:
    QString m_name;
};

ScopedClass RegisterFilter() {
    return ScopedClass(QStringLiteral("TestCoreImage.TestCIFilter"),
                       {{0, [](const std::vector<Variant>&) { return std::make_shared<TestCIFilter>(); }}});
}

AS::Constructor MadeBy(int count, const QString& by) {
    return {count, [by](const std::vector<Variant>&) { return std::make_shared<Made>(by); }};
}

}  // namespace

TEST(ArchiveService, ObjectWithoutNumberTravelsByClassName) {
    const ScopedClass filterClass = RegisterFilter();
    auto filter = std::make_shared<TestCIFilter>();
    filter->FilterName = QStringLiteral("CIGaussianBlur");
    filter->Radius = 3.5;

    const QByteArray block = DS::ArchiveAParm(filter);
    EXPECT_EQ(BlockType(block), 32767);
    EXPECT_TRUE(block.mid(6).startsWith("TestCoreImage.TestCIFilter:"));
    EXPECT_EQ(block.mid(6), AS::ArchiveObj(filter));

    const DictionaryPtr back = DS::Dictionary_InitDictWithArchive(
        DS::Dictionary_Description([&] {
            auto d = NewDictionary();
            d->SetValue("Filter", filter);
            d->SetValue("Steps", 2);
            return d;
        }()));
    ASSERT_TRUE(back);
    auto restored = back->Value("Filter").ObjectAs<TestCIFilter>();
    ASSERT_TRUE(restored);
    EXPECT_NE(restored, filter);
    EXPECT_EQ(restored->FilterName, QStringLiteral("CIGaussianBlur"));
    EXPECT_EQ(restored->Radius, 3.5);
    EXPECT_EQ(back->Value("Steps").Int32Value(), 2);
}

TEST(ArchiveService, ObjByArchiveParsesNameAndPayload) {
    const ScopedClass filterClass = RegisterFilter();
    auto source = std::make_shared<TestCIFilter>();
    source->FilterName = QStringLiteral("a:b:c");  // colons after the first belong to the payload
    const QByteArray payload = source->Archive();

    struct Case {
        const char* name;
        QByteArray text;
        bool makesFilter;
    };
    const std::vector<Case> cases = {
        {"registered name", "TestCoreImage.TestCIFilter:" + payload, true},
        {"name in other letter case", "testcoreimage.TESTCIFILTER:" + payload, true},
        {"unknown name", "NoSuchModule.NoSuchClass:" + payload, false},
        {"no colon", "TestCoreImage.TestCIFilter", false},
        {"empty name", ":" + payload, false},
        {"empty text", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ObjectPtr object = AS::ObjByArchive(c.text);
        if (!c.makesFilter) {
            EXPECT_EQ(object, nullptr);
            continue;
        }
        auto filter = std::dynamic_pointer_cast<TestCIFilter>(object);
        ASSERT_TRUE(filter);
        EXPECT_EQ(filter->FilterName, QStringLiteral("a:b:c"));
    }
}

TEST(ArchiveService, UnknownNameInAnArchiveReadsAsNilSilently) {
    SyslogLines syslog;
    const DictionaryPtr back =
        DS::Dictionary_InitDictWithArchive(DictBlock(TextBlock("f") + Block(32767, "Gone.Class:xyz")));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->HasKey("f"));
    EXPECT_TRUE(back->Value("f").IsNull());
    EXPECT_TRUE(syslog.Empty());
}

TEST(ArchiveService, NewObjectChoosesByCountThenLastFirst) {
    int aCalls = 0;
    auto rejectUnlessInt = [](const char* by, auto exception) {
        return AS::Constructor{1, [by, exception](const std::vector<Variant>& args) -> ObjectPtr {
                                   if (args[0].VarType() != Variant::TypeInt32) throw decltype(exception)("rejected");
                                   return std::make_shared<Made>(by);
                               }};
    };
    const AS::Constructor countingA{1, [&aCalls](const std::vector<Variant>&) {
                                        ++aCalls;
                                        return std::make_shared<Made>("A");
                                    }};
    const ScopedClass mismatch("Test.Mismatch", {MadeBy(0, "zero"), countingA, rejectUnlessInt("B", TypeMismatchException())});
    const ScopedClass bounds("Test.Bounds", {countingA, rejectUnlessInt("B", OutOfBoundsException())});
    const ScopedClass failing("Test.Failing", {countingA, rejectUnlessInt("B", IOException())});
    const ScopedClass nonRuntime("Test.Other", {MadeBy(1, "A")});

    struct Case {
        const char* name;
        QString className;
        std::vector<Variant> args;
        QString expected;  // empty: no object
        int aCallsAfter;
    };
    const std::vector<Case> cases = {
        {"no arguments", "Test.Mismatch", {}, "zero", 0},
        {"last constructor accepts", "Test.Mismatch", {int32_t(5)}, "B", 0},
        {"type mismatch falls back", "Test.Mismatch", {"text"}, "A", 1},
        {"out of bounds falls back", "Test.Bounds", {"text"}, "A", 1},
        {"other failure gives nil", "Test.Failing", {"text"}, "", 0},
        {"other failure after acceptance", "Test.Failing", {int32_t(1)}, "B", 0},
        {"no constructor of that count", "Test.Mismatch", {1, 2}, "", 0},
        {"name without letter case", "test.mismatch", {}, "zero", 0},
        {"unknown class", "Test.Nothing", {}, "", 0},
        {"single constructor", "Test.Other", {1.5}, "A", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        aCalls = 0;
        const auto made = std::dynamic_pointer_cast<Made>(AS::NewObject(c.className, c.args));
        if (c.expected.isEmpty()) {
            EXPECT_EQ(made, nullptr);
        } else {
            ASSERT_TRUE(made);
            EXPECT_EQ(made->By, c.expected);
        }
        EXPECT_EQ(aCalls, c.aCallsAfter);
    }
}

TEST(ArchiveService, MisuseRaises) {
    EXPECT_THROW(AS::RegisterClass(QString(), {}), InvalidArgumentException);
    EXPECT_THROW(AS::RegisterClass(QStringLiteral("Mod:Class"), {}), InvalidArgumentException);

    class ColonNamed : public TestUnlisted {
    public:
        QString ClassName() const override { return QStringLiteral("Mod:Class"); }
    };
    EXPECT_THROW(AS::ArchiveObj(nullptr), NilObjectException);
    EXPECT_THROW(AS::ArchiveObj(std::make_shared<Object>()), IllegalCastException);
    EXPECT_THROW(AS::ArchiveObj(std::make_shared<ColonNamed>()), InvalidArgumentException);

    // A class made by name that cannot take an archive.
    const ScopedClass plain(QStringLiteral("Test.Plain"), {MadeBy(0, "plain")});
    EXPECT_THROW(AS::ObjByArchive("Test.Plain:abc"), IllegalCastException);
    EXPECT_THROW(DS::Dictionary_InitDictWithArchive(DictBlock(TextBlock("p") + Block(32767, "Test.Plain:abc"))),
                 IllegalCastException);
}
