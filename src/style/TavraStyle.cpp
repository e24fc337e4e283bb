/*
 * Answers typed style properties for one package and remembers the answers. The typed getters all
 * go through Prop, which looks in the two caches, asks TavraStyleMng::GetProp on a miss and files
 * the answer as a value or as a nil. syncLocked compares the remembered generation and name with
 * the current snapshot's before the caches are read or written, so nothing has to tell these
 * objects that the theme changed. Two locks are in play: the registry's for finding the object,
 * and the object's own for its caches.
 */
#include "style/TavraStyle.h"

#include "foundation/ErrMng.h"
#include "style/ImagePatt.h"
#include "style/ImageTemplate.h"
#include "style/TavraStyleMng.h"

namespace {
struct StyleRegistry {
    std::mutex mutex;
    QHash<QString, std::shared_ptr<TavraStyle>> instances;
};

StyleRegistry& styleRegistry() {
    static StyleRegistry registry;
    return registry;
}
}  // namespace

std::shared_ptr<TavraStyle> TavraStyle::StyleForPackage(const QString& package) {
    StyleRegistry& registry = styleRegistry();
    const QString key = package.toLower();
    std::lock_guard lock(registry.mutex);
    // operator[] puts an empty pointer in for a new key, and the reference fills it under the same
    // lock, so two threads asking at once get one object. That object keeps the spelling of the
    // first caller; "App.Tab" and "app.tab" share it.
    std::shared_ptr<TavraStyle>& style = registry.instances[key];
    if (!style) style = std::make_shared<TavraStyle>(package);
    return style;
}

TavraStyle::TavraStyle(const QString& package) : m_packageName(package) {
    const auto current = TavraStyleMng::CurrentStyle();
    m_styleName = current->Name;
    m_generation = current->Generation;
}

void TavraStyle::syncLocked() const {
    const auto current = TavraStyleMng::CurrentStyle();
    // A reload under the same name, say generation 4 to 5, clears the nils and keeps the values; a
    // new name clears both.
    if (current->Generation == m_generation) return;
    // A nil stands only for the document it was asked of; values stay while the name does.
    m_nilNames.clear();
    m_generation = current->Generation;
    if (current->Name != m_styleName) {
        m_propDic.clear();
        m_styleName = current->Name;
    }
}

Variant TavraStyle::Prop(const QString& name, int32_t typeCode) const {
    const QString key = name.toLower();
    uint64_t askedOf = 0;
    {
        std::lock_guard lock(m_mutex);
        syncLocked();
        // The key holds no type code, so a nil found for one type also answers a request for
        // another until the next load.
        const auto cached = m_propDic.constFind(key);
        if (cached != m_propDic.constEnd()) return cached.value();
        if (m_nilNames.contains(key)) return Variant();
        // Remembered so that a style loaded during the unlocked lookup shows up as a different
        // generation below.
        askedOf = m_generation;
    }
    // The lookup may read pictures and folders: no lock held meanwhile.
    Variant answer = TavraStyleMng::GetProp(m_packageName, name, typeCode);
    std::lock_guard lock(m_mutex);
    syncLocked();
    // An answer that belongs to a style replaced meanwhile is handed out but not kept.
    if (m_generation != askedOf) return answer;
    if (answer.IsNull())
        m_nilNames.insert(key, true);
    else
        m_propDic.insert(key, answer);
    return answer;
}

QString TavraStyle::PropString(const QString& name) const {
    return Prop(name, TavraStyleMng::TypeString).StringValue();
}

int32_t TavraStyle::PropInteger(const QString& name) const {
    return Prop(name, TavraStyleMng::TypeInteger).Int32Value();
}

double TavraStyle::PropDouble(const QString& name) const { return Prop(name, TavraStyleMng::TypeDouble).DoubleValue(); }

bool TavraStyle::PropBoolean(const QString& name) const {
    return Prop(name, TavraStyleMng::TypeBoolean).BooleanValue();
}

Color TavraStyle::PropColor(const QString& name) const {
    const Variant value = Prop(name, TavraStyleMng::TypeColor);
    return value.IsNull() ? Color() : value.ColorValue();
}

template <class T>
std::shared_ptr<T> TavraStyle::objectProp(const QString& name, int32_t typeCode, const char* kind) const {
    const Variant value = Prop(name, typeCode);
    if (value.IsNull()) return nullptr;
    std::shared_ptr<T> object = value.ObjectAs<T>();
    // Painting must go on: a name kept as another kind is reported, never thrown.
    if (!object)
        ErrMng::LogError(QStringLiteral("TavraStyle"), QStringLiteral("%1 is not a %2: package=%3")
                                                           .arg(name, QLatin1String(kind), m_packageName));
    return object;
}

PicturePtr TavraStyle::PropImg(const QString& name) const {
    return objectProp<Picture>(name, TavraStyleMng::TypePicture, "picture");
}

std::shared_ptr<ImagePatt> TavraStyle::PropImgPatt(const QString& name) const {
    return objectProp<ImagePatt>(name, TavraStyleMng::TypePattern, "pattern");
}

std::shared_ptr<ImageTemplate> TavraStyle::PropImgTemplate(const QString& name) const {
    return objectProp<ImageTemplate>(name, TavraStyleMng::TypeTemplate, "template");
}

std::shared_ptr<CellImageTemplate> TavraStyle::PropCellTemplate(const QString& name) const {
    return PropImgTemplate(name);
}

QString TavraStyle::GetStyleName() const {
    std::lock_guard lock(m_mutex);
    syncLocked();
    return m_styleName;
}
