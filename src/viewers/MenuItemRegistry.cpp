/*
 * Builds a fixed set of menus in memory and answers lookups of their items by name, whatever the
 * case of the letters. The first lookup builds the whole bar through MenuRegistryBarMade, and
 * later ones share it until ResetForTesting drops it. Single items are found by their own name,
 * while groups of like items are found by an array name and an index that follows the order of
 * adding. Filter and plugin items can be added afterwards. BeginEnablingPass switches items off,
 * so its caller has to enable those that apply.
 */
#include "viewers/MenuItemRegistry.h"

#include <QAction>
#include <QHash>
#include <QList>
#include <QMenu>

#include <memory>
#include <vector>

#include "viewers/FileMenuItem.h"
#include "viewers/ViewerMenus.h"

namespace {

const char* const kMenuRegistryAutoEnable = "tavraAutoEnable";

// The stand-in menu bar: the top-level menus own every item and submenu below them.
struct MenuRegistryBar {
    std::vector<std::unique_ptr<QMenu>> roots;
    // Both tables hold plain pointers to actions owned by the menus, so an entry is good only as
    // long as the roots are.
    QHash<QString, QAction*> items;          // by lower-case name
    QHash<QString, QList<QAction*>> arrays;  // by lower-case name
};

std::unique_ptr<MenuRegistryBar>& MenuRegistryStore() {
    static std::unique_ptr<MenuRegistryBar> bar;
    return bar;
}

class MenuRegistryBuilder {
public:
    explicit MenuRegistryBuilder(MenuRegistryBar& bar) : m_bar(bar) {}

    // The menu has no parent and belongs to the bar. The returned pointer survives later calls,
    // since a growing vector moves the unique_ptrs and not the menus.
    QMenu* Root(const QString& title) {
        m_bar.roots.push_back(std::make_unique<QMenu>(title));
        return m_bar.roots.back().get();
    }
    QAction* Add(QMenu* menu, const char* name, const QString& caption) {
        QAction* item = menu->addAction(caption);
        Name(item, name);
        return item;
    }
    // The name goes to the action that opens the submenu, so Item finds that head and Menu reaches
    // the submenu through it.
    QMenu* Sub(QMenu* menu, const char* name, const QString& caption) {
        QMenu* sub = menu->addMenu(caption);
        Name(sub->menuAction(), name);
        return sub;
    }
    // The item's index is its place in the order of calls for that array name. It gets no name of
    // its own, so Item cannot find it.
    QAction* AddToArray(QMenu* menu, const char* arrayName, const QString& caption) {
        QAction* item = menu->addAction(caption);
        m_bar.arrays[QString::fromLatin1(arrayName).toLower()].append(item);
        return item;
    }
    // A submenu whose head the menu bar keeps enabled (its items decide).
    static void AutoEnable(QMenu* menu) { menu->menuAction()->setProperty(kMenuRegistryAutoEnable, true); }
    // The table key is lower-case, while the object name keeps its case: "FileNew" is filed under
    // "filenew". A name used twice would leave the later item in the table.
    void Name(QAction* item, const char* name) {
        item->setObjectName(QString::fromLatin1(name));
        m_bar.items.insert(QString::fromLatin1(name).toLower(), item);
    }

private:
    MenuRegistryBar& m_bar;
};

void BuildFileMenu(MenuRegistryBuilder& b) {
    QMenu* file = b.Root(QStringLiteral("ファイル"));
    b.Add(file, "FileNew", QStringLiteral("新規一覧ウインドウ"));
    b.Add(file, "FileAddTab", QStringLiteral("新規タブ"));
    b.Add(file, "FileNewFolder", QStringLiteral("新規フォルダ"));
    b.Add(file, "FileOpen", QStringLiteral("開く"));
    b.Add(file, "FileClose", QStringLiteral("閉じる"));
    file->addSeparator();
    b.Add(file, "FileInfo", QStringLiteral("情報を表示"));
    b.Add(file, "FileAddtoFavorite", QStringLiteral("お気に入りに追加"));
    b.Add(file, "FileInFinder", QStringLiteral("ファイルマネージャで表示"));
    b.Add(file, "FileRoot", QStringLiteral("オリジナルを表示"));
    b.Add(file, "FileQuickLook", QStringLiteral("クイック表示"));
    b.Add(file, "FileTrash", QStringLiteral("ゴミ箱に入れる"));
    b.Add(file, "FileDelPick", QStringLiteral("ピックアップから取り除く"));
    QMenu* label = b.Sub(file, "FileLabel", QStringLiteral("ラベル"));
    // The order fixes the indexes of "FileLabelItem", from 0 for "なし" to 7 for "グレイ"; moving a
    // caption changes what an index means to callers.
    for (const char* caption : {"なし", "レッド", "オレンジ", "イエロー", "グリーン", "ブルー", "パープル", "グレイ"})
        b.AddToArray(label, "FileLabelItem", QString::fromUtf8(caption));
    QMenu* exportMenu = b.Sub(file, "FileExport", QStringLiteral("保存/変換"));
    for (const char* caption : {"JPEGに変換...", "TIFFに変換...", "PNGに変換..."})
        b.AddToArray(exportMenu, "FileExchangeTo", QString::fromUtf8(caption));
    exportMenu->addSeparator();
    b.Add(exportMenu, "FileExportPic", QStringLiteral("画像の書き出し..."));
    b.Add(exportMenu, "FileExportHTML", QStringLiteral("webページを作成..."));
    file->addSeparator();
    b.Add(file, "FilePrintWin", QStringLiteral("一覧をプリント..."));
    b.Add(file, "FilePrintPic", QStringLiteral("画像をプリント..."));
}

void BuildEditAndViewMenus(MenuRegistryBuilder& b) {
    QMenu* edit = b.Root(QStringLiteral("編集"));
    b.Add(edit, "EditCopy", QStringLiteral("コピー"));
    b.Add(edit, "EditPaste", QStringLiteral("ペースト"));
    b.Add(edit, "EditSelectAll", QStringLiteral("すべてを選択"));
    b.Add(edit, "EditSelectNone", QStringLiteral("選択解除"));

    QMenu* view = b.Root(QStringLiteral("表示"));
    b.Add(view, "ViewToolbar", QStringLiteral("ツールバーを隠す"))->setProperty(kMenuRegistryAutoEnable, true);
    b.Add(view, "ViewSidebar", QStringLiteral("サイドバーを隠す"));
    b.Add(view, "ViewCustomiseToolBar", QStringLiteral("ツールバーをカスタマイズ..."));
    view->addSeparator();
    QMenu* sort = b.Sub(view, "ViewSort", QStringLiteral("並べかえる"));
    b.Add(sort, "ViewSortName", QStringLiteral("名前"));
    b.Add(sort, "ViewSortExt", QStringLiteral("拡張子"));
    b.Add(sort, "ViewSortSize", QStringLiteral("ファイルサイズ"));
    b.Add(sort, "ViewSortCDate", QStringLiteral("作成日"));
    b.Add(sort, "ViewSortModfDate", QStringLiteral("修正日"));
    b.Add(sort, "ViewSortLabel", QStringLiteral("ラベル"));
    b.Add(sort, "ViewSortDir", QStringLiteral("場所"));
    b.Add(sort, "ViewSortRnd", QStringLiteral("シャッフル"));
    sort->addSeparator();
    for (const char* name : {"ViewSortSmall", "ViewSortBig"}) {
        // "ViewSort" takes up positions 0 to 7, so position 8 tells the two apart: 'S' of
        // "ViewSortSmall" gives "昇順", 'B' of "ViewSortBig" gives "降順".
        QAction* item = b.Add(sort, name, QString::fromUtf8(name[8] == 'S' ? "昇順" : "降順"));
        item->setCheckable(true);
        item->setProperty(kMenuRegistryAutoEnable, true);
    }
    b.Add(view, "SlideStart", QStringLiteral("スライドショーを開始"));
    b.Add(view, "WindowSetDef", QStringLiteral("現在の表示スタイルを標準に..."));
}

void BuildMoveMenu(MenuRegistryBuilder& b) {
    QMenu* move = b.Root(QStringLiteral("移動"));
    b.Add(move, "ViewBack", QStringLiteral("戻る"));
    b.Add(move, "ViewPrev", QStringLiteral("進む"));
    move->addSeparator();
    b.Add(move, "ViewGoHome", QStringLiteral("ホーム"));
    b.Add(move, "ViewDesktop", QStringLiteral("デスクトップ"));
    b.Add(move, "ViewComputer", QStringLiteral("コンピュータ"));
    b.Add(move, "ViewPickupFolder", QStringLiteral("作業中のピックアップ"));
    b.Add(move, "ViewGoFolder", QStringLiteral("指定フォルダへ移動..."));
    move->addSeparator();
    QMenu* favorite = b.Sub(move, "ViewFavorite", QStringLiteral("お気に入り"));
    b.AutoEnable(favorite);
    favorite->addSeparator();
    b.Add(favorite, "ViewFavoriteFolder", QStringLiteral("お気に入りを開く"));
    QMenu* place = b.Sub(move, "ViewPlace", QStringLiteral("場所"));
    b.AutoEnable(place);
    // The submenu is passed as parent because adding an existing action to a menu does not make
    // the menu its owner.
    place->addAction(new FileMenuItem(FolderItem(), place));
    b.AutoEnable(b.Sub(move, "ViewRecentFolder", QStringLiteral("最近使ったフォルダ")));
}

void BuildPictureMenus(MenuRegistryBuilder& b) {
    QMenu* picture = b.Root(QStringLiteral("画像"));
    b.Add(picture, "MPicLastAction", QStringLiteral("直前の操作"));
    b.Add(picture, "MPicColorHSV", QStringLiteral("色調の調整..."));
    QMenu* filter = b.Sub(picture, "MPicFilter", QStringLiteral("フィルタ"));
    b.AutoEnable(filter);
    // This separator and the item after it must stay the last two entries: AddFilterItem finds its
    // place by counting back from the end.
    filter->addSeparator();
    b.Add(filter, "MPicFilterEdit", QStringLiteral("カスタムフィルタ..."));
    b.AutoEnable(b.Sub(picture, "MPicPlugin", QStringLiteral("プラグイン")));
    picture->addSeparator();
    b.Add(picture, "MPicRefH", QStringLiteral("左右反転"));
    b.Add(picture, "MPicRefV", QStringLiteral("上下反転"));
    b.Add(picture, "MPicResize", QStringLiteral("サイズ変更..."));
    b.Add(picture, "MPicRotateWithAngle", QStringLiteral("角度を指定して回転..."));
    b.Add(picture, "MPicTurnL", QStringLiteral("左に90度回転"));
    b.Add(picture, "MPicTurnR", QStringLiteral("右に90度回転"));
    picture->addSeparator();
    // The caption is the name without its first four characters, so "MPicCIBloom" shows
    // "CIBloom...". A name added here must begin with "MPic".
    for (const char* name :
         {"MPicCICrystallize", "MPicCIBloom", "MPicCIColorControls", "MPicCIEdges", "MPicCIEdgeWork",
          "MPicCIExposureAdjust", "MPicCIGammaAdjust", "MPicCIGaussianBlur", "MPicCIGloom", "MPicCIKaleidoscope",
          "MPicCIMotionBlur", "MPicCINoiseReduction", "MPicCIPixellate", "MPicCIPointillize", "MPicCITriangleTitle",
          "MPicCIUnsharpMask", "MPicCIZoomBlur", "MPicCustomCIHSVAdjust"})
        b.Add(picture, name, QString::fromLatin1(name + 4) + QStringLiteral("..."));

    QMenu* option = b.Root(QStringLiteral("オプション"));
    b.Add(option, "OptionRenamer", QStringLiteral("ファイル名の一括編集..."));
    b.Sub(option, "MOptionOpenWith", QStringLiteral("このアプリケーションで開く"));
}

void BuildWindowMenu(MenuRegistryBuilder& b) {
    QMenu* window = b.Root(QStringLiteral("ウインドウ"));
    // A root menu is not named by Root; naming its action here makes this one reachable through
    // Item and Menu.
    b.Name(window->menuAction(), "WindowMenu");
    b.AutoEnable(window);
    window->addAction(QStringLiteral("全てを前面に移動"));
    window->addAction(QStringLiteral("全画面表示"));
    window->addSeparator();
}

MenuRegistryBar& MenuRegistryBarMade() {
    std::unique_ptr<MenuRegistryBar>& bar = MenuRegistryStore();
    if (!bar) {
        // The bar is stored before it is filled, so a lookup made while the steps below run gets
        // this bar instead of starting a second build.
        bar = std::make_unique<MenuRegistryBar>();
        MenuRegistryBuilder builder(*bar);
        BuildFileMenu(builder);
        BuildEditAndViewMenus(builder);
        BuildMoveMenu(builder);
        BuildPictureMenus(builder);
        BuildWindowMenu(builder);
        TavraViewersMng::InstallMenuRebuilds();
    }
    return *bar;
}

}  // namespace

namespace MenuItemRegistry {

QAction* Item(const QString& name) { return MenuRegistryBarMade().items.value(name.toLower(), nullptr); }

// Null for an unknown name and also for an item that opens no submenu.
QMenu* Menu(const QString& name) {
    QAction* item = Item(name);
    return item ? item->menu() : nullptr;
}

// An unknown array reads as empty, so it gives null like an index out of range. "FileExchangeTo"
// holds three items: 2 gives the PNG one, 3 and -1 give null.
QAction* ItemAt(const QString& arrayName, int index) {
    const QList<QAction*> array = MenuRegistryBarMade().arrays.value(arrayName.toLower());
    return index >= 0 && index < array.size() ? array.at(index) : nullptr;
}

int ArrayCount(const QString& arrayName) {
    return int(MenuRegistryBarMade().arrays.value(arrayName.toLower()).size());
}

// Inserts before the closing separator, so filters keep their order of adding. At first the menu
// holds the separator and "MPicFilterEdit": size 2, place 0. After one filter the size is 3 and
// the separator is at 1. The item is also filed in the array "mpicfilteritem", spelt in lower case
// because ItemAt lowers the name it is asked for.
QAction* AddFilterItem(const QString& caption) {
    QMenu* filter = Menu(QStringLiteral("MPicFilter"));
    const QList<QAction*> items = filter->actions();
    auto* item = new QAction(caption, filter);
    filter->insertAction(items.at(items.size() - 2), item);
    MenuRegistryBarMade().arrays[QStringLiteral("mpicfilteritem")].append(item);
    return item;
}

// The item enters neither table and is reached through its menu alone, which is why
// BeginEnablingPass walks that menu separately.
QAction* AddPluginItem(const QString& caption) { return Menu(QStringLiteral("MPicPlugin"))->addAction(caption); }

bool IsAutoEnabled(const QAction* item) { return item && item->property(kMenuRegistryAutoEnable).toBool(); }

// Disables the named items not marked as auto-enabled, the array items and the plugin items. Other
// unnamed items, such as the two in the window menu, keep their state.
void BeginEnablingPass() {
    MenuRegistryBar& bar = MenuRegistryBarMade();
    for (QAction* item : std::as_const(bar.items))
        if (!IsAutoEnabled(item)) item->setEnabled(false);
    for (const QList<QAction*>& array : std::as_const(bar.arrays))
        for (QAction* item : array) item->setEnabled(false);
    for (QAction* item : Menu(QStringLiteral("MPicPlugin"))->actions()) item->setEnabled(false);
}

// Deletes the menus with their actions, so pointers obtained earlier must not be used afterwards.
// The next lookup builds a new bar, without the filters and plugins added before.
void ResetForTesting() { MenuRegistryStore().reset(); }

}  // namespace MenuItemRegistry
