#pragma once
// CopyOfPrinter: a new printer set up as another one, for a job that must not see later changes
// of the page setup it started with, or for the documents a contact sheet's threads draw into.
// Threads: the main thread (a printer is made through the platform's print support).
#include <memory>

class QPrinter;

// A new high-resolution printer set up as `from`: the same printer or PDF file, page layout,
// resolution, colour mode, duplex, copies and their order, page range, title, creator and PDF
// version.
std::unique_ptr<QPrinter> CopyOfPrinter(const QPrinter& from);
