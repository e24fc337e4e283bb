#pragma once
// The general and the format information of a file for the file information window.
// General information: the template kept in the preferences under "FileInfoMng:DefaultScript"
// (the built-in default is stored there on first start), compiled once at start-up and run for
// each file. Format information: "フォーマット：", the file's type, a fixed description of the
// format and, for JPEG, TIFF and RIFF files, what their reader finds in the file.
// Main thread; the module state is not guarded.
#include <QString>

class FolderItem;

namespace FileInfoMng {

// The five lines of the built-in template, joined.
QString DefaultTemplate();

// Start-up: reads the stored template, stores the default when there is none, installs it.
void InitFileInfoMng();
// Installs a template given as source or as its compiled form (text beginning "TSCR0100",
// installed unchanged). A source that does not compile is logged ("FInfoMng", the compiler's
// message and the character at which the fault begins) and told to the user once per source (a
// message box); the installed interpreter stays as it was, or, when there is none yet, the
// built-in template is installed meanwhile. The stored source is not changed. An empty text
// changes nothing.
void FInfoMng_SetDefaultInfoScr(const QString& source);
// The general information; empty while no template is installed.
QString FInfoMng_GetDefaultInfo(const FolderItem& file);
// The format information; empty for a null or missing file.
QString FInfoMng_GetFormatInfoOfF(const FolderItem& file);
// Releases the compiler and the interpreter (module finalisation; tests).
void ReleaseFileInfoMng();

}  // namespace FileInfoMng
