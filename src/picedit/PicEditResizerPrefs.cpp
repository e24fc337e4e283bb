/*
 * Turns a stored size rule into a PictureResizer and back. RuleOf starts from 100 x 100 percent
 * and replaces it only when the archive text reads completely; any exception is logged and the
 * default returned.
 */
#include "picedit/PicEditResizerPrefs.h"

#include <exception>

#include "foundation/ErrMng.h"
#include "framework/Exceptions.h"

namespace PicEditResizerPrefs {

PictureResizerPtr RuleOf(const DictionaryPtr& settings) {
    auto rule = std::make_shared<PictureResizer>(100, 100, PictureResizer::Stretch, PictureResizer::Percent,
                                                 PictureResizer::None);
    if (!settings || settings->Count() == 0) return rule;
    // Read into a copy: a damaged archive raises before any field is set, and the rule stays whole.
    auto read = std::make_shared<PictureResizer>(*rule);
    try {
        read->InitWithArchive(ArchiveBytes(settings->Lookup(QString::fromLatin1(ResizerKey), QString()).StringValue()));
    } catch (...) {
        const RuntimeException failure = ToRuntimeException(std::current_exception());
        ErrMng::LogError(PictureResizer::LogSender(), QStringLiteral("Invalid archived string : ") + failure.Message());
        return rule;
    }
    return read;
}

// Latin-1 maps each byte value 0 to 255 to one character, so ArchiveBytes gets the same bytes
// back, zero bytes included.
QString ArchiveText(PictureResizer& rule) { return QString::fromLatin1(rule.Archive()); }

QByteArray ArchiveBytes(const QString& text) { return text.toLatin1(); }

}  // namespace PicEditResizerPrefs
