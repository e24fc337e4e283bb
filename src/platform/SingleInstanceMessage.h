#pragma once
// The message a second launch sends to the running program: the documents of its command line
// as absolute paths in the file system's own bytes, or none at all ("bring yourself to the front").
//
//   offset  size  field
//   0       4     magic "TVRA"
//   4       4     body length (big-endian, the bytes after this 8-byte header)
//   8       2     version (1)
//   10      2     reserved (0)
//   12      4     path count
//   16      ...   per path: its length (4 bytes), then its bytes
//
// Everything read is checked: the whole message is at most MaxMessageBytes, at most MaxPaths
// paths of 1 to MaxPathBytes bytes each, every path absolute and free of NUL, no byte left over.
// A message that fails any check is refused whole. Pure functions; any thread.
#include <QByteArray>
#include <QList>

#include <cstdint>
#include <optional>

namespace SingleInstanceMessage {

constexpr int HeaderBytes = 8;
constexpr int MaxPaths = 4096;
constexpr int MaxPathBytes = 64 * 1024;
constexpr int MaxMessageBytes = 1024 * 1024;
constexpr uint16_t Version = 1;
// The running program's answer once it has taken a message.
constexpr char Accepted = 'A';

// The message for the paths; nullopt when a path is empty, relative, holds NUL, is longer than
// MaxPathBytes, or the paths do not fit in one message (see Split).
std::optional<QByteArray> Encode(const QList<QByteArray>& paths);

// Paths split, in their order, into groups that each fit in one message. A path that can never
// be sent (see Encode) is left out and counted in `dropped`.
QList<QList<QByteArray>> Split(const QList<QByteArray>& paths, int* dropped = nullptr);

// Reading a header: the body length it announces; nullopt when the bytes are not a header of this
// format or announce more than MaxMessageBytes in all. Needs HeaderBytes bytes.
std::optional<int> BodyLength(const QByteArray& header);

// The paths of a whole message (header and body); nullopt when any check fails. An empty list
// is a valid message: it asks for activation.
std::optional<QList<QByteArray>> Decode(const QByteArray& message);

}  // namespace SingleInstanceMessage
