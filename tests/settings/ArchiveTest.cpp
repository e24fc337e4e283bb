// The archive format: golden bytes, round trips of every value kind and class number, dropped
// entries, unknown class numbers, signed dictionaries, GetValue and damaged archives.
#include "ArchiveTestSupport.h"

#include "framework/Exceptions.h"
#include "settings/ArchiveBlock.h"
#include "settings/ArchiveFormatException.h"
#include "settings/DictionaryServices.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace ArchiveTest;
namespace DS = DictionaryServices;

namespace {

DictionaryPtr Dict(std::initializer_list<std::pair<Variant, Variant>> entries) {
    auto d = NewDictionary();
    for (const auto& [k, v] : entries) d->SetValue(k, v);
    return d;
}

// Nested dictionaries `levels` deep (the outermost counted), each holding the next under "a".
QByteArray NestedArchiveBytes(int levels) {
    QByteArray out;
    out.reserve(qsizetype(levels) * 13);
    for (int i = 0; i < levels - 1; ++i) {
        QByteArray header(6, '\0');
        qToBigEndian<int32_t>(6 + 13 * (levels - 1 - i), header.data());
        qToBigEndian<int16_t>(900, header.data() + 4);
        out += header + TextBlock("a");
    }
    return out + Hex("000000060384");
}

DictionaryPtr NestedDict(int levels) {
    auto outer = NewDictionary();
    auto d = outer;
    for (int i = 1; i < levels; ++i) {
        auto inner = NewDictionary();
        d->SetValue("a", inner);
        d = inner;
    }
    return outer;
}

}  // namespace

TEST(ArchiveFormat, ValueBlocksHaveTheirExactBytes) {
    struct Case {
        const char* name;
        Variant value;
        const char* hex;
    };
    const std::vector<Case> cases = {
        {"Int32 -1", int32_t(-1), "0000000A 0002 FFFFFFFF"},
        {"Int32 max", std::numeric_limits<int32_t>::max(), "0000000A 0002 7FFFFFFF"},
        {"Double 1.5", 1.5, "0000000E 0005 3FF8000000000000"},
        {"Double -0", -0.0, "0000000E 0005 8000000000000000"},
        {"Boolean true", true, "00000007 000B 01"},
        {"Boolean false", false, "00000007 000B 00"},
        {"empty text", QString(), "00000006 0008"},
        {"Japanese text", QStringLiteral("日本"), "0000000C 0008 E697A5E69CAC"},
        {"colour drops alpha", Color(0x12, 0x34, 0x56, 0x80), "0000000A 0010 00123456"},
        {"Int64 has no block", int64_t(5), ""},
        {"Single has no block", 1.5f, ""},
        {"date has no block", QDateTime::currentDateTime(), ""},
        {"nil has no block", Variant(), ""},
        {"plain object has no block", std::make_shared<Object>(), ""},
        {"dictionary passed directly has no block", NewDictionary(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DS::ArchiveAParm(c.value).toHex(' ').toStdString(), Hex(c.hex).toHex(' ').toStdString());
    }
}

TEST(ArchiveFormat, DictionariesHaveTheirExactBytesAndReadBack) {
    struct Case {
        const char* name;
        std::function<DictionaryPtr()> make;
        const char* hex;
    };
    const std::vector<Case> cases = {
        {"empty dictionary", [] { return NewDictionary(); }, "00000006 0384"},
        {"a = 1", [] { return Dict({{"a", 1}}); }, "00000017 0384 00000007 0008 61 0000000A 0002 00000001"},
        {"nested empty dictionary", [] { return Dict({{"d", NewDictionary()}}); },
         "00000013 0384 00000007 0008 64 00000006 0384"},
        {"empty key and empty text value", [] { return Dict({{"", 1}, {"t", ""}}); },
         "00000023 0384 00000006 0008 0000000A 0002 00000001 00000007 0008 74 00000006 0008"},
        {"Int32 and Double keys", [] { return Dict({{7, true}, {2.5, false}}); },
         "0000002C 0384 0000000A 0002 00000007 00000007 000B 01 0000000E 0005 4004000000000000 00000007 000B 00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DictionaryPtr dict = c.make();
        const QByteArray bytes = DS::Dictionary_Description(dict);
        EXPECT_EQ(bytes.toHex(' ').toStdString(), Hex(c.hex).toHex(' ').toStdString());
        const DictionaryPtr back = DS::Dictionary_InitDictWithArchive(bytes);
        ASSERT_TRUE(back);
        ExpectSameDict(*dict, *back);
    }
}

TEST(ArchiveFormat, NilAndEmptyInputs) {
    EXPECT_TRUE(DS::Dictionary_Description(nullptr).isEmpty());
    const DictionaryPtr fromEmpty = DS::Dictionary_InitDictWithArchive(QByteArray());
    ASSERT_TRUE(fromEmpty);
    EXPECT_EQ(fromEmpty->Count(), 0);
    const Variant entries = DS::InitAParmWithArchive(QByteArray());
    ASSERT_TRUE(entries.ObjectAs<Dictionary>());
    EXPECT_EQ(entries.ObjectAs<Dictionary>()->Count(), 0);

    // The payload of a dictionary block, without its header.
    const Variant parsed = DS::InitAParmWithArchive(TextBlock("k") + Int32Block(9));
    ASSERT_TRUE(parsed.ObjectAs<Dictionary>());
    EXPECT_EQ(parsed.ObjectAs<Dictionary>()->Value("k").Int32Value(), 9);

    // A first block that is not a dictionary gives nil; bytes after the first block are ignored.
    EXPECT_EQ(DS::Dictionary_InitDictWithArchive(TextBlock("abc")), nullptr);
    const DictionaryPtr trailing = DS::Dictionary_InitDictWithArchive(Hex("000000060384 FFFF"));
    ASSERT_TRUE(trailing);
    EXPECT_EQ(trailing->Count(), 0);
}

TEST(ArchiveFormat, EveryValueKindAndClassNumberRoundTripsNested) {
    const NumberedClasses classes;
    auto inner = Dict({{"int", int32_t(-123456)},
                       {"double", -2.75e-300},
                       {"nan", std::numeric_limits<double>::quiet_NaN()},
                       {"text", QStringLiteral("写真/旅行 2024.jpg")},
                       {"empty", QString()},
                       {"yes", true},
                       {"no", false},
                       {"colour", Color(1, 2, 3)},
                       {"deeper", Dict({{"x", Dict({})}, {3, 4.5}})}});
    auto objects = NewDictionary();
    for (int32_t n : AllClassNumbers()) objects->SetValue(n, MakeNumbered(n, QStringLiteral("/home/u/%1:Ω").arg(n)));
    auto outer = Dict({{"Inner", inner}, {"Objects", objects}, {-1, 0.5}, {1e300, "far"}, {"", ""}});

    const QByteArray bytes = DS::Dictionary_Description(outer);
    const DictionaryPtr back = DS::Dictionary_InitDictWithArchive(bytes);
    ASSERT_TRUE(back);
    ExpectSameDict(*outer, *back);
    EXPECT_EQ(DS::Dictionary_Description(back), bytes);
}

TEST(ArchiveFormat, ClassNumbersFollowTheTestOrder) {
    const NumberedClasses classes;
    struct Case {
        const char* name;
        std::function<ObjectPtr()> make;
        int storedAs;
        QString readsBackAs;
    };
    const std::vector<Case> cases = {
        {"file", [] { return std::make_shared<TestFile>(); }, 1006, "TestFile"},
        {"folder", [] { return std::make_shared<TestFolder>(); }, 1000, "TestFolder"},
        {"desktop", [] { return std::make_shared<TestDesktopFolder>(); }, 1001, "TestDesktopFolder"},
        {"pickup", [] { return std::make_shared<TestPickUpFolder>(); }, 1002, "TestPickUpFolder"},
        {"trash", [] { return std::make_shared<TestTrashFolder>(); }, 1003, "TestTrashFolder"},
        {"computer", [] { return std::make_shared<TestComputerFolder>(); }, 1004, "TestComputerFolder"},
        {"unlisted folder kind", [] { return std::make_shared<TestSpotlightFolder>(); }, 1000, "TestFolder"},
        {"step 2000", [] { return std::make_shared<TestStep<2000>>(); }, 2000, "TestStep2000"},
        {"step 2008", [] { return std::make_shared<TestStep<2008>>(); }, 2008, "TestStep2008"},
        {"no class number", [] { return std::make_shared<TestUnlisted>(); }, 32767, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectPtr object = c.make();
        if (auto* file = dynamic_cast<TestFile*>(object.get())) file->Path = QStringLiteral("/srv/pics");
        EXPECT_EQ(DS::GetClassIDByObject(object), c.storedAs);
        EXPECT_EQ(BlockType(DS::ArchiveAParm(object)), c.storedAs);

        const DictionaryPtr back = DS::Dictionary_InitDictWithArchive(DS::Dictionary_Description(Dict({{"v", object}})));
        ASSERT_TRUE(back);
        ASSERT_TRUE(back->HasKey("v"));
        const ObjectPtr value = back->Value("v").ObjectValue();
        if (c.readsBackAs.isEmpty()) {
            EXPECT_EQ(value, nullptr);  // no class of that name is registered
            continue;
        }
        ASSERT_TRUE(value);
        EXPECT_EQ(value->ClassName(), c.readsBackAs);
        if (auto* file = dynamic_cast<TestFile*>(value.get())) {
            EXPECT_EQ(file->Path, QStringLiteral("/srv/pics"));
        }
    }
    EXPECT_EQ(DS::GetClassIDByObject(nullptr), 0);
}

TEST(ArchiveFormat, ClassRegistryIsClosed) {
    for (int32_t n : {1005, 1007, 1100, 1110, 2004, 1234, 32767, 0, -1}) {
        SCOPED_TRACE(n);
        EXPECT_THROW(RegisterNumbered<TestFile>(n), InvalidArgumentException);
    }
    EXPECT_THROW(DS::RegisterClassID(1000, nullptr, [](const Object&) { return true; }), InvalidArgumentException);

    // A made object that is not Archivable cannot take its archive.
    DS::RegisterClassID(
        1006, [] { return std::make_shared<Object>(); }, [](const Object&) { return false; });
    EXPECT_THROW(DS::Dictionary_InitDictWithArchive(DictBlock(TextBlock("f") + Block(1006, "/x"))),
                 IllegalCastException);
    DS::UnregisterClassID(1006);
}

TEST(ArchiveFormat, UnknownClassNumbersGiveNilAndLogWhereTheyShould) {
    struct Case {
        int32_t type;
        bool logs;
    };
    // No numbered class is registered here: table numbers without their class log like unknown ones.
    const std::vector<Case> cases = {{1234, true}, {1000, true}, {2004, true}, {-5, true}, {0, true},
                                     {1005, false}, {1100, false}, {1110, false}, {32767, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        SyslogLines syslog;
        const QByteArray archive =
            DictBlock(TextBlock("before") + Int32Block(1) + TextBlock("obj") + Block(c.type, "NoSuch.Class:payload") +
                      TextBlock("after") + Int32Block(2));
        const DictionaryPtr back = DS::Dictionary_InitDictWithArchive(archive);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->Count(), 3);
        EXPECT_TRUE(back->HasKey("obj"));
        EXPECT_TRUE(back->Value("obj").IsNull());
        EXPECT_EQ(back->Value("before").Int32Value(), 1);
        EXPECT_EQ(back->Value("after").Int32Value(), 2);
        if (c.logs) {
            ASSERT_EQ(syslog.Lines().size(), 1u);
            EXPECT_EQ(syslog.Lines()[0],
                      QStringLiteral("[err] sender=DictServices,msg=オブジェクトの生成に失敗しました：ID=") +
                          QString::number(c.type) + QStringLiteral("に対応するクラスは登録されていません"));
        } else {
            EXPECT_TRUE(syslog.Empty());
        }
    }
}

TEST(ArchiveFormat, EntriesWithoutBlocksAreDroppedAndLogged) {
    auto dict = Dict({{"keep", 1},
                      {"wide", int64_t(1) << 40},
                      {"single", 0.5f},
                      {"date", QDateTime::currentDateTime()},
                      {"nothing", Variant()},
                      {"plain", std::make_shared<Object>()},
                      {int64_t(99), "value under a wide key"},
                      {"last", "kept"}});
    const LogCapture log;
    const QByteArray bytes = DS::Dictionary_Description(dict);
    EXPECT_EQ(bytes, DS::Dictionary_Description(Dict({{"keep", 1}, {"last", "kept"}})));

    const auto rows = log.Rows();
    ASSERT_EQ(rows.size(), 6u);
    const std::vector<QString> keys = {"wide", "single", "date", "nothing", "plain", "99"};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].first, QStringLiteral("DictServices"));
        EXPECT_TRUE(rows[i].second.contains(QStringLiteral("キー=") + keys[i])) << rows[i].second.toStdString();
    }
}

TEST(ArchiveFormat, ReaderDropsKeysOfOtherKindsAndFoldsTextKeys) {
    // The writer writes a Boolean key as it is; the reader cannot key a dictionary by it.
    const DictionaryPtr back = DS::Dictionary_InitDictWithArchive(DS::Dictionary_Description(Dict({{true, 5}, {"x", 1}})));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Count(), 1);
    EXPECT_EQ(back->Value("x").Int32Value(), 1);

    // Colour and unknown-kind keys drop their entry; the value behind them is never made.
    SyslogLines syslog;
    const QByteArray odd = DictBlock(Block(16, Hex("00010203")) + Int32Block(1) + Block(4242, "k") + Block(1234, "v") +
                                     TextBlock("Script") + Int32Block(1) + TextBlock("script") + Int32Block(2));
    const DictionaryPtr folded = DS::Dictionary_InitDictWithArchive(odd);
    ASSERT_TRUE(folded);
    ASSERT_EQ(folded->Count(), 1);
    EXPECT_EQ(folded->Key(0).StringValue(), QStringLiteral("Script"));
    EXPECT_EQ(folded->Value("SCRIPT").Int32Value(), 2);
    EXPECT_TRUE(syslog.Empty());
}

TEST(ArchiveFormat, TextBlocksReadBackByteForByteWithALeadingByteOrderMark) {
    const QString bom(QChar(0xFEFF));
    struct Case {
        const char* what;
        QString key;
        QString value;
    };
    const std::vector<Case> cases = {
        {"key", bom + QStringLiteral("a"), QStringLiteral("v")},
        {"value", QStringLiteral("k"), bom + QStringLiteral("値")},
        {"both, and a mark alone", bom, bom + bom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray archive = DS::Dictionary_Description(Dict({{c.key, c.value}}));
        ASSERT_TRUE(archive.contains("\xEF\xBB\xBF")) << "the writer keeps the mark";
        const DictionaryPtr back = DS::Dictionary_InitDictWithArchive(archive);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->Count(), 1);
        EXPECT_EQ(back->Key(0).StringValue(), c.key);
        EXPECT_EQ(back->ValueAt(0).StringValue(), c.value);
        EXPECT_EQ(DS::Dictionary_Description(back), archive) << "the round trip changes nothing";
    }

    // "\uFEFFa" and "a" are two keys, in the file and after reading it.
    const QByteArray two = DictBlock(TextBlock(bom + QStringLiteral("a")) + Int32Block(1) + TextBlock("a") + Int32Block(2));
    ASSERT_TRUE(two.contains("\xEF\xBB\xBF" "a"));
    const DictionaryPtr back = DS::Dictionary_InitDictWithArchive(two);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Count(), 2);
    EXPECT_EQ(back->Value(bom + QStringLiteral("a")).Int32Value(), 1);
    EXPECT_EQ(back->Value(QStringLiteral("a")).Int32Value(), 2);
}

TEST(ArchiveFormat, DamagedArchivesRaise) {
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        {"header cut short", Hex("000000")},
        {"length zero", Hex("00000000 0384")},
        {"length below header", Hex("00000005 0384")},
        {"negative length", Hex("FFFFFFFF 0384 00")},
        {"length past end", Hex("00000010 0384 0000")},
        {"first block longer than text (not a dictionary)", Hex("00000010 0008 61")},
        {"key without value", DictBlock(TextBlock("a"))},
        {"key block below header", DictBlock(Hex("00000002 0008") + Int32Block(1))},
        {"value past its dictionary", DictBlock(TextBlock("a") + Hex("0000000A 0002 0000"))},
        {"nested dictionary past its parent",
         DictBlock(TextBlock("a") + Hex("00000020 0384") + TextBlock("b") + Int32Block(1))},
        {"short Int32", DictBlock(TextBlock("a") + Block(2, Hex("000001")))},
        {"long Int32", DictBlock(TextBlock("a") + Block(2, Hex("0000000100")))},
        {"short Double key", DictBlock(Block(5, Hex("3FF8")) + Int32Block(1))},
        {"empty Boolean", DictBlock(TextBlock("a") + Block(11, QByteArray()))},
        {"short colour", DictBlock(TextBlock("a") + Block(16, Hex("0001")))},
        {"damage behind a dropped key", DictBlock(Block(11, Hex("01")) + Hex("00000003 0002"))},
        {"too deep", NestedArchiveBytes(ArchiveBlock::MaxDepth + 1)},
        {"hundred thousand levels", NestedArchiveBytes(100000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(DS::Dictionary_InitDictWithArchive(c.bytes), ArchiveFormatException);
    }
    EXPECT_THROW(DS::InitAParmWithArchive(TextBlock("a")), ArchiveFormatException);
}

TEST(ArchiveFormat, NestingIsBoundedInBothDirections) {
    const DictionaryPtr deepest = NestedDict(ArchiveBlock::MaxDepth);
    const QByteArray bytes = DS::Dictionary_Description(deepest);
    EXPECT_EQ(bytes, NestedArchiveBytes(ArchiveBlock::MaxDepth));
    const DictionaryPtr back = DS::Dictionary_InitDictWithArchive(bytes);
    ASSERT_TRUE(back);
    ExpectSameDict(*deepest, *back);

    EXPECT_THROW(DS::Dictionary_Description(NestedDict(ArchiveBlock::MaxDepth + 1)), ArchiveFormatException);

    // A dictionary that holds itself fails instead of recursing without end.
    auto self = NewDictionary();
    self->SetValue("self", self);
    EXPECT_THROW(DS::Dictionary_Description(self), ArchiveFormatException);
    self->Clear();
    // The depth count is back at zero after the failures.
    EXPECT_EQ(DS::Dictionary_Description(NestedDict(ArchiveBlock::MaxDepth)), bytes);
}

TEST(ArchiveFormat, TruncatedOrCorruptedArchivesNeverReadPastTheirEnd) {
    const NumberedClasses classes;
    auto dict = Dict({{"name", QStringLiteral("フォルダ")},
                      {"n", 42},
                      {"x", 0.25},
                      {"nested", Dict({{"flag", true}, {"c", Color(9, 8, 7)}, {"deeper", Dict({{1, "one"}})}})},
                      {"folder", MakeNumbered(1000, "/a/b")},
                      {"step", MakeNumbered(2005, "rot")}});
    const QByteArray whole = DS::Dictionary_Description(dict);
    ASSERT_GT(whole.size(), 100);

    for (qsizetype n = 1; n < whole.size(); ++n) {
        SCOPED_TRACE(n);
        // Every proper prefix of the outer block is shorter than its length says.
        EXPECT_THROW(DS::Dictionary_InitDictWithArchive(whole.left(n)), ArchiveFormatException);
    }
    // Any single corrupted byte either still parses or raises; the sanitizer build checks the reads.
    int parsed = 0, raised = 0;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        for (char flip : {char(0x01), char(0x80), char(0xFF)}) {
            QByteArray bad = whole;
            bad[i] = char(bad[i] ^ flip);
            try {
                DS::Dictionary_InitDictWithArchive(bad);
                ++parsed;
            } catch (const RuntimeException&) {
                ++raised;
            }
        }
    }
    EXPECT_GT(parsed, 0);
    EXPECT_GT(raised, 0);
}

TEST(ArchiveFormat, FailuresOfObjectsReachTheCaller) {
    class Failing : public TestFile {
    public:
        QString ClassName() const override { return QStringLiteral("Failing"); }
        QByteArray Archive() override { throw IOException("archive failed"); }
        void InitWithArchive(const QByteArray&) override { throw IOException("init failed"); }
    };
    RegisterNumbered<Failing>(1006);
    EXPECT_THROW(DS::Dictionary_Description(Dict({{"f", std::make_shared<Failing>()}})), IOException);
    EXPECT_THROW(DS::Dictionary_InitDictWithArchive(DictBlock(TextBlock("f") + Block(1006, "/x"))), IOException);
    DS::UnregisterClassID(1006);
}

TEST(ArchiveFormat, SignedDictionaries) {
    const TestFolder owner;
    const TestFile other;
    const DictionaryPtr signedByOwner = DS::CreateSignedDict(owner);
    ASSERT_EQ(signedByOwner->Count(), 1);
    EXPECT_EQ(signedByOwner->Key(0).StringValue(), QStringLiteral("class:TestFolder"));
    EXPECT_EQ(signedByOwner->ValueAt(0).VarType(), Variant::TypeBoolean);
    EXPECT_TRUE(signedByOwner->ValueAt(0).BooleanValue());
    EXPECT_TRUE(DS::CheckSignedDict(signedByOwner, owner));
    EXPECT_FALSE(DS::CheckSignedDict(signedByOwner, other));

    const DictionaryPtr signedByText = DS::CreateSignedDict(QStringLiteral("ViewerWindow"));
    ASSERT_EQ(signedByText->Count(), 1);
    EXPECT_EQ(signedByText->Key(0).StringValue(), QStringLiteral("sig:ViewerWindow"));
    EXPECT_TRUE(DS::CheckSignedDict(signedByText, QStringLiteral("ViewerWindow")));
    EXPECT_FALSE(DS::CheckSignedDict(signedByText, QStringLiteral("Viewer")));

    // Only the presence of the marker counts, not its value.
    EXPECT_TRUE(DS::CheckSignedDict(Dict({{"class:TestFolder", false}}), owner));
    EXPECT_THROW(DS::CheckSignedDict(nullptr, owner), NilObjectException);
    EXPECT_THROW(DS::CheckSignedDict(nullptr, QStringLiteral("x")), NilObjectException);

    signedByOwner->SetValue("Zoom", 2.0);
    const DictionaryPtr back = DS::InitSignedDictWithArchive(owner, DS::Dictionary_Description(signedByOwner));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Value("Zoom").DoubleValue(), 2.0);
    EXPECT_THROW(DS::InitSignedDictWithArchive(other, DS::Dictionary_Description(signedByOwner)), TypeMismatchException);
    EXPECT_THROW(DS::InitSignedDictWithArchive(owner, QByteArray()), TypeMismatchException);
    EXPECT_EQ(DS::InitSignedDictWithArchive(owner, TextBlock("no dictionary")), nullptr);
}

TEST(ArchiveFormat, GetValueAnswersTheDefaultOnAnyFailure) {
    const DictionaryPtr dict = Dict({{"a", 5}, {"nil", Variant()}});
    struct Case {
        const char* name;
        DictionaryPtr dict;
        Variant key;
        Variant expected;
    };
    const std::vector<Case> cases = {
        {"present", dict, "A", 5},
        {"missing", dict, "b", "default"},
        {"present but nil", dict, "nil", Variant()},
        {"no dictionary", nullptr, "a", "default"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Variant got = DS::GetValue(c.dict, c.key, "default");
        EXPECT_EQ(got.VarType(), c.expected.VarType());
        EXPECT_TRUE(got.Equals(c.expected));
    }
}
