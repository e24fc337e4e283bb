#pragma once
// Tool bar tests: a sandbox with the tool-bar folder "bar" and target files and folders under
// "t/", stores made over "bar", and the shipped standard theme applied for the fixture's life (so
// the bar draws with the colours the program ships).
#include <QDir>
#include <QImage>
#include <QStringList>

#include <memory>

#include "framework/Color.h"
#include "model/TavraFile.h"
#include "model/TavraFolderMng.h"
#include "style/ToolBarDB.h"
#include "style/ToolBarItemView.h"
#include "style/ToolBarStore.h"
#include "support/Sandbox.h"
#include "ThemeSandbox.h"

class ToolBarSandbox : public Sandbox {
public:
    ToolBarSandbox() { MakeFolder(QStringLiteral("bar")); }

    FolderItem Bar() const { return Item(QStringLiteral("bar")); }
    TavraFolderPtr BarFolder() const { return TavraFolderMng::NewTavraFolder(Bar()); }
    std::shared_ptr<ToolBarDB> NewStore() const {
        return std::make_shared<ToolBarDB>(BarFolder(), QString::fromLatin1(ToolBarStore::kStylePackage));
    }
    // A target folder "t/<name>".
    FolderItem Target(const QString& name) const { return MakeFolder(QStringLiteral("t/") + name); }
    // A target file "t/<name>".
    FolderItem TargetFile(const QString& name, const QByteArray& contents = QByteArray()) const {
        return MakeFile(QStringLiteral("t/") + name, contents);
    }

    // The names in the tool-bar folder, sorted as the listing sorts them.
    QStringList BarNames() const {
        QStringList names;
        for (const FolderItem& child : Bar().Children()) names << child.Name();
        return names;
    }
    // The targets' names of the store's items, in bar order.
    static QStringList TargetNames(const ToolBarDB& store) {
        QStringList names;
        for (const ToolBarItemPtr& item : store.Items()) names << item->GetTvFItem()->GetFolderItem().Name();
        return names;
    }
    static QStringList ItemFileNames(const ToolBarDB& store) {
        QStringList names;
        for (const ToolBarItemPtr& item : store.Items()) names << item->GetAliasFolderItem().Name();
        return names;
    }

private:
    StandardTheme m_theme;
};

// Colour checks on pictures.
inline bool ToolBarSameColour(Color a, Color b, int tolerance = 2) {
    return std::abs(int(a.Red) - int(b.Red)) <= tolerance && std::abs(int(a.Green) - int(b.Green)) <= tolerance &&
           std::abs(int(a.Blue) - int(b.Blue)) <= tolerance;
}
inline Color ToolBarPixel(const QImage& image, int x, int y) {
    const QRgb c = image.pixel(x, y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}
