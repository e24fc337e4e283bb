#pragma once
// The style of one package ("app.folderView.tab", "app.folderView.panel" ...): typed property
// getters with a cache of the answers. One object per package for the whole run
// (StyleForPackage; names compare without regard to letter case), shared by every view of the
// package. Answers come from TavraStyleMng::GetProp; the cache starts afresh when the current
// style name changes, so a picture, pattern or template is read once per style, not per paint.
// An answer of nil is remembered too, but only until the next TavraStyleMng::LoadStyle.
//
// Each property name is meant to be asked with one getter. A name cached as a value and asked as
// another value type is converted (an integer read as a double); a name cached as one kind of
// object (picture, pattern, template) and asked as another answers nullptr and logs.
//
// Threads: any thread. The cache is guarded by a lock that is never held while a lookup reads a
// file; two threads asking for the same property at once may both look it up.
#include <QHash>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>

#include "framework/Color.h"
#include "framework/Picture.h"
#include "framework/Variant.h"
#include "model/CellStyle.h"

class ImagePatt;
class ImageTemplate;

class TavraStyle : public CellStyle {
public:
    // The one style object of the package.
    static std::shared_ptr<TavraStyle> StyleForPackage(const QString& package);

    QString PropString(const QString& name) const override;
    int32_t PropInteger(const QString& name) const override;
    double PropDouble(const QString& name) const;
    bool PropBoolean(const QString& name) const;
    Color PropColor(const QString& name) const override;
    PicturePtr PropImg(const QString& name) const;
    std::shared_ptr<ImagePatt> PropImgPatt(const QString& name) const;
    std::shared_ptr<ImageTemplate> PropImgTemplate(const QString& name) const;
    std::shared_ptr<CellImageTemplate> PropCellTemplate(const QString& name) const override;

    // The current style name, after bringing the cache up to date with it.
    QString GetStyleName() const;
    QString PackageName() const { return m_packageName; }

    // Public only for std::make_shared: use StyleForPackage.
    explicit TavraStyle(const QString& package);

protected:
    // The cached or looked-up answer of the property.
    Variant Prop(const QString& name, int32_t typeCode) const;

private:
    template <class T>
    std::shared_ptr<T> objectProp(const QString& name, int32_t typeCode, const char* kind) const;
    // Drops the cache when the style changed; called with the lock held.
    void syncLocked() const;

    const QString m_packageName;
    mutable std::mutex m_mutex;
    mutable QString m_styleName;
    mutable uint64_t m_generation = 0;
    // Keys in lower case.
    mutable QHash<QString, Variant> m_propDic;
    mutable QHash<QString, bool> m_nilNames;
};
