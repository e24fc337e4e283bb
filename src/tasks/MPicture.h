#pragma once
// A managed picture: a framework Picture that counts its bytes (width x height x depth / 8) in
// the program-wide totals of MPicMng while it lives and takes them off again when destroyed.
//
// Make managed pictures only through MPicMng::NewMPicture, which answers nullptr for a picture
// that could not be made. Ownership: shared (std::shared_ptr), like every Picture. Threads: any
// thread may make and destroy managed pictures; the totals are atomic. One picture is still used
// by one thread at a time.
#include "framework/Runtime.h"
#include "framework/Picture.h"

#include <QImage>

#include <QString>
#include <cstdint>
#include <memory>

class MPicture : public Picture, public RuntimeCounted<MPicture> {
public:
    // Public only for std::make_shared: use MPicMng::NewMPicture. Sides below 1 or a failed
    // allocation leave MemSize() at -1 and count nothing.
    MPicture(int width, int height, int depth);
    // Over pixels the caller made (ARGB32; a null image leaves the picture not made), counted as
    // depth 32. Public only for std::make_shared: use MPicMng::NewMPictureUnfilled.
    explicit MPicture(QImage pixels);
    ~MPicture() override;

    QString ClassName() const override { return QStringLiteral("MPicture"); }

    // Bytes counted for this picture (width x height x depth / 8, computed in 64 bits);
    // -1 while the picture has not been made.
    int64_t MemSize() const { return m_memSize; }
    // The number under which the picture is known to the debug registry (1, 2, ...; never
    // given twice in a process); 0 for a picture that was not made.
    int32_t ObjectNumber() const { return m_objectNumber; }

    // Bytes counted for a picture of that size and depth: the full 64-bit product, then / 8.
    static int64_t ByteSize(int64_t width, int64_t height, int64_t depth);

private:
    int64_t m_memSize = -1;
    int32_t m_objectNumber = 0;
};

using MPicturePtr = std::shared_ptr<MPicture>;
