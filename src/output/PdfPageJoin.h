#pragma once
// PdfPageJoin: joins pages of several PDF files into one PDF, in a chosen order. A contact sheet
// drawn on several threads draws each thread's pages into a PDF file of its own (Qt's PDF engine,
// one page layout and resolution for all); the joiner then puts the pages together, in print
// order, into the file the user asked for.
//
// Pages are copied as they are: their contents, fonts and pictures (JPEG already) go into the new
// file without any stream being decoded or encoded again, and a resource that pages of one file
// share is copied once. The new file takes the first document's information (title, creator,
// producer) and XMP metadata (where it has any), and the highest PDF version of the documents. It is written by
// AtomicSave's streamed save: on any failure the target stays as it was (or missing) and no
// temporary file is left.
//
// Threads: any; nothing is shared between calls (each has its own PDF objects and logger).
// Failures answer the errno (ENOENT for a missing document, EINVAL for pages that are not there,
// EIO for a document that cannot be read as PDF, a write's errno) and a message for the user, and
// are logged through ErrMng under "Printing"; warnings about damaged input go to the debug log.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

#include "foundation/AtomicSave.h"

namespace PdfPageJoin {

// A page: an index into the documents and the 0-based page in that document.
struct PageRef {
    int32_t document = 0;
    int32_t page = 0;
};

// Writes to `target` (absolute native path) one PDF of `pages` in this order, taken from the PDF
// files `documents`. A page may be asked for more than once.
AtomicSave::Result Join(const std::vector<QString>& documents, const std::vector<PageRef>& pages, const QByteArray& target);

}  // namespace PdfPageJoin
