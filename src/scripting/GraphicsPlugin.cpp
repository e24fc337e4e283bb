/*
 * Loads a graphics plug-in from its settings document and delivers the script to run. The
 * constructor checks the document, finds the script and fills the fields only when both are good,
 * so a valid object has its settings and a non-empty script. For a plug-in with settings,
 * OpenSettingWindow turns the document's items into window rows and keeps the window's answer,
 * which GetSource then returns. It must therefore run before GetSource, which is empty until then.
 */
#include "scripting/GraphicsPlugin.h"

#include <algorithm>
#include <cmath>

#include "framework/ColorHSV.h"
#include "foundation/ModMessage.h"
#include "framework/Format.h"
#include "scripting/ScriptFiles.h"
#include "scripting/TSGraphicsPluginWindow.h"

namespace {
const QString kDocumentName = QStringLiteral("Class:GraphicsPlugin");
constexpr int32_t kMaxCompVersion = 100;

bool SameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The script file a "ScriptFile" value names: one plain name of a ".zus" file in the folder.
FolderItem ScriptFileIn(const FolderItem& folder, const QString& name) {
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QChar(0)) || name == QLatin1String(".") ||
        name == QLatin1String(".."))
        return FolderItem();
    // The ending is compared without regard to case: "Brush.ZUS" is accepted, "brush.txt" gives a
    // null item.
    if (!name.endsWith(QLatin1String(".zus"), Qt::CaseInsensitive)) return FolderItem();
    return folder.Child(name);
}

int32_t LeadingInt32(const QString& text) { return SaturatedInt32(Val(text)); }

// NaN needs its own test: std::clamp would pass it through, and rounding it to an integer has no
// defined result.
double Unit(double x) { return std::isnan(x) ? 0.0 : std::clamp(x, 0.0, 1.0); }

}  // namespace

GraphicsPlugin::GraphicsPlugin(const FolderItem& settingsDocument) {
    if (settingsDocument.IsNull() || !settingsDocument.Exists() || settingsDocument.Directory()) return;
    auto prefs = std::make_shared<PlanePrefs>(settingsDocument);
    // A document of another kind or of too high a version is left without a message; m_problem is
    // set only when the script is missing.
    if (!SameText(prefs->Name, kDocumentName) || prefs->CompVersion > kMaxCompVersion) return;
    const FolderItem folder = settingsDocument.Parent();
    QString source;
    if (prefs->HasKey(QStringLiteral("Script"))) source = prefs->GetPrefForKey(QStringLiteral("Script"));
    FolderItem scriptFile;
    // The file is consulted only when the document's own "Script" is absent or empty.
    if (source.isEmpty() && prefs->HasKey(QStringLiteral("ScriptFile"))) {
        const FolderItem file = ScriptFileIn(folder, prefs->GetPrefForKey(QStringLiteral("ScriptFile")));
        if (!file.IsNull() && file.Exists() && !file.Directory()) {
            source = ScriptFiles::ReadText(file);
            if (!source.isEmpty()) scriptFile = file;
        }
    }
    if (source.isEmpty()) {
        const QString cr(QChar(13));
        const QString named = prefs->GetPrefForKey(QStringLiteral("ScriptFile"));
        m_problem = QStringLiteral("プラグイン「") + folder.DisplayName() + QStringLiteral("」を実行できません") + cr + cr +
                    (named.isEmpty() ? QStringLiteral("スクリプトがありません。")
                         : QStringLiteral("スクリプトファイル「") + named + QStringLiteral("」が見つかりません。"));
        return;
    }
    // Reached only with a script in hand. The fields are set together from here on, so the other
    // methods may take m_isInitted to mean that the settings and the source are there.
    m_isInitted = true;
    m_source = source;
    m_settingPPref = std::move(prefs);
    m_pluginFile = settingsDocument;
    m_scriptFile = scriptFile;
    Name = folder.DisplayName();
    // Read through the member because prefs was moved from above. "true" also counts, but "1" does
    // not.
    m_hasSetting = m_settingPPref->HasKey(QStringLiteral("HasSetting")) &&
                   SameText(m_settingPPref->GetPrefForKey(QStringLiteral("HasSetting")), QStringLiteral("True"));
}

FolderItem GraphicsPlugin::GetPluginDirectory() const { return m_pluginFile.IsNull() ? FolderItem() : m_pluginFile.Parent(); }

QString GraphicsPlugin::GetSource() const {
    if (!m_isInitted) return QString();
    return m_hasSetting ? m_attachedScript : m_source;
}

QString GraphicsPlugin::PluginInfo() const {
    return m_settingPPref ? m_settingPPref->GetPrefForKey(QStringLiteral("PluginInfo")) : QString();
}

Color GraphicsPlugin::ReadColor(const QString& value) {
    const QString model = value.left(3);
    const bool rgb = SameText(model, QStringLiteral("RGB")), hsv = SameText(model, QStringLiteral("HSV")),
               cmy = SameText(model, QStringLiteral("CMY"));
    if (!rgb && !hsv && !cmy) return Color(0, 0, 0);
    // Skips the model name and the character after it. "RGB(10,20,30)" splits into "10", "20" and
    // "30)", and the closing bracket does no harm because only the leading number is read. Missing
    // components are filled up with empty texts.
    QStringList parts = value.mid(4).split(QLatin1Char(','));
    while (parts.size() < 3) parts << QString();
    if (rgb) {
        // Held within a byte's range before the cast, so 300 gives 255 and -5 gives 0 instead of
        // wrapping round.
        auto byte = [](const QString& p) { return uint8_t(std::clamp<int32_t>(LeadingInt32(p), 0, 255)); };
        return Color(byte(parts[0]), byte(parts[1]), byte(parts[2]));
    }
    const double a = Val(parts[0]), b = Val(parts[1]), c = Val(parts[2]);
    if (hsv) return ColorFromHSV(a, b, c);
    // Each ink takes light away, so the component is reversed: CMY(0,0.5,1) gives 255, 128 (127.5
    // rounded up) and 0.
    auto byte = [](double x) { return uint8_t(std::lround((1.0 - Unit(x)) * 255.0)); };
    return Color(byte(a), byte(b), byte(c));
}

std::vector<GraphicsPlugin::Item> GraphicsPlugin::SettingItems() const {
    std::vector<Item> items;
    if (!m_settingPPref) return items;
    const PlanePrefs& prefs = *m_settingPPref;
    QStringList names;
    // The numbering must have no gap: with Item(0), Item(1) and Item(3) present, the loop stops at
    // 2 and Item(3) is not read.
    for (int i = 0;; ++i) {
        const QString key = QStringLiteral("Item(") + QString::number(i) + QLatin1Char(')');
        if (!prefs.HasKey(key)) break;
        names << prefs.GetPrefForKey(key);
    }
    for (const QString& name : names) {
        Item item;
        item.name = name;
        item.kind = prefs.GetPrefForKey(name + QStringLiteral(".Type"));
        item.caption = prefs.GetPrefForKey(name + QStringLiteral(".Caption"));
        item.value = prefs.GetPrefForKey(name + QStringLiteral(".Value"));
        if (item.kind.isEmpty() || item.caption.isEmpty() || item.value.isEmpty()) continue;
        if (SameText(item.kind, QStringLiteral("Slider"))) {
            const double number = Val(item.value);
            // Without explicit limits the range is 0 to 100, widened to include the value: 150
            // gives 0 to 150, and -20 gives -20 to 100. A limit in the document replaces the
            // matching default.
            double maximum = std::max(100.0, number), minimum = std::min(0.0, number);
            if (prefs.HasKey(name + QStringLiteral(".Maximum"))) maximum = Val(prefs.GetPrefForKey(name + QStringLiteral(".Maximum")));
            if (prefs.HasKey(name + QStringLiteral(".Minimum"))) minimum = Val(prefs.GetPrefForKey(name + QStringLiteral(".Minimum")));
            // The kind is rewritten in one fixed spelling, here and in the branches below, because
            // OpenSettingWindow compares it with regard to case. A kind left as "slider" would get
            // no row there.
            item.kind = QStringLiteral("Slider");
            item.sliderValue = SaturatedInt32(number);
            item.minimum = SaturatedInt32(minimum);
            item.maximum = SaturatedInt32(maximum);
        } else if (SameText(item.kind, QStringLiteral("ColorWell"))) {
            item.kind = QStringLiteral("ColorWell");
            item.color = ReadColor(item.value);
        } else if (SameText(item.kind, QStringLiteral("EditField"))) {
            item.kind = QStringLiteral("EditField");
        } else if (SameText(item.kind, QStringLiteral("FileSelector"))) {
            item.kind = QStringLiteral("FileSelector");
        } else if (SameText(item.kind, QStringLiteral("PopupMenu"))) {
            item.kind = QStringLiteral("PopupMenu");
            item.list = prefs.GetPrefForKey(name + QStringLiteral(".List"));
        } else {
            continue;
        }
        items.push_back(std::move(item));
    }
    return items;
}

bool GraphicsPlugin::OpenSettingWindow(const PicturePtr& picture) {
    if (!m_isInitted) {
        // Only a missing script has a message to show; other documents that are not valid return
        // false silently.
        if (!m_problem.isEmpty()) ModMessage::Msg_ShowMessage(m_problem, QString(), QStringLiteral("OK"), QString(), 2);
        return false;
    }
    if (!m_hasSetting) return true;
    auto window = std::make_unique<TSGraphicsPluginWindow>();
    for (const Item& item : SettingItems()) {
        if (item.kind == QLatin1String("Slider"))
            window->CreateElement_Slider(item.name, item.caption, item.sliderValue, item.minimum, item.maximum);
        else if (item.kind == QLatin1String("ColorWell"))
            window->CreateElement_ColorWell(item.name, item.caption, item.color);
        else if (item.kind == QLatin1String("EditField"))
            window->CreateElement_EditField(item.name, item.caption, item.value);
        else if (item.kind == QLatin1String("FileSelector"))
            window->CreateElement_FileSelector(item.name, item.caption, item.value);
        else if (item.kind == QLatin1String("PopupMenu"))
            window->CreateElement_PopupMenu(item.name, item.caption, item.value, item.list);
    }
    // The preview's files resolve in the plug-in folder also when the script sits in the document.
    window->SetPluginDirectory(GetPluginDirectory());
    // The rows and the folder are handed over before this call, and the answer is read after it.
    window->InitWithScript(m_source, Name, PluginInfo(), picture, m_scriptFile);
    // Replaces the previous answer even when the window was cancelled, so GetSource then returns
    // an empty text and not the earlier script.
    m_attachedScript = window->GetScript();
    window->close();
    return !m_attachedScript.isEmpty();
}
