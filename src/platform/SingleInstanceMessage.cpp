/*
 * Builds and checks the messages that carry document paths between launches. A sender passes its
 * paths through Split and gives each group to Encode; a receiver reads the header, learns from
 * BodyLength how many bytes follow, and hands the whole message to Decode. Both directions apply
 * the same path test and size limits, so a group made by Split also passes Encode and Decode. No
 * state is kept between calls.
 */
#include "platform/SingleInstanceMessage.h"

#include <QtEndian>

namespace SingleInstanceMessage {

namespace {

constexpr char kMagic[4] = {'T', 'V', 'R', 'A'};
// Version, reserved and count follow the header.
constexpr int kBodyPrefixBytes = 8;

bool sendablePath(const QByteArray& path) {
    return !path.isEmpty() && path.size() <= MaxPathBytes && path.at(0) == '/' && !path.contains('\0');
}

void appendU32(QByteArray& out, uint32_t value) {
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

void appendU16(QByteArray& out, uint16_t value) {
    char bytes[2];
    qToBigEndian(value, bytes);
    out.append(bytes, 2);
}

uint32_t readU32(const QByteArray& in, qsizetype at) { return qFromBigEndian<uint32_t>(in.constData() + at); }
uint16_t readU16(const QByteArray& in, qsizetype at) { return qFromBigEndian<uint16_t>(in.constData() + at); }

qsizetype encodedSize(qsizetype pathBytes) { return 4 + pathBytes; }

}  // namespace

std::optional<QByteArray> Encode(const QList<QByteArray>& paths) {
    if (paths.size() > MaxPaths) return std::nullopt;
    qsizetype total = HeaderBytes + kBodyPrefixBytes;
    for (const QByteArray& path : paths) {
        if (!sendablePath(path)) return std::nullopt;
        total += encodedSize(path.size());
    }
    // The total counts the 8-byte header, the 8-byte prefix and 4 bytes more than each path's
    // length. With no paths it is 16, so the length field holds 8.
    if (total > MaxMessageBytes) return std::nullopt;
    QByteArray out;
    out.reserve(total);
    out.append(kMagic, 4);
    appendU32(out, uint32_t(total - HeaderBytes));
    appendU16(out, Version);
    appendU16(out, 0);
    appendU32(out, uint32_t(paths.size()));
    for (const QByteArray& path : paths) {
        appendU32(out, uint32_t(path.size()));
        out.append(path);
    }
    return out;
}

QList<QList<QByteArray>> Split(const QList<QByteArray>& paths, int* dropped) {
    QList<QList<QByteArray>> groups;
    QList<QByteArray> group;
    qsizetype groupBytes = HeaderBytes + kBodyPrefixBytes;
    int left = 0;
    for (const QByteArray& path : paths) {
        if (!sendablePath(path)) {
            ++left;
            continue;
        }
        const qsizetype size = encodedSize(path.size());
        // A path of the longest size needs 65540 bytes, so it fits any fresh group. Fifteen of
        // them make 983116 bytes; a sixteenth would pass 1048576 and opens the next group.
        if (!group.isEmpty() && (group.size() == MaxPaths || groupBytes + size > MaxMessageBytes)) {
            groups.append(group);
            group.clear();
            groupBytes = HeaderBytes + kBodyPrefixBytes;
        }
        group.append(path);
        groupBytes += size;
    }
    // With nothing sendable the result has no groups, not one empty group: encoding an empty group
    // would ask for activation.
    if (!group.isEmpty()) groups.append(group);
    if (dropped) *dropped = left;
    return groups;
}

std::optional<int> BodyLength(const QByteArray& header) {
    if (header.size() < HeaderBytes || !header.startsWith(QByteArray::fromRawData(kMagic, 4))) return std::nullopt;
    const uint32_t body = readU32(header, 4);
    // The range is checked while the value is unsigned, so a huge length can't turn negative in
    // the cast to int.
    if (body < uint32_t(kBodyPrefixBytes) || body > uint32_t(MaxMessageBytes - HeaderBytes)) return std::nullopt;
    return int(body);
}

std::optional<QList<QByteArray>> Decode(const QByteArray& message) {
    const std::optional<int> body = BodyLength(message);
    if (!body || message.size() != HeaderBytes + *body) return std::nullopt;
    qsizetype at = HeaderBytes;
    if (readU16(message, at) != Version || readU16(message, at + 2) != 0) return std::nullopt;
    const uint32_t count = readU32(message, at + 4);
    at += kBodyPrefixBytes;
    // Checked before reserve, so a forged count can't request a huge allocation.
    if (count > uint32_t(MaxPaths)) return std::nullopt;
    QList<QByteArray> paths;
    paths.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        if (message.size() - at < 4) return std::nullopt;
        const uint32_t length = readU32(message, at);
        at += 4;
        // The length is compared with the bytes left, not added to the position first, so mid
        // never gets a cut-off path.
        if (length == 0 || length > uint32_t(MaxPathBytes) || qsizetype(length) > message.size() - at)
            return std::nullopt;
        QByteArray path = message.mid(at, length);
        if (!sendablePath(path)) return std::nullopt;
        paths.append(std::move(path));
        at += length;
    }
    if (at != message.size()) return std::nullopt;
    return paths;
}

}  // namespace SingleInstanceMessage
