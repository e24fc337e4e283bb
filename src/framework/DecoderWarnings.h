#pragma once
// The warnings image decoders print while they read a file (libpng's "iCCP: known incorrect sRGB
// profile" and the like, which Qt's readers pass on in the "qt.gui.imageio" categories) belong in
// the program's debug log, once for each file, not on the terminal: a folder of such pictures
// would flood it.
//
// The decoding roads name the file they read with a FileScope (per thread; scopes nest). Install
// puts a Qt message handler in place: a message of an image-I/O category goes to the sink with
// the file of the calling thread's innermost scope, and only the first one for each file (a
// message read outside any scope goes once for each text); every other message goes on to the
// handler that was installed before. The warnings Qt's buffers give while a reader seeks past the
// data ("QBuffer::seek: Invalid pos") on a thread inside a scope are the decoder's too. Decoders
// that do not speak through Qt (libtiff's handlers, the readers' own structure checks) tell theirs
// with Tell. Threads: any (the handler guards its own state).
#include <QString>

#include <functional>

class FolderItem;

namespace DecoderWarnings {

class FileScope {
public:
    explicit FileScope(const FolderItem& file);
    ~FileScope();
    FileScope(const FileScope&) = delete;
    FileScope& operator=(const FileScope&) = delete;

private:
    const FileScope* m_outer;
    QString m_file;
    friend QString CurrentFile();
};

// The file of the calling thread's innermost scope; empty outside any.
QString CurrentFile();

// file: the path as text ("" when no scope named one); message: the decoder's text.
using Sink = std::function<void(const QString& file, const QString& message)>;
// Routes the image-I/O messages to the sink from now on (a second call replaces the sink).
void Install(Sink sink);
// Puts the earlier handler back.
void Uninstall();

// A decoder's message about the file of the calling thread's scope: to the sink once a file, as
// the image-I/O messages; without a route installed, to the terminal as a warning.
void Tell(const QString& message);

}  // namespace DecoderWarnings
