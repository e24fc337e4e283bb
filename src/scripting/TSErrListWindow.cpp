/*
 * Shows the compile errors of one script in a three-column list. InitWithScript comes first, since
 * it clears the old rows and stores the lines that AddErr later quotes by index; each AddErr then
 * joins a line's text with the message looked up for the error number. A single guarded pointer
 * tracks the open window, so Instance can tell whether to reuse it or make a new one.
 */
#include "scripting/TSErrListWindow.h"

#include "framework/Fonts.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The QPointer turns null by itself when the window is destroyed, so a closed window is never
// handed out again.
QPointer<TSErrListWindow>& ErrListOpen() {
    static QPointer<TSErrListWindow> window;
    return window;
}

// Built at the first lookup and kept. Each text carries its own number, since the list has no
// column for it. The numbers 36 to 39 have no entry.
const QHash<int32_t, QString>& DicMsg() {
    static const QHash<int32_t, QString> table = {
        {1, QStringLiteral("1 : 不明な構文です")},
        {2, QStringLiteral("2 : タイプが一致しません")},
        {3, QStringLiteral("3 : Case構文はこの式をサポートしません")},
        {4, QStringLiteral("4 : コンパイラが実装されていません")},
        {5, QStringLiteral("5 : パーサスタックオーバフロー（式が長過ぎます）")},
        {6, QStringLiteral("6 : 引数が多すぎます")},
        {7, QStringLiteral("7 : 引数が少なすぎます")},
        {8, QStringLiteral("8 : 引数の数が不適切です")},
        {9, QStringLiteral("9 : 引数の型が不適切です")},
        {10, QStringLiteral("10 : 互換性のないデータの代入です")},
        {11, QStringLiteral("11 : 定義（宣言）されていない識別子が使用されています")},
        {12, QStringLiteral("12 : 不明な演算子です")},
        {13, QStringLiteral("13 : 論理演算対象をBooleanとして評価できません")},
        {14, QStringLiteral("14 : 配列の境界値が整数ではありません")},
        {15, QStringLiteral("15 : 関数のように呼び出されていますがこれは関数ではありません")},
        {16, QStringLiteral("16 : 配列ではないものに配列としてアクセスしています")},
        {17, QStringLiteral("17 : 配列の次元数指定に誤りがあります")},
        {18, QStringLiteral("18 : 配列の次元数が多すぎます")},
        {19, QStringLiteral("19 : 配列全体に値を代入する事はできません")},
        {20, QStringLiteral("20 : 式の中で配列全体を指定する事はできません")},
        {21, QStringLiteral("21 : ByRefキーワードで宣言された引数に式を渡す事はできません")},
        {22, QStringLiteral("22 : 識別子が重複しています")},
        {23, QStringLiteral("23 : コード生成においてエラーが発生しました")},
        {24, QStringLiteral("24 : オーバーロードされたメソッドの指定が曖昧です")},
        {25, QStringLiteral("25 : ZuScriptでは多重継承の利用はできません")},
        {26, QStringLiteral("26 : インターフェイスのインスタンスを作成する事はできません")},
        {27, QStringLiteral("27 : クラスをインターフェイスとして実装する事はできません")},
        {28, QStringLiteral("28 :  クラスでないものから継承する事はできません")},
        {29, QStringLiteral("29 : Imprementされたインターフェイスが全て実装されていません")},
        {30, QStringLiteral("30 : イベントハンドラをクラスの外で使用する事はできません")},
        {31, QStringLiteral("31 : 関数の戻り値を無視する事はできません")},
        {32, QStringLiteral("32 : Selfキーワードをクラスの外で使用する事はできません")},
        {33, QStringLiteral("33 : Meキーワードをクラスの外で使用する事はできません")},
        {34, QStringLiteral("34 : Sub内部のReturnに戻り値を指定する事はできません")},
        {35, QStringLiteral("35 : 例外オブジェクトが必要です")},
        {40, QStringLiteral("40 : デストラクタは引数を持ちません")},
        {41, QStringLiteral("41 : Superキーワードをクラスの外で使用する事はできません")},
        {42, QStringLiteral("42 : 他のクラスを継承していないクラス内でSuperキーワードを使用する事はできません")},
    };
    return table;
}
}  // namespace

TSErrListWindow* TSErrListWindow::Instance() {
    if (!ErrListOpen()) ErrListOpen() = new TSErrListWindow();
    return ErrListOpen();
}

// Unlike Instance, this never creates the window.
TSErrListWindow* TSErrListWindow::Current() { return ErrListOpen(); }

// QHash::value answers an empty string for an unknown number and, unlike operator[] on a mutable
// table, adds nothing.
QString TSErrListWindow::MessageOf(int32_t number) { return DicMsg().value(number); }

TSErrListWindow::TSErrListWindow() : QWidget(nullptr, Qt::Window) {
    // Closing deletes the window, which is what clears the pointer behind Instance and Current.
    // Callers must not keep the raw pointer past a close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("コンパイルエラー"));
    resize(400, 300);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A child of the window, so it is destroyed with it and needs no delete.
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("ListBox1"));
    // The rows have no children, so the space for expanders is dropped.
    m_list->setRootIsDecorated(false);
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({QStringLiteral("行番号"), QStringLiteral("行"), QStringLiteral("エラー")});
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setFont(FrameworkFont(QStringLiteral("Osaka"), 12));
    // The user cannot drag the columns. The first two keep 60 and 140 pixels and the last takes
    // what remains, about 200 at the initial width of 400.
    m_list->header()->setSectionResizeMode(QHeaderView::Fixed);
    m_list->header()->setStretchLastSection(true);
    m_list->setColumnWidth(0, 60);
    m_list->setColumnWidth(1, 140);
    layout->addWidget(m_list);
}

void TSErrListWindow::InitWithScript(const QString& source) {
    m_list->clear();
    // The position in this list is the line number AddErr expects, counted from 0. An empty source
    // still gives one empty line.
    m_scr = source.split(QChar(13));
}

void TSErrListWindow::AddErr(int32_t line, int32_t number) {
    const QString text = line >= 0 && line < m_scr.size() ? m_scr.at(line) : QString();
    // Constructing the item with the list as parent appends it and gives the list ownership, so
    // clear() in InitWithScript frees it.
    auto* row = new QTreeWidgetItem(m_list);
    row->setText(0, QString::number(line));
    row->setText(1, text);
    row->setText(2, MessageOf(number));
}

int TSErrListWindow::RowCount() const { return m_list->topLevelItemCount(); }

// topLevelItem answers null for a row outside the list, which becomes an empty string here.
QString TSErrListWindow::Cell(int row, int column) const {
    const QTreeWidgetItem* item = m_list->topLevelItem(row);
    return item ? item->text(column) : QString();
}
