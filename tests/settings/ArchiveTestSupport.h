/*
 * Gives archive tests their sample objects, raw bytes and comparisons. A NumberedClasses object
 * ties class numbers to factories and type tests in DictionaryServices; while it lives,
 * MakeNumbered can build objects by number and fill them with state that survives Archive and
 * InitWithArchive. The block builders write the framed bytes by hand, so a test can state an
 * archive without going through the code that produces one. ExpectSameDict and ExpectSameValue
 * call each other to walk nested dictionaries, and LogCapture reads back the debug-log rows added
 * since it was made.
 */
#pragma once
// Shared by the archive tests: small archivable classes standing in for the file and folder kinds
// and the editing steps, their registration, byte builders for hand-made archives, deep
// comparison of dictionaries, and captures of the debug log and the system log.
#include "foundation/LogMng.h"
#include "foundation/WinTavraLog.h"
#include "framework/Dictionary.h"
#include "settings/Archivable.h"
#include "settings/DictionaryServices.h"
#include "support/SyslogLines.h"

#include <QtEndian>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace ArchiveTest {

// The file kind: its archive is its path.
class TestFile : public Object, public Archivable {
public:
    QString ClassName() const override { return QStringLiteral("TestFile"); }
    QByteArray Archive() override { return Path.toUtf8(); }
    void InitWithArchive(const QByteArray& archive) override { Path = QString::fromUtf8(archive); }
    QString Path;
};
class TestFolder : public TestFile {
public:
    // The folder kinds differ from TestFile in class and name alone; path and archive are
    // inherited, so the archive bytes do not tell the kinds apart.
    QString ClassName() const override { return QStringLiteral("TestFolder"); }
};
class TestDesktopFolder : public TestFolder {
public:
    QString ClassName() const override { return QStringLiteral("TestDesktopFolder"); }
};
class TestPickUpFolder : public TestFolder {
public:
    QString ClassName() const override { return QStringLiteral("TestPickUpFolder"); }
};
class TestTrashFolder : public TestFolder {
public:
    QString ClassName() const override { return QStringLiteral("TestTrashFolder"); }
};
class TestComputerFolder : public TestFolder {
public:
    QString ClassName() const override { return QStringLiteral("TestComputerFolder"); }
};
// A folder kind with no number of its own.
class TestSpotlightFolder : public TestFolder {
public:
    // NumberedClasses leaves this class out, yet its objects pass the type tests of 1000 and 1006,
    // because it derives from TestFolder and through it from TestFile.
    QString ClassName() const override { return QStringLiteral("TestSpotlightFolder"); }
};

// An editing step: its archive is a signed dictionary of its parameters.
class TestStepBase : public Object, public Archivable {
public:
    QByteArray Archive() override {
        auto dict = DictionaryServices::CreateSignedDict(*this);
        dict->SetValue("Amount", Amount);
        dict->SetValue("Name", Name);
        return DictionaryServices::Dictionary_Description(dict);
    }
    // The counterpart of Archive: the keys must match those written there. The -1 given for Amount
    // differs from the initial 0 and from the class numbers MakeNumbered stores, so a lost entry
    // shows up.
    void InitWithArchive(const QByteArray& archive) override {
        auto dict = DictionaryServices::InitSignedDictWithArchive(*this, archive);
        Amount = DictionaryServices::GetValue(dict, "Amount", -1).Int32Value();
        Name = DictionaryServices::GetValue(dict, "Name", "").StringValue();
    }
    int32_t Amount = 0;
    QString Name;
};
template <int N>
class TestStep : public TestStepBase {
public:
    // Each N makes a separate type, so a dynamic_cast to one step never accepts another;
    // TestStep<2000> is named "TestStep2000".
    QString ClassName() const override { return QStringLiteral("TestStep%1").arg(N); }
};

// Archivable, but neither numbered nor registered by name.
class TestUnlisted : public Object, public Archivable {
public:
    QString ClassName() const override { return QStringLiteral("TestUnlisted"); }
    QByteArray Archive() override { return "u"; }
    // Ignores its input, as the object has no state to restore.
    void InitWithArchive(const QByteArray&) override {}
};

// Registers a factory and a type test under classID. The test is a dynamic_cast, so it also
// accepts classes derived from T: a TestDesktopFolder passes for 1001, 1000 and 1006, and
// something other than the tests themselves must choose among them.
template <class T>
void RegisterNumbered(int32_t classID) {
    DictionaryServices::RegisterClassID(
        classID, [] { return std::make_shared<T>(); },
        [](const Object& o) { return dynamic_cast<const T*>(&o) != nullptr; });
}

// Must list the same numbers as the constructor of NumberedClasses, since its destructor
// unregisters from this list. The numbers have gaps: 1005 and 2004 are not in it.
inline const std::vector<int32_t>& AllClassNumbers() {
    static const std::vector<int32_t> numbers = {1000, 1001, 1002, 1003, 1004, 1006, 2000,
                                                 2001, 2002, 2003, 2005, 2006, 2007, 2008};
    return numbers;
}

// Registers every numbered test class, the base classes first so that the fixed test order,
// not the order of registration, has to decide. Unregisters them again on destruction.
class NumberedClasses {
public:
    NumberedClasses() {
        RegisterNumbered<TestFile>(1006);
        RegisterNumbered<TestFolder>(1000);
        RegisterNumbered<TestDesktopFolder>(1001);
        RegisterNumbered<TestPickUpFolder>(1002);
        RegisterNumbered<TestTrashFolder>(1003);
        RegisterNumbered<TestComputerFolder>(1004);
        RegisterNumbered<TestStep<2000>>(2000);
        RegisterNumbered<TestStep<2001>>(2001);
        RegisterNumbered<TestStep<2002>>(2002);
        RegisterNumbered<TestStep<2003>>(2003);
        RegisterNumbered<TestStep<2005>>(2005);
        RegisterNumbered<TestStep<2006>>(2006);
        RegisterNumbered<TestStep<2007>>(2007);
        RegisterNumbered<TestStep<2008>>(2008);
    }
    ~NumberedClasses() {
        for (int32_t n : AllClassNumbers()) DictionaryServices::UnregisterClassID(n);
    }
    // A copy would unregister the numbers on its own destruction while the first object still
    // counts on them.
    NumberedClasses(const NumberedClasses&) = delete;
    NumberedClasses& operator=(const NumberedClasses&) = delete;
};

// A new object of the test class of a number, with some state.
inline ObjectPtr MakeNumbered(int32_t classID, const QString& state) {
    // The number must be registered, as by a live NumberedClasses. A null result passes through
    // both casts and is returned as it is.
    ObjectPtr object = DictionaryServices::GetObjectByClassID(classID);
    if (auto* file = dynamic_cast<TestFile*>(object.get())) file->Path = state;
    if (auto* step = dynamic_cast<TestStepBase*>(object.get())) {
        // Amount takes the class number, so steps of different classes differ in content even with
        // the same state.
        step->Amount = classID;
        step->Name = state;
    }
    return object;
}

// Hand-made blocks.
inline QByteArray Block(int32_t type, const QByteArray& payload) {
    QByteArray header(6, '\0');
    // The length counts the 6 header bytes too, and the type follows in 2 bytes. Int32Block(5) has
    // a 4-byte payload and so gives 00 00 00 0A 00 02 00 00 00 05.
    qToBigEndian<int32_t>(int32_t(6 + payload.size()), header.data());
    qToBigEndian<int16_t>(int16_t(type), header.data() + 4);
    return header + payload;
}
inline QByteArray TextBlock(const QString& text) { return Block(8, text.toUtf8()); }
inline QByteArray Int32Block(int32_t v) {
    QByteArray b(4, '\0');
    qToBigEndian<int32_t>(v, b.data());
    return Block(2, b);
}
// The entries are blocks already joined by the caller; with none, the result is a bare header of
// length 6.
inline QByteArray DictBlock(const QByteArray& entries) { return Block(900, entries); }
// QByteArray::fromHex skips characters that are not hex digits, so the bytes may be grouped with
// spaces.
inline QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

// The block type of a single block.
inline int BlockType(const QByteArray& block) {
    // Reads the type at offset 4 and does not check the length field. Anything shorter than a
    // header gives -1.
    return block.size() < 6 ? -1 : qFromBigEndian<int16_t>(block.constData() + 4);
}

// Declared ahead because ExpectSameValue calls it for nested dictionaries. The default path stands
// here only, as C++ forbids repeating it in the definition.
inline void ExpectSameDict(const Dictionary& expected, const Dictionary& actual, const QString& path = QString());

// Exact comparison: text keeps its case, doubles compare by bits, objects by class and archive.
inline void ExpectSameValue(const Variant& expected, const Variant& actual, const QString& path) {
    SCOPED_TRACE(path.toStdString());
    // A failed ASSERT leaves this function only, so ExpectSameDict goes on to the next entry.
    ASSERT_EQ(expected.VarType(), actual.VarType());
    switch (expected.VarType()) {
    case Variant::TypeDouble: {
        const double a = expected.DoubleValue(), b = actual.DoubleValue();
        // Comparing bits lets a NaN match the same NaN and keeps 0.0 apart from -0.0, both of
        // which == would get the other way round.
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << a << " vs " << b;
        break;
    }
    case Variant::TypeString:
        EXPECT_EQ(expected.StringValue(), actual.StringValue());
        break;
    case Variant::TypeObject: {
        auto e = expected.ObjectValue(), a = actual.ObjectValue();
        EXPECT_EQ(e->ClassName(), a->ClassName());
        auto ed = std::dynamic_pointer_cast<Dictionary>(e);
        auto ad = std::dynamic_pointer_cast<Dictionary>(a);
        // Both or neither must be dictionaries, or the dereference of ad below would be of null.
        ASSERT_EQ(ed != nullptr, ad != nullptr);
        if (ed) {
            ExpectSameDict(*ed, *ad, path);
        } else {
            auto* ea = dynamic_cast<Archivable*>(e.get());
            auto* aa = dynamic_cast<Archivable*>(a.get());
            ASSERT_TRUE(ea && aa);
            EXPECT_EQ(ea->Archive(), aa->Archive());
        }
        break;
    }
    default:
        EXPECT_TRUE(expected.Equals(actual)) << expected.StringValue().toStdString() << " vs "
                                             << actual.StringValue().toStdString();
    }
}

inline void ExpectSameDict(const Dictionary& expected, const Dictionary& actual, const QString& path) {
    // Stops on unequal counts, which keeps the loop's index valid for both sides.
    ASSERT_EQ(expected.Count(), actual.Count()) << path.toStdString();
    for (int32_t i = 0; i < expected.Count(); ++i) {
        const QString here = path + QLatin1Char('/') + expected.Key(i).StringValue();
        // Entries are paired by position, so the same entries in another order fail. Keys go
        // through the same exact comparison as values.
        ExpectSameValue(expected.Key(i), actual.Key(i), here + QStringLiteral("(key)"));
        ExpectSameValue(expected.ValueAt(i), actual.ValueAt(i), here);
    }
}

// Debug-log rows (sender, message) added while the capture lives; logging is on meanwhile.
class LogCapture {
public:
    // The old setting is read before logging is switched on, so the destructor can put it back.
    LogCapture() : m_wasOn(LogMng::LogMng_ShouldShowLog()) {
        LogMng::SetLogMng_ShouldShowLog(true);
        // Rows still pending from earlier must land before the count is taken, or they would
        // appear as new ones. Without a window the start stays 0, and every row of one opened
        // later counts.
        LogMng::FlushPending();
        if (WinTavraLog* w = LogMng::CurrentWindow()) m_start = w->RowCount();
    }
    ~LogCapture() { LogMng::SetLogMng_ShouldShowLog(m_wasOn); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::pair<QString, QString>> Rows() const {
        // Brings in messages logged but not yet shown, so a test can ask right after the call it
        // checks.
        LogMng::FlushPending();
        std::vector<std::pair<QString, QString>> rows;
        WinTavraLog* w = LogMng::CurrentWindow();
        if (!w) return rows;
        for (int r = m_start; r < w->RowCount(); ++r) rows.emplace_back(w->CellText(r, 1), w->CellText(r, 2));
        return rows;
    }

private:
    bool m_wasOn;
    int m_start = 0;
};

}  // namespace ArchiveTest
