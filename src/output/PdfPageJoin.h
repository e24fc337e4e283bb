#pragma once
// PdfPageJoin: joins pages of several PDF files into one PDF, in a chosen order. A contact sheet
// drawn on several threads draws each thread's pages into a PDF file of its own (Qt's PDF engine,
// one page layout and resolution for all); the joiner then puts the pages together, in print
// order, into the file the user asked for.
//
// Pages are copied as they are: their contents, fonts and pictures (JPEG already) go into the new
// file byte for byte, no stream decoded or encoded again, and a resource that pages of one file
// share is copied once. The documents are read as Qt's PDF engine writes them (one
// cross-reference table from object 0, no update, no encryption, one page tree root): each
// object is copied under a new number with its references renumbered, and one page tree lists
// the pages. The new file takes the first document's header, catalog and information (title,
// creator, producer). It is written by AtomicSave's streamed save: on any failure the target stays
// as it was (or missing) and no temporary file is left.
//
// The documents are mapped while they are read: they must not change meanwhile (they are the
// caller's own files, such as a sheet's parts in its temporary folder).
// Threads: any; nothing is shared between calls.
// Failures answer the errno (ENOENT for a missing document, EINVAL for pages that are not there,
// EIO for a document that is not such a PDF file, a write's errno) and a message for the user, and
// are logged through ErrMng under "Printing".
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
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

// The same join for documents that are finished one after another: each document's objects are
// written as soon as it is added (and the disk asked to take them), so the joined file is mostly
// written, and on the disk, by the time the last document is added; Finish writes the page tree
// and the table. Writes through a descriptor (a streamed save's: AtomicSave::WriteFileWith).
// Documents are numbered in the order they were added. One thread at a time.
class Builder {
public:
    explicit Builder(int fd);
    ~Builder();
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;
    // Reads the document and writes its objects: 0, or the errno with the reason in `why`
    // (nothing more may be added then). The file may go once this returns.
    int Add(const QString& document, QString& why);
    // Writes the page tree of the pages in this order, the table and the trailer: 0, or the errno
    // with the reason in `why`.
    int Finish(const std::vector<PageRef>& pages, QString& why);

    struct Writer;  // the joined file's writer, which Join uses too

private:
    std::unique_ptr<Writer> m_writer;
};

}  // namespace PdfPageJoin
