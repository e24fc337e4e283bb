#pragma once
// The format information readers: each reads, from one file, the few facts its format stores
// about the picture and renders them as a short Japanese text. A reader is made in two steps by
// the factory (Make): constructed, then opened (Event_Open) on one bounded byte reader, so that
// every reading happens in the derived class's own handler; afterwards it only answers its text.
// Readers catch nothing of their own and log nothing; a read past the end of the file gives 0.
// Threads: the one that makes the reader (the main thread, through FileInfoMng); nothing shared.
#include <QString>
#include <cstdint>
#include <memory>

#include "fileinfo/ByteReader.h"
#include "framework/FolderItem.h"

class FileFormatInfoReader {
public:
    FileFormatInfoReader() = default;
    virtual ~FileFormatInfoReader() = default;
    // The base's text is empty.
    virtual QString GetFormatedInfoAsString() const { return QString(); }
    // What the reading fetched from the file, in bytes.
    uint64_t BytesRead() const { return m_bytesRead; }

    // Makes a reader of the kind and lets it read the file (a null or unreadable file: the
    // reader's handler gets no reader and keeps its initial values).
    template <class Reader>
    static std::unique_ptr<Reader> Make(const FolderItem& file) {
        auto reader = std::make_unique<Reader>();
        FileFormatInfoReader* base = reader.get();
        if (file.IsNull()) {
            base->Event_Open(nullptr);
            return reader;
        }
        ByteReader bytes(file);
        base->Event_Open(bytes.IsOpen() ? &bytes : nullptr);
        base->m_bytesRead = bytes.BytesFetched();
        return reader;
    }
    // The same over bytes in memory (tests, fuzzing).
    template <class Reader>
    static std::unique_ptr<Reader> MakeFromBytes(const QByteArray& contents) {
        auto reader = std::make_unique<Reader>();
        ByteReader bytes(contents);
        static_cast<FileFormatInfoReader*>(reader.get())->Event_Open(&bytes);
        return reader;
    }

protected:
    // Reads the file; null when there is none. The base reads nothing.
    virtual void Event_Open(ByteReader* /*file*/) {}

private:
    uint64_t m_bytesRead = 0;
};

// The canvas size of a paint file of type "RIFF": height and width as big-endian 16-bit numbers
// at offsets 4 and 6 (nothing else is read or compared).
class RIFFReader : public FileFormatInfoReader {
public:
    QString GetFormatedInfoAsString() const override;
    int32_t CanvasWidth = 0;
    int32_t CanvasHeight = 0;

protected:
    void Event_Open(ByteReader* file) override;
};
