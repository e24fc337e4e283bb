#pragma once
// The memory gate of the output tasks' workers: each worker takes a share for the picture it
// decodes (its pixels twice over: the decode and the encoder's copy) before it decodes, so that
// conversions and gallery exports on every core stay within the picture memory budget. Not the
// decoders' own gate (imaging's DecodeMemoryGate::Shared), which the decoders take inside and
// which a worker must not hold while it waits for another share of it.
// Threads: any.
#include <cstdint>

#include "framework/FolderItem.h"
#include "imaging/DecodeMemoryGate.h"

namespace OutputDecodeGate {
// The gate, its budget the default picture memory budget of this machine.
DecodeMemoryGate& Gate();
// The share one decode of the file takes: its upright pixels twice over, 4 bytes each, plus the
// file's size. 0 when the header cannot be read (the decode then fails without much memory).
int64_t ShareFor(int64_t width, int64_t height, int64_t fileBytes);
}  // namespace OutputDecodeGate
