/*
 * Builds the application's menu bar from one static table of rows and hands its title items to the
 * windows. Control runs in two stages: BuildTitles makes the eight titles with empty menus, and
 * Fill later runs BuildMenu once for each title and then the work queued by WhenFilled. The table
 * is made on first use, with the editing commands from PicEditCommands merged in. A single stored
 * instance is shared by the static entry points, which differ in whether they create it, fill it,
 * or install and wire it. Windows receive the same title objects, so items made after a window
 * opened appear in its menus too.
 */
#include "commands/Menu.h"

#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

#include "foundation/ErrMng.h"
#include "framework/Exceptions.h"
#include "commands/MenuClasses.h"
#include "commands/MenuEnabling.h"
#include "commands/PicEditCommands.h"

namespace {

// Rows: under, name, index, caption, shortcut, auto-enable, class, accessor. Captions "-" are
// separators. A null `under` starts the next menu with its title item.
using R = Menu::Row;
// Names for the two boolean columns, so that a row can be read: on and off stand in the
// auto-enable column, acc and no in the accessor column. The compiler would accept them swapped,
// as all four are plain bools.
constexpr bool on = true;
constexpr bool off = false;
constexpr bool acc = true;
constexpr bool no = false;

// The rows with the items of the editing commands put in from their table (PicEditCommands), each
// after the item it follows, in the table's order.
std::vector<R> WithEditCommands(std::vector<R> rows) {
    // The search runs over the growing list, so a command may follow one put in earlier by this
    // loop. When two commands name the same item X, the later one lands directly behind X and
    // pushes the earlier one down: A and then B after X give X, B, A.
    for (const PicEditCommand& command : PicEditCommands::Rows()) {
        const PicEditCommand::MenuPlace& place = command.menu;
        // A command without a caption has no place in the bar and gets no row.
        if (!place.caption) continue;
        // The first row with the name is taken. For an item array, whose rows share one name, that
        // is the member listed first: "FileExchangeTo" finds the row with index 0, so a command
        // placed after it would stand between indices 0 and 1.
        const auto after =
            std::find_if(rows.begin(), rows.end(), [&](const R& row) { return qstrcmp(row.name, place.after) == 0; });
        // A wrong name in the command table ends the program here, the first time the rows are
        // needed, before the insertion below could step past the end of the list.
        if (after == rows.end()) qFatal("Menu: the item %s follows %s, which the bar lacks", command.name, place.after);
        // The position decides which menu the row belongs to, since BuildMenu counts the title
        // rows above it, while place.under decides the parent inside that menu. The two must
        // agree: the parent has to be that title or one of its direct children. The row keeps
        // pointers, not copies, so the strings of the command table must live as long as the rows
        // do.
        rows.insert(after + 1, R{place.under, command.name, -1, place.caption, place.shortcut, place.autoEnable, "",
                                 place.accessor});
    }
    return rows;
}

// The order of the rows is the order on screen. A title row comes before the rows of its menu, and
// a submenu's own row before the rows that name it in the first column, because BuildMenu appends
// in one pass and looks parents up among the items already made. Submenus can hang only directly
// under a title; a third level would not be found. The index has no influence on the position: the
// label items are listed as 0, a separator, then 7 down to 1.
const std::vector<R>& MenuRowTable() {
    // Built once, on the first call, and shared by later calls, so the references handed out by
    // Rows() stay valid until the process ends.
    static const std::vector<R> rows = WithEditCommands({
        // Menu 1: File.
        {nullptr, "UntitledMenu23", -1, "ファイル", "", off, "", no},
        {"UntitledMenu23", "FileNew", -1, "新規一覧ウインドウ", "Cmd+N", off, "", acc},
        {"UntitledMenu23", "FileAddTab", -1, "新規タブ", "Cmd+T", on, "", acc},
        {"UntitledMenu23", "FileNewPick", -1, "新規ピックアップ", "Cmd+U", off, "", acc},
        {"UntitledMenu23", "UntitledMenu32", -1, "-", "", off, "", no},
        {"UntitledMenu23", "FileOpen", -1, "開く", "Cmd+O", off, "", acc},
        {"UntitledMenu23", "FileClose", -1, "閉じる", "Cmd+W", on, "", acc},
        {"UntitledMenu23", "FileCloseAll", -1, "全てを閉じる", "Cmd+Option+W", off, "MIAutoHidden", acc},
        {"UntitledMenu23", "FileNewFolder", -1, "新規フォルダ", "Cmd+Shift+N", off, "", acc},
        {"UntitledMenu23", "FileInfo", -1, "情報を表示", "Cmd+I", off, "", acc},
        {"UntitledMenu23", "UntitledMenu31", -1, "-", "", off, "", no},
        {"UntitledMenu23", "FileExport", -1, "保存/変換", "", off, "", acc},
        {"FileExport", "FileSaveSeve", -1, "画像を保存", "Cmd+S", off, "", acc},
        {"FileExport", "FileSaveSeveAs", -1, "別名で画像を保存...", "Cmd+Shift+S", off, "", acc},
        {"FileExport", "UntitledMenu29", -1, "-", "", off, "", no},
        {"FileExport", "FileExchangeTo", 0, "JPEGに変換...", "", off, "", acc},
        {"FileExport", "FileExchangeTo", 1, "TIFFに変換...", "", off, "", acc},
        {"FileExport", "FileExchangeTo", 2, "PNGに変換...", "", off, "", acc},
        {"FileExport", "UntitledMenu28", -1, "-", "", on, "", no},
        {"FileExport", "FileExportPic", -1, "画像の書き出し...", "", off, "", acc},
        {"FileExport", "FileExportHTML", -1, "webページを作成...", "", on, "", acc},
        {"UntitledMenu23", "UntitledMenu27", -1, "-", "", off, "", no},
        {"UntitledMenu23", "FileLabel", -1, "ラベル", "", off, "", acc},
        {"FileLabel", "FileLabelItem", 0, "なし", "", off, "", acc},
        {"FileLabel", "UntitledMenu26", -1, "-", "", off, "", no},
        {"FileLabel", "FileLabelItem", 7, "(Label 7)", "", off, "", acc},
        {"FileLabel", "FileLabelItem", 6, "(Label 6)", "", off, "", acc},
        {"FileLabel", "FileLabelItem", 5, "(Label 5)", "", off, "", acc},
        {"FileLabel", "FileLabelItem", 4, "(Label 4)", "", off, "", acc},
        {"FileLabel", "FileLabelItem", 3, "(Label 3)", "", off, "", acc},
        {"FileLabel", "FileLabelItem", 2, "(Label 2)", "", off, "", acc},
        {"FileLabel", "FileLabelItem", 1, "(Label 1)", "", off, "", acc},
        {"UntitledMenu23", "FileAddtoFavorite", -1, "お気に入りに追加", "Cmd+Option+F", on, "", acc},
        {"UntitledMenu23", "FileInFinder", -1, "ファイルマネージャで表示", "Cmd+E", off, "", acc},
        {"UntitledMenu23", "FileRoot", -1, "オリジナルを表示", "Cmd+R", off, "", acc},
        {"UntitledMenu23", "FileQuickLook", -1, "クイック表示", "Cmd+Y", off, "", acc},
        {"UntitledMenu23", "FileDelPick", -1, "ピックアップから取り除く", "", off, "", acc},
        {"UntitledMenu23", "FileTrash", -1, "ゴミ箱に入れる", "", off, "", acc},
        {"UntitledMenu23", "UntitledMenu25", -1, "-", "", off, "", no},
        {"UntitledMenu23", "FilePaper", -1, "用紙設定...", "", off, "", acc},
        {"UntitledMenu23", "FilePrintPic", -1, "画像をプリント...", "Cmd+P", off, "", acc},
        {"UntitledMenu23", "FilePrintWin", -1, "一覧をプリント...", "Cmd+Shift+P", off, "", acc},
        {"UntitledMenu23", "UntitledMenu24", -1, "-", "", off, "", no},
        {"UntitledMenu23", "FileQuit", -1, "タヴラを終了", "Cmd+Q", off, "QuitMenuItem", acc},
        // Menu 2: Edit.
        {nullptr, "UntitledMenu20", -1, "編集", "", off, "", no},
        {"UntitledMenu20", "EditUndo", -1, "取り消し", "Cmd+Z", off, "", acc},
        {"UntitledMenu20", "EditRedo", -1, "やり直し", "Cmd+Shift+Z", on, "", acc},
        {"UntitledMenu20", "UntitledMenu22", -1, "-", "", off, "", no},
        {"UntitledMenu20", "EditCut", -1, "カット", "Cmd+X", off, "", no},
        {"UntitledMenu20", "EditCopy", -1, "コピー", "Cmd+C", off, "", acc},
        {"UntitledMenu20", "EditPaste", -1, "ペースト", "Cmd+V", off, "", acc},
        {"UntitledMenu20", "EditClear", -1, "消去", "", off, "", no},
        {"UntitledMenu20", "UntitledSeparator0", -1, "-", "", on, "", no},
        {"UntitledMenu20", "EditSelectNone", -1, "選択解除", "Cmd+D", off, "", acc},
        {"UntitledMenu20", "EditSelectAll", -1, "すべてを選択", "Cmd+A", off, "", acc},
        {"UntitledMenu20", "UntitledMenu21", -1, "-", "", off, "", no},
        {"UntitledMenu20", "EditClipBoard", -1, "クリップボードエディタ", "Cmd+Option+C", off, "", acc},
        {"UntitledMenu20", "MAppPref", -1, "環境設定...", "Cmd+,", off, "PrefsMenuItem", acc},
        // Menu 3: View.
        {nullptr, "View", -1, "表示", "", off, "", no},
        {"View", "ViewSidebar", -1, "サイドバーを表示", "Cmd+Option+S", off, "", acc},
        {"View", "ViewToolbar", -1, "ツールバーを表示", "Cmd+Option+T", on, "", acc},
        {"View", "ViewGuide", -1, "ガイドを表示", "Cmd+Option+G", on, "", acc},
        {"View", "ViewCustomiseToolBar", -1, "ツールバーをカスタマイズ...", "", off, "", acc},
        {"View", "UntitledMenu19", -1, "-", "", off, "", no},
        {"View", "ViewSort", -1, "並べかえる", "", off, "", acc},
        {"ViewSort", "ViewSortName", -1, "名前", "", off, "", acc},
        {"ViewSort", "ViewSortDir", -1, "場所", "", off, "", acc},
        {"ViewSort", "ViewSortCDate", -1, "作成日", "", off, "", acc},
        {"ViewSort", "ViewSortModfDate", -1, "修正日", "", off, "", acc},
        {"ViewSort", "ViewSortLabel", -1, "ラベル", "", off, "", acc},
        {"ViewSort", "ViewSortExt", -1, "拡張子", "", off, "", acc},
        {"ViewSort", "ViewSortSize", -1, "ファイルサイズ", "", off, "", acc},
        {"ViewSort", "UntitledMenu18", -1, "-", "", off, "", no},
        {"ViewSort", "ViewSortSmall", -1, "昇順", "", on, "", acc},
        {"ViewSort", "ViewSortBig", -1, "降順", "", on, "", acc},
        {"ViewSort", "UntitledMenu17", -1, "-", "", off, "", no},
        {"ViewSort", "ViewSortRnd", -1, "シャッフル", "", off, "", acc},
        {"View", "ViewTheme", -1, "テーマ", "", off, "MITheme", acc},
        {"View", "UntitledMenu16", -1, "-", "", off, "", no},
        {"View", "ViewZoom", -1, "表示倍率", "", off, "", acc},
        {"ViewZoom", "ViewSmall", -1, "縮小", "Cmd+-", off, "", acc},
        {"ViewZoom", "ViewOrgsize", -1, "原寸", "Cmd+=", off, "", acc},
        {"ViewZoom", "ViewLarge", -1, "拡大", "Cmd++", off, "", acc},
        {"ViewZoom", "UntitledMenu15", -1, "-", "", off, "", no},
        {"ViewZoom", "ViewReSize", -1, "画面にあわせる", "Cmd+0", off, "", acc},
        {"ViewZoom", "ViewInputSize", -1, "その他...", "Cmd+*", off, "", acc},
        {"View", "UntitledMenu14", -1, "-", "", off, "", no},
        {"View", "WindowSetDef", -1, "現在の表示スタイルを標準に...", "", off, "", acc},
        // Menu 4: Move.
        {nullptr, "MMove", -1, "移動", "", off, "", no},
        {"MMove", "ViewBack", -1, "戻る", "Cmd+[", off, "", acc},
        {"MMove", "ViewPrev", -1, "進む", "Cmd+]", off, "", acc},
        {"MMove", "UntitledMenu13", -1, "-", "", off, "", no},
        {"MMove", "ViewComputer", -1, "コンピュータ", "Cmd+Shift+C", off, "", acc},
        {"MMove", "ViewDesktop", -1, "デスクトップ", "Cmd+Shift+D", off, "", acc},
        {"MMove", "ViewGoHome", -1, "ホーム", "Cmd+Shift+H", off, "", acc},
        {"MMove", "ViewGoTrash", -1, "ゴミ箱", "Cmd+Shift+T", off, "", acc},
        {"MMove", "ViewPickupFolder", -1, "作業中のピックアップ", "Cmd+Shift+U", off, "", acc},
        {"MMove", "UntitledMenu12", -1, "-", "", off, "", no},
        {"MMove", "ViewFavorite", -1, "お気に入り", "", off, "", acc},
        {"ViewFavorite", "UntitledMenu11", -1, "-", "", on, "", no},
        {"ViewFavorite", "ViewFavoriteFolder", -1, "お気に入りを開く", "Cmd+Shift+F", on, "", acc},
        {"MMove", "ViewPlace", -1, "場所", "", off, "", acc},
        {"ViewPlace", "MPlaceDir", 0, "(Place)", "", off, "FileMenuItem", no},
        {"MMove", "ViewRecentFolder", -1, "最近使ったフォルダ", "", on, "", acc},
        {"MMove", "UntitledMenu10", -1, "-", "", off, "", no},
        {"MMove", "ViewGoFolder", -1, "指定フォルダへ移動...", "Cmd+Shift+G", off, "", acc},
        // Menu 5: Picture.
        {nullptr, "PicMenu", -1, "画像", "", off, "", no},
        {"PicMenu", "MPicLastAction", -1, "直前の操作", "Cmd+/", off, "", acc},
        {"PicMenu", "UntitledMenu9", -1, "-", "", on, "", no},
        {"PicMenu", "UntitledMenu8", -1, "-", "", off, "", no},
        {"PicMenu", "UntitledMenu7", -1, "-", "", off, "", no},
        {"PicMenu", "MPicClop", -1, "選択範囲で切り抜き", "Cmd+Option+C", off, "", acc},
        {"PicMenu", "UntitledSeparator1", -1, "-", "", on, "", no},
        {"PicMenu", "UntitledSeparator3", -1, "-", "", on, "", no},
        {"PicMenu", "UntitledSeparator4", -1, "-", "", on, "", no},
        {"PicMenu", "UntitledMenu6", -1, "-", "", off, "", no},
        {"PicMenu", "MPicFilter", -1, "フィルタ", "", off, "", acc},
        {"MPicFilter", "MPicFilterItem", 0, "(Filter)", "", off, "PictureFilterMenu", acc},
        {"MPicFilter", "UntitledMenu5", -1, "-", "", on, "", no},
        {"PicMenu", "MPicPlugin", -1, "プラグイン", "", on, "", acc},
        {"MPicPlugin", "MPicPluginItem", 0, "(Plugin)", "", on, "PicturePluginMenu", acc},
        {"MPicPlugin", "UntitledMenu4", -1, "-", "", on, "", no},
        {"MPicPlugin", "MPicPluginFolder", -1, "プラグインフォルダを開く", "", on, "", no},
        {"MPicPlugin", "MPicPluginCreate", -1, "新しいプラグインを作成...", "", on, "", no},
        {"MPicPlugin", "MPicPluginEdit", -1, "プラグインを編集...", "", on, "", no},
        // Menu 6: Option.
        {nullptr, "Option", -1, "オプション", "", off, "", no},
        {"Option", "MOptionOpenWith", -1, "このアプリケーションで開く", "", on, "", acc},
        {"Option", "UntitledSeparator", -1, "-", "", on, "", no},
        {"Option", "OptionRenamer", -1, "ファイル名の一括編集...", "", on, "", acc},
        {"Option", "UntitledMenu3", -1, "-", "", off, "", no},
        {"Option", "SlidePrefe", -1, "スライドショーの設定...", "", off, "", acc},
        {"Option", "SlideStart", -1, "スライドショーを開始", "", off, "", acc},
        {"Option", "UntitledMenu2", -1, "-", "", on, "", no},
        {"Option", "OptionOpenTavraLib", -1, "タヴラライブラリフォルダを表示", "", on, "", acc},
        {"Option", "OptionDebugMenutitle", -1, "開発ツール", "", off, "", acc},
        {"Option", "OptionOpenSandbox", -1, "デバッグツールを開く", "", on, "", acc},
        {"Option", "ShowLog", -1, "作業の記録を取る", "Cmd+Shift+Option+L", off, "", acc},
        {"Option", "ShowMemWin", -1, "オブジェクト監視ウインドウを表示", "Cmd+Shift+Option+O", off, "", acc},
        {"Option", "ShowCashView", -1, "メモリとディスクの使用状況を表示", "Cmd+Shift+Option+M", on, "", acc},
        {"Option", "OptionTavraScript", -1, "タヴラスクリプト実行環境を開く", "Cmd+Shift+Option+R", on, "", acc},
        // Menu 7: Window.
        {nullptr, "WindowMenu", -1, "ウインドウ", "", off, "", acc},
        {"WindowMenu", "WindowShowAll", -1, "全てを前面に移動", "", off, "", acc},
        {"WindowMenu", "WindowFullScreen", -1, "全画面表示", "Cmd+Shift+M", on, "", acc},
        {"WindowMenu", "UntitledMenu0", -1, "-", "", off, "", no},
        // Menu 8: Help.
        {nullptr, "UntitledMenu1", -1, "Help", "", on, "", no},
        {"UntitledMenu1", "AppleAbout", -1, "タヴラについて...", "", on, "AppleMenuItem", no},
        {"UntitledMenu1", "AppleVerCheck", -1, "アップデートを確認...", "", on, "AppleMenuItem", no},
        {"UntitledMenu1", "HelpShowWeb", -1, "タヴラのホームページを開く", "", on, "", no},
        {"UntitledMenu1", "HelpSendComment", -1, "コメント・要望を送る...", "", on, "", no},
    });
    return rows;
}

// Never destroyed at exit: its menus are widgets, which must not outlive the application object;
// the instance stays reachable until the process ends.
Menu*& MenuInstanceStore() {
    // Handed out by reference so that Instance, MakeInstalled and ResetForTesting can set or clear
    // the pointer itself. It is null until the first instance has been constructed, and again
    // after a reset.
    static Menu* instance = nullptr;
    return instance;
}

// The captions hold Japanese text, so the table's strings must be read as UTF-8; a Latin-1
// conversion would garble them.
QString MenuText(const char* text) { return QString::fromUtf8(text); }

}  // namespace

// The stored pointer is set only after this constructor returns. Code reached from here must
// therefore not call Instance(), which would find the store empty and start a second bar.
Menu::Menu() : Menu(TitlesOnly{}) { Fill(); }

Menu::Menu(TitlesOnly) {
    setObjectName(QStringLiteral("Menu"));
    // Comes before BuildTitles because MakeRowItem asks MenuItemClasses for each item by its class
    // name.
    RegisterMenuItemClasses();
    BuildTitles();
}

void Menu::Fill() {
    // The flag is set before the building starts, so a nested call, for example from queued work
    // that uses TheMenu(), returns at once instead of appending the items a second time.
    if (std::exchange(m_filled, true)) return;
    Untitled1();
    Untitled2();
    Untitled3();
    Untitled4();
    Untitled5();
    Untitled6();
    Untitled7();
    Untitled9();
    // Submenus whose owners fill them at run time and that the definition leaves empty.
    for (const char* name : {"ViewRecentFolder", "MOptionOpenWith"}) Lookup(QString::fromLatin1(name))->EnsureSubMenu();
    // Work queued meanwhile may queue more (it finds the items made and runs at once).
    for (const std::function<void()>& work : std::exchange(m_whenFilled, {})) {
        // Each piece of work is guarded on its own: one that throws a std::exception is logged,
        // and those queued behind it still run.
        try {
            work();
        } catch (const std::exception& e) {
            ErrMng::LogError(QStringLiteral("Menu"), QStringLiteral("WhenFilled: ") + QString::fromUtf8(e.what()));
        }
    }
}

// Work run at once throws to the caller, whereas queued work has its standard exceptions logged by
// Fill.
void Menu::WhenFilled(std::function<void()> work) {
    // An empty function is dropped here, since calling it later would throw.
    if (!work) return;
    // Reads the store directly. Instance() would make and fill the bar, and the work would never
    // wait.
    Menu* instance = MenuInstanceStore();
    if (!instance || instance->m_filled) {
        work();
        return;
    }
    instance->m_whenFilled.push_back(std::move(work));
}

Menu::~Menu() = default;

// These builders append without checking what is already there, so a second call would double the
// menu's items. Fill, with its flag, is the way to run them.
void Menu::Untitled1() { BuildMenu(1); }
void Menu::Untitled2() { BuildMenu(2); }
void Menu::Untitled3() { BuildMenu(3); }
void Menu::Untitled4() { BuildMenu(4); }
void Menu::Untitled5() { BuildMenu(5); }
void Menu::Untitled6() { BuildMenu(6); }
void Menu::Untitled7() { BuildMenu(7); }
// The argument is the position of the title row in the table, not the number in the method's name:
// this one builds "Help", the eighth title.
void Menu::Untitled9() { BuildMenu(8); }

const std::vector<Menu::Row>& Menu::Rows() { return MenuRowTable(); }

namespace {

// An item of a row, made with its class's constructor before any property is set, then named,
// flagged, numbered, captioned and given its shortcut.
MenuItem* MakeRowItem(const Menu::Row& row) {
    MenuItem* item = MenuItemClasses::Make(MenuText(row.className));
    // A class name in the table that yields no item stops the build here, with the name in the
    // message, rather than failing on the null pointer below.
    if (!item) throw NilObjectException(QStringLiteral("Menu: unknown item class ") + MenuText(row.className));
    item->SetName(MenuText(row.name));
    item->SetAutoEnable(row.autoEnable);
    // Rows outside item arrays carry -1 and get no index set. Zero is a real index, used by the
    // templates such as "MPicPluginItem", so the test must let it through.
    if (row.index >= 0) item->SetIndex(row.index);
    item->SetText(MenuText(row.caption));
    item->SetKeyboardShortcut(MenuText(row.shortcut));
    return item;
}

}  // namespace

// The eight title items in bar order, each with its menu, empty until its rows are built.
void Menu::BuildTitles() {
    for (const Row& row : MenuRowTable()) {
        if (row.under) continue;
        MenuItem* title = MakeRowItem(row);
        Append(title);
        // The menu is made now although it is still empty, because the titles may go into window
        // bars, and the bar may be wired by MenuEnabling, before Fill has run.
        title->EnsureSubMenu();
    }
}

// The rows under the menu-th title (1 for the first), appended under their parents, found one
// level at a time from the bar.
void Menu::BuildMenu(int menuNumber) {
    // For menuNumber 2, "UntitledMenu23" raises seen to 1 and its rows are skipped;
    // "UntitledMenu20" raises it to 2 and becomes the title; the rows from "EditUndo" on are
    // appended; "View" raises it to 3, and the row after it ends the loop.
    const std::vector<Row>& rows = MenuRowTable();
    int seen = 0;
    MenuItem* title = nullptr;
    for (const Row& row : rows) {
        if (!row.under) {
            ++seen;
            // Looks up the title that BuildTitles appended, so the titles must exist before any
            // menu is built.
            if (seen == menuNumber) title = Child(MenuText(row.name));
            continue;
        }
        if (seen < menuNumber) continue;
        if (seen > menuNumber) break;
        MenuItem* item = MakeRowItem(row);
        const QString under = MenuText(row.under);
        MenuItem* parent = title;
        // A row names either the title itself or a submenu directly below it. "FileOpen" names
        // "UntitledMenu23" and goes straight into the title's menu; "FileSaveSeve" names
        // "FileExport", which was appended a few rows earlier and is found as a child of the
        // title.
        if (under.compare(title->Name(), Qt::CaseInsensitive) != 0) parent = parent->Child(under);
        parent->Append(item);
    }
}

Menu* Menu::Instance() {
    Menu*& instance = MenuInstanceStore();
    if (!instance) instance = new Menu();
    // Also needed for an instance that already exists, since InstallTitles may have left it with
    // titles only.
    instance->Fill();
    return instance;
}

// Each step checks its own state, so the call can be repeated in any mix of Install and
// InstallTitles. Asking for titles only never empties a bar that is already filled; it just does
// not fill one that is waiting.
Menu* Menu::MakeInstalled(bool filled) {
    Menu*& instance = MenuInstanceStore();
    if (!instance) instance = filled ? new Menu() : new Menu(TitlesOnly{});
    Menu* bar = instance;
    if (filled) bar->Fill();
    // Replaces whatever other bar is installed, and leaves the setting alone when this one is
    // already in force.
    if (ApplicationMenuBar() != bar) SetApplicationMenuBar(bar);
    if (!bar->m_wired) {
        // Marked before the call, so that an Install() reached from within Wire does not connect
        // everything twice. The flag belongs to the instance, so a bar built after ResetForTesting
        // is wired anew.
        bar->m_wired = true;
        MenuEnabling::Wire(*bar);
    }
    return bar;
}

Menu* Menu::Install() { return MakeInstalled(true); }

Menu* Menu::InstallTitles() { return MakeInstalled(false); }

void Menu::FillInstalled() {
    // Goes through the store and not Instance(), so that it never creates a bar.
    if (Menu* instance = MenuInstanceStore()) instance->Fill();
}

void Menu::ResetForTesting() {
    Menu*& instance = MenuInstanceStore();
    // Work still waiting in the instance's queue is dropped with it and never runs.
    delete instance;  // the bar uninstalls itself as it goes
    instance = nullptr;
}

Menu* TheMenu() { return Menu::Instance(); }

MenuBar* FilledApplicationMenuBar() {
    MenuBar* bar = ApplicationMenuBar();
    // The cast gives null both for no bar and for a bar that is not a Menu; either is then
    // returned as it is, without filling.
    if (auto* menu = qobject_cast<Menu*>(bar)) menu->Fill();
    return bar;
}

void FillMenuBar(QMenuBar* menuBar, MenuBar* bar) {
    if (!menuBar) return;
    // Only the titles are asked for, so that opening a window does not force the items of every
    // menu to be made. A bar passed by the caller is used as it stands and is neither installed
    // nor filled.
    if (!bar) bar = Menu::InstallTitles();
    // The window's bar does not take ownership of the titles. They stay with the shared bar and
    // can be in several windows at once.
    for (MenuItem* title : bar->Children()) menuBar->addAction(title);
}

QMenuBar* AttachMenuBar(QWidget* window) {
    if (!window) return nullptr;
    QMenuBar* menuBar = nullptr;
    if (auto* main = qobject_cast<QMainWindow*>(window)) {
        // QMainWindow makes its own bar on demand, so repeated calls reach the same one. For other
        // windows each call makes a new QMenuBar, so call this once per window.
        menuBar = main->menuBar();
    } else {
        menuBar = new QMenuBar(window);
        QLayout* layout = window->layout();
        // A layout constructed with the window as parent becomes that window's layout at once. It
        // is needed because the layout is what reserves the space for the menu bar above the
        // contents.
        if (!layout) layout = new QVBoxLayout(window);
        layout->setMenuBar(menuBar);
    }
    FillMenuBar(menuBar);
    return menuBar;
}
