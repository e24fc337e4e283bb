#pragma once
// Raised by the archive reader for bytes that do not form a sound archive (a block length below
// the header, a block past the end of its payload, a key without a value, nesting too deep), and
// by the writer for a dictionary nested too deep (or holding itself).
#include "framework/Exceptions.h"

TAVRA_DECLARE_EXCEPTION(ArchiveFormatException, RuntimeException)
