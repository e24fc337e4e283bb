#pragma once
// OSLib::CGImageRef: owns one reference to a Core Graphics image from construction to
// destruction (it takes over the reference the caller got from a Create or Copy call).
// Threads: any; one object on one thread at a time.
#include <cstdint>

class CGImage;

namespace OSLib {

class CGImageRef {
public:
    // Takes over the caller's reference (nullptr allowed: sizes answer 0).
    explicit CGImageRef(CGImage* pointer) : Pointer(pointer) {}
    CGImageRef(const CGImageRef&) = delete;
    CGImageRef& operator=(const CGImageRef&) = delete;
    ~CGImageRef();

    CGImage* GetPointer() const { return Pointer; }
    // Pixels.
    int32_t GetWidth() const;
    int32_t GetHeight() const;
    int32_t GetBitsPerPixel() const;

protected:
    CGImage* Pointer = nullptr;
};

}  // namespace OSLib
