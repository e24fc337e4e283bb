// File references: FSRef and FSSpec records of FolderItem values.
#include <cerrno>
#include <cstring>

#include "foundation/ErrMng.h"
#include "framework/Exceptions.h"
#include "model/BasicFileInfoFinder.h"
#include "model/ByteFields.h"

namespace {
const QString kRefsSender = QStringLiteral("FInfo");
constexpr char kRefsMagic[4] = {'F', 'S', 'R', 'f'};
constexpr int kRefsVersion = 1;
// The fixed part before the path: 4 magic bytes, version, zero byte, 2 length bytes, then 8 each
// for device and inode, 4 + 1 + 1 + 2 + 8 + 8 = 24. It is also the offset where the path starts.
constexpr int kRefsHeaderSize = 24;
// Must stay within 65535, because ToBlock stores the path length in two bytes.
constexpr int kRefsMaxPathBytes = 4095;

QString PathText(const QByteArray& path) {
    return FolderItem::FromNativeBytes(path).AbsolutePath();
}
}  // namespace

namespace BasicFileInfo {

QByteArray FSRef::ToBlock() const {
    QByteArray out;
    // A path that is empty or too long gives an empty block, which FromBlock refuses.
    if (path.isEmpty() || path.size() > kRefsMaxPathBytes) return out;
    out.reserve(kRefsHeaderSize + path.size());
    out.append(kRefsMagic, 4);
    out.append(char(kRefsVersion));
    out.append('\0');
    ByteFields::PutLE(out, uint64_t(path.size()), 2);
    ByteFields::PutLE(out, device, 8);
    ByteFields::PutLE(out, inode, 8);
    out.append(path);
    return out;
}

std::optional<FSRef> FSRef::FromBlock(const QByteArray& block) {
    // The smallest block is the header plus one path byte, 25 bytes. This check must come first,
    // since the reads below index the header without checking its length.
    if (block.size() < kRefsHeaderSize + 1) return std::nullopt;
    if (std::memcmp(block.constData(), kRefsMagic, 4) != 0 || uint8_t(block[4]) != kRefsVersion || block[5] != '\0')
        return std::nullopt;
    const qsizetype n = qsizetype(ByteFields::GetLE(block, 6, 2));
    // The size must match exactly, so trailing bytes are refused as well as missing ones: n = 5
    // needs a block of 29 bytes.
    if (n < 1 || n > kRefsMaxPathBytes || block.size() != kRefsHeaderSize + n) return std::nullopt;
    FSRef ref;
    ref.device = ByteFields::GetLE(block, 8, 8);
    ref.inode = ByteFields::GetLE(block, 16, 8);
    ref.path = block.mid(kRefsHeaderSize, n);
    // Indexing byte 0 relies on n being at least 1. Relative paths and embedded NULs are refused.
    if (ref.path[0] != '/' || ref.path.contains('\0')) return std::nullopt;
    return ref;
}

FSRef FInfo_GetFSRef(const FolderItem& item) {
    if (item.IsNull()) return {};
    const std::optional<FolderItem::Stat> st = item.Info();
    // A longer path is refused here already, so a reference made by this function fits ToBlock's
    // limit.
    if (!st || item.NativePathBytes().size() > kRefsMaxPathBytes) return {};
    FSRef ref;
    ref.path = item.NativePathBytes();
    ref.device = st->device;
    ref.inode = st->inode;
    return ref;
}

FSSpec FInfo_GetFSSpec(const FolderItem& item) {
    if (item.IsNull()) return {};
    const std::optional<FolderItem::Stat> st = item.Info();
    if (!st) return {};
    FSSpec spec;
    spec.device = st->device;
    const FolderItem parent = item.Parent();
    if (parent.IsNull()) {
        spec.parentPath = item.NativePathBytes();  // "/" itself
        return spec;
    }
    spec.parentPath = parent.NativePathBytes();
    spec.name = item.Name();
    return spec;
}

FolderItem FInfo_ResolveFSRef(const FSRef& ref) {
    if (ref.IsNull()) {
        ErrMng::LogError(QStringLiteral("Finfo"), QStringLiteral("ResolveFSRef -- 引数不正"));
        return {};
    }
    try {
        const FolderItem item = FolderItem::FromNativeBytes(ref.path);
        const std::optional<FolderItem::Stat> st = item.Info();
        if (!st) {
            ErrMng::LogError(kRefsSender,
                             QStringLiteral("ResolveFSRef -- Fail to resolve FSRef :Path = ") + PathText(ref.path));
            return {};
        }
        // Both numbers are compared because an inode number is unique only within its device.
        if (st->device != ref.device || st->inode != ref.inode) {
            // The path now holds another item: the reference has gone stale.
            ErrMng::LogError(kRefsSender, QStringLiteral("ResolveFSRef -- errcode = ") + QString::number(ESTALE));
            ErrMng::LogError(kRefsSender, QStringLiteral("ResolveFSRef -- FSRef解決に失敗しました。"));
            return {};
        }
        return item;
    } catch (const RuntimeException& e) {
        ErrMng::LogError(kRefsSender,
                         QStringLiteral("ResolveFSRef -- FSRef解決に失敗しました。Exception:Exc = ") + e.Message());
    }
    // Reached only after a caught exception; the other paths return inside the try block.
    return {};
}

FolderItem FInfo_ResolveFSRef(const QByteArray& block) {
    const std::optional<FSRef> ref = FSRef::FromBlock(block);
    // A refused block becomes a null FSRef, so the other overload logs it and answers the null
    // item.
    return FInfo_ResolveFSRef(ref ? *ref : FSRef());
}

FolderItem FInfo_ResolveFSSpec(const FSSpec& spec) {
    if (spec.IsNull()) return {};
    const FolderItem folder = FolderItem::FromNativeBytes(spec.parentPath);
    // FInfo_GetFSSpec leaves the name empty for an item without a parent and stores that item's
    // own path as parentPath, so the folder itself is the answer.
    if (spec.name.isEmpty()) return folder;
    return folder.TrueChild(spec.name);
}

}  // namespace BasicFileInfo
