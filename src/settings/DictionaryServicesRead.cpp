// The archive reader: Dictionary_InitDictWithArchive and InitAParmWithArchive. Archives come
// from files, so every block length is checked against the bytes that hold it and the nesting
// is bounded; a damaged archive raises ArchiveFormatException and never reads past its end.
#include "settings/DictionaryServices.h"

#include "framework/Exceptions.h"
#include "settings/ArchiveBlock.h"
#include "settings/ArchiveFormatException.h"
#include "settings/ArchiveService.h"

#include <QStringDecoder>
#include <QtEndian>

namespace {

thread_local int t_readDepth = 0;

// Counts nested dictionaries on this thread, across objects whose InitWithArchive reads
// archives of their own.
class ReadDepth {
public:
    ReadDepth() {
        if (++t_readDepth > ArchiveBlock::MaxDepth) {
            --t_readDepth;
            throw ArchiveFormatException(
                QStringLiteral("アーカイブの入れ子が深すぎます（%1段まで）").arg(ArchiveBlock::MaxDepth));
        }
    }
    ~ReadDepth() { --t_readDepth; }
    ReadDepth(const ReadDepth&) = delete;
    ReadDepth& operator=(const ReadDepth&) = delete;
};

struct Block {
    int16_t type;
    const char* payload;
    qsizetype size;
};

[[noreturn]] void damaged(const QString& what, qsizetype offset) {
    throw ArchiveFormatException(QStringLiteral("アーカイブが壊れています：") + what +
                                 QStringLiteral("（位置%1）").arg(offset));
}

// The block at offset `at` of bytes [data, data + size).
Block readBlock(const char* data, qsizetype size, qsizetype at) {
    if (size - at < ArchiveBlock::HeaderSize) damaged(QStringLiteral("ブロックの見出しが途中で切れています"), at);
    const int32_t length = qFromBigEndian<int32_t>(data + at);
    const int16_t type = qFromBigEndian<int16_t>(data + at + 4);
    if (length < ArchiveBlock::HeaderSize)
        damaged(QStringLiteral("ブロック長%1が見出しより短いです").arg(length), at);
    if (length > size - at) damaged(QStringLiteral("ブロック長%1が残りのバイト数を超えています").arg(length), at);
    return Block{type, data + at + ArchiveBlock::HeaderSize, length - ArchiveBlock::HeaderSize};
}

void expectSize(const Block& block, qsizetype size, qsizetype at) {
    if (block.size != size)
        damaged(QStringLiteral("種類%1のブロックの中身が%2バイトです").arg(block.type).arg(block.size), at);
}

DictionaryPtr readEntries(const char* data, qsizetype size);

// A text block as the writer wrote it: QString::fromUtf8 would drop a leading U+FEFF, so a text
// would change on its round trip and "\uFEFFa" would merge with the key "a".
QString TextOf(const Block& text) {
    QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decode(QByteArrayView(text.payload, text.size));
}

// A key block as a Variant; nil for a key kind the reader does not take (the entry is dropped).
Variant readKey(const Block& key, qsizetype at) {
    switch (key.type) {
    case ArchiveBlock::TypeInt32:
        expectSize(key, 4, at);
        return qFromBigEndian<int32_t>(key.payload);
    case ArchiveBlock::TypeDouble:
        expectSize(key, 8, at);
        return qFromBigEndian<double>(key.payload);
    case ArchiveBlock::TypeString:
        return TextOf(key);
    default:
        return Variant();
    }
}

Variant readValue(const Block& value, qsizetype at) {
    switch (value.type) {
    case ArchiveBlock::TypeInt32:
        expectSize(value, 4, at);
        return qFromBigEndian<int32_t>(value.payload);
    case ArchiveBlock::TypeDouble:
        expectSize(value, 8, at);
        return qFromBigEndian<double>(value.payload);
    case ArchiveBlock::TypeString:
        return TextOf(value);
    case ArchiveBlock::TypeBoolean:
        expectSize(value, 1, at);
        return value.payload[0] != 0;
    case ArchiveBlock::TypeColor: {
        expectSize(value, 4, at);
        const auto* b = reinterpret_cast<const uint8_t*>(value.payload);
        return Color(b[1], b[2], b[3]);
    }
    case ArchiveBlock::TypeDictionary:
        return readEntries(value.payload, value.size);
    case ArchiveBlock::TypeObjectByName:
        return ArchiveService::ObjByArchive(QByteArray(value.payload, value.size));
    default: {
        const ObjectPtr object = DictionaryServices::GetObjectByClassID(value.type);
        if (!object) return Variant();
        auto* archivable = dynamic_cast<Archivable*>(object.get());
        if (!archivable)
            throw IllegalCastException(object->ClassName() + QStringLiteral("はArchivableではありません"));
        archivable->InitWithArchive(QByteArray(value.payload, value.size));
        return object;
    }
    }
}

DictionaryPtr readEntries(const char* data, qsizetype size) {
    const ReadDepth depth;
    auto dict = NewDictionary();
    qsizetype at = 0;
    while (at < size) {
        const Block keyBlock = readBlock(data, size, at);
        const Variant key = readKey(keyBlock, at);
        at += ArchiveBlock::HeaderSize + keyBlock.size;
        if (at >= size) damaged(QStringLiteral("キーの後に値がありません"), at);
        const Block valueBlock = readBlock(data, size, at);
        // A key of another kind (Boolean, colour, object) cannot be stored under its own key:
        // the entry is dropped and its value never made.
        if (!key.IsNull()) dict->SetValue(key, readValue(valueBlock, at));
        at += ArchiveBlock::HeaderSize + valueBlock.size;
    }
    return dict;
}

}  // namespace

namespace DictionaryServices {

DictionaryPtr Dictionary_InitDictWithArchive(const QByteArray& archive) {
    if (archive.isEmpty()) return NewDictionary();
    const Block first = readBlock(archive.constData(), archive.size(), 0);
    if (first.type != ArchiveBlock::TypeDictionary) return nullptr;
    return readEntries(first.payload, first.size);
}

Variant InitAParmWithArchive(const QByteArray& payload) {
    return readEntries(payload.constData(), payload.size());
}

}  // namespace DictionaryServices
