// The archive writer: Dictionary_Description and ArchiveAParm. Blocks are appended into one
// buffer (a nested dictionary's length is patched once its entries are in) so that large
// archives are written without copying each level.
#include "settings/DictionaryServices.h"

#include "foundation/LogMng.h"
#include "framework/Exceptions.h"
#include "settings/ArchiveBlock.h"
#include "settings/ArchiveFormatException.h"
#include "settings/ArchiveService.h"

#include <QtEndian>
#include <cstring>
#include <limits>

namespace {

thread_local int t_writeDepth = 0;

// Counts nested dictionaries on this thread, across objects whose Archive writes archives of
// their own, so a dictionary that holds itself fails instead of exhausting the stack.
class WriteDepth {
public:
    WriteDepth() {
        if (++t_writeDepth > ArchiveBlock::MaxDepth) {
            // A constructor that throws gets no destructor call, so the count is taken back here;
            // otherwise each refused dictionary would leave the thread one level deeper for good.
            --t_writeDepth;
            throw ArchiveFormatException(
                QStringLiteral("辞書の入れ子が深すぎます（%1段まで）").arg(ArchiveBlock::MaxDepth));
        }
    }
    ~WriteDepth() { --t_writeDepth; }
    WriteDepth(const WriteDepth&) = delete;
    WriteDepth& operator=(const WriteDepth&) = delete;
};

// Writes the length in four big-endian bytes and then the type in two. The length counts the
// header as well as the payload, because readBlock refuses a block shorter than its header and
// steps over blocks by that figure. A block too long for int32_t throws before any byte is
// written.
void putHeader(char* at, qsizetype length, int16_t type) {
    if (length > std::numeric_limits<int32_t>::max())
        throw ArchiveFormatException(QStringLiteral("ブロックが大きすぎます：%1バイト").arg(length));
    qToBigEndian<int32_t>(int32_t(length), at);
    qToBigEndian<int16_t>(type, at + 4);
}

void appendBlock(QByteArray& out, int16_t type, const char* payload, qsizetype size) {
    // The position is kept as an offset, not a pointer, because resize may move the buffer.
    const qsizetype at = out.size();
    out.resize(at + ArchiveBlock::HeaderSize + size);
    putHeader(out.data() + at, ArchiveBlock::HeaderSize + size, type);
    // An empty payload, such as that of an empty text, leaves just the header; memcpy is skipped
    // since it must not be given a null pointer even for zero bytes.
    if (size > 0) std::memcpy(out.data() + at + ArchiveBlock::HeaderSize, payload, size_t(size));
}

// Turns the number into big-endian bytes in a local array first, so the archive does not depend on
// the machine's byte order.
template <class T>
void appendScalar(QByteArray& out, int16_t type, T value) {
    char bytes[sizeof(T)];
    qToBigEndian<T>(value, bytes);
    appendBlock(out, type, bytes, sizeof(T));
}

// Appends the block of one key or value; false (and nothing appended) for a kind with no block.
bool appendParm(QByteArray& out, const Variant& value) {
    switch (value.VarType()) {
    case Variant::TypeInt32:
        appendScalar<int32_t>(out, ArchiveBlock::TypeInt32, value.Int32Value());
        return true;
    case Variant::TypeDouble:
        appendScalar<double>(out, ArchiveBlock::TypeDouble, value.DoubleValue());
        return true;
    case Variant::TypeString: {
        const QByteArray utf8 = value.StringValue().toUtf8();
        appendBlock(out, ArchiveBlock::TypeString, utf8.constData(), utf8.size());
        return true;
    }
    case Variant::TypeBoolean: {
        const char byte = value.BooleanValue() ? 1 : 0;
        appendBlock(out, ArchiveBlock::TypeBoolean, &byte, 1);
        return true;
    }
    case Variant::TypeColor: {
        // 00 RR GG BB: the colour's alpha does not travel in archives.
        const Color c = value.ColorValue();
        const char bytes[4] = {0, char(c.Red), char(c.Green), char(c.Blue)};
        appendBlock(out, ArchiveBlock::TypeColor, bytes, 4);
        return true;
    }
    case Variant::TypeObject: {
        const ObjectPtr object = value.ObjectValue();
        // Nested dictionaries are written by appendDictionary, which tests for them before it
        // calls this function. One that arrives here is a key or the argument of ArchiveAParm, and
        // it is refused.
        if (dynamic_cast<const Dictionary*>(object.get())) return false;
        auto* archivable = dynamic_cast<Archivable*>(object.get());
        if (!archivable) return false;
        // The class number becomes the block type and decides who makes the payload, mirroring
        // readValue: TypeObjectByName goes through ArchiveService both ways, while other objects
        // pair Archive with InitWithArchive.
        const int32_t classID = DictionaryServices::GetClassIDByObject(object);
        const QByteArray payload = classID == ArchiveBlock::TypeObjectByName ? ArchiveService::ArchiveObj(object)
                                                                              : archivable->Archive();
        appendBlock(out, int16_t(classID), payload.constData(), payload.size());
        return true;
    }
    default:
        return false;
    }
}

QString keyText(const Variant& key) {
    return key.VarType() == Variant::TypeObject && !key.IsNull() ? key.ObjectValue()->ClassName()
                                                                 : key.StringValue();
}

void logDropped(const QString& message, const Variant& key, const Variant& value) {
    LogMng::AddToLog(QStringLiteral("DictServices"),
                     message + QStringLiteral("：キー=") + keyText(key) +
                         QStringLiteral("（キーの種類=%1、値の種類=%2）").arg(key.VarType()).arg(value.VarType()));
}

// Writes the entries in index order behind a header that is reserved first and filled in last. An
// entry is written as a key block directly followed by its value block, or not at all.
void appendDictionary(QByteArray& out, const Dictionary& dict) {
    const WriteDepth depth;
    const qsizetype start = out.size();
    out.resize(start + ArchiveBlock::HeaderSize);
    const int32_t count = dict.Count();
    for (int32_t i = 0; i < count; ++i) {
        const Variant key = dict.Key(i);
        const Variant value = dict.ValueAt(i);
        // Taken before the key goes in, so that a value without a block can take its key out
        // again. A key left alone would make the reader take the next key as its value.
        const qsizetype mark = out.size();
        if (!appendParm(out, key)) {
            logDropped(QStringLiteral("保存できない種類のキーのため項目を省きました"), key, value);
            continue;
        }
        const ObjectPtr object = value.ObjectValue();
        if (const auto* nested = dynamic_cast<const Dictionary*>(object.get())) {
            appendDictionary(out, *nested);
        } else if (!appendParm(out, value)) {
            out.truncate(mark);
            logDropped(QStringLiteral("保存できない値のため項目を省きました"), key, value);
        }
    }
    // The length runs from the reserved header to the end of the buffer. With one Int32 key and
    // one Boolean value it is 3 × HeaderSize + 4 + 1.
    putHeader(out.data() + start, out.size() - start, ArchiveBlock::TypeDictionary);
}

}  // namespace

namespace DictionaryServices {

// A null dictionary gives no bytes, while an empty one gives a bare header;
// Dictionary_InitDictWithArchive reads both as an empty dictionary.
QByteArray Dictionary_Description(const DictionaryPtr& dict) {
    QByteArray out;
    if (dict) appendDictionary(out, *dict);
    return out;
}

// The result is one block with its header, or no bytes for a value that appendParm refuses.
QByteArray ArchiveAParm(const Variant& value) {
    QByteArray out;
    appendParm(out, value);
    return out;
}

}  // namespace DictionaryServices
