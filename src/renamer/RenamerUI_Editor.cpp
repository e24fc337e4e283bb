/*
 * Builds the rule editor's window, checks the rule as it is typed and passes it to the batch.
 * OpenEditorWindow creates the window and InitWithRenamer keeps it in exec() until it closes, so
 * the button handlers run inside that call. Typing only parses the text; the batch sees it when
 * preview or OK calls SetScript. OK and cancel leave through the batch's CloseEditorWindow, which
 * forgets the window and closes it, and closeEvent then drops the window's hold on the batch.
 */
#include "renamer/RenamerUI_Editor.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

#include "renamer/RenamerStatement.h"
#include "renamer/RenamerUI_Pictures.h"

namespace {
struct Row {
    // Shown in the list and put into the rule exactly as written, brackets included. The part
    // before the colon has to be a word of RenamerStatement's table, or the rule it is inserted
    // into gets an unknown element error.
    const char* word;
    const char* description;  // null: the extension source's own description
};

const Row kSources[] = {
    {"[連番:001から]", "連番を返します。[連番:010から]のように開始番号と桁数を指定できます。"},
    {"[ファイル名]", "ファイル名を返します"},
    {"[表示ファイル名]", "ファイルの表示名を返します。'Library'や'Document'のように、標準の英語名を持っているフォルダの名前を言語設定で指定された言語で取得することが可能です。"},
    {"[拡張子]", nullptr},
    {"[ファイルサイズ:KB単位]", "ファイルのサイズを返します。\n[ファイルサイズ:KB単位]のように、:の後ろに単位をつけることができます。\n単位を省略するとファイルサイズから自動的に適切な単位を選択します。"},
    {"[クリエータ]", "ファイルのMacCreator（作成したアプリケーションを示す4文字のコード）を返します。MacCreatorが未設定の場合、何も返しません。"},
    {"[ファイルタイプ]", "ファイルのMacTypeを返します。MacTypeが未設定の場合、何も返しません。"},
    {"[作成日:yy年mm月dd日]", "ファイルの作成日の情報を返します。\n[作成日:yyyy年mm月]のように形式を指定することができます。\n何も指定しないと「yy年mm月dd日」を使用します。\n指定された形式の中のyyyy,yy,dd,d,mm,m以外の文字はそのまま出力されます。\nmmおよびddは月,日の数字が一桁の時に頭に0を補います。mおよびdはこの処理を行いません。"},
    {"[修正日:yy年mm月dd日]", "ファイルの修正日の情報を返します。\n[修正日:yyyy年mm月]のように形式を指定することができます。\n何も指定しないと「yy年mm月dd日」を使用します。\n指定された形式の中のyyyy,yy,dd,d,mm,m以外の文字はそのまま出力されます。\nmmおよびddは月,日の数字が一桁の時に頭に0を補います。mおよびdはこの処理を行いません。"},
    {"[文字列:ここに入力]", "任意の文字列を指定します。接頭辞等、すべてのファイル名に共通で与えたい文字列を:の後に指定してください。\n例えば、ファイル名の頭に「photo」を追加するには[文字列:photo][ファイル名]とします。"},
};

const Row kSelectors[] = {
    {"[の左:3文字]", "直前のソースまたは選択の中から、左の一部分だけを選択します。[の左:3文字]のように:の後ろに選択する文字数を設定します。\n例えば、「タヴラ」[の左:1文字]とすると「タ」が選択されます。\n\n選択範囲が複数ある場合、各々の選択範囲の中で左の一部分を再選択します。\n例えば、「1996年と2007年」[の数字部分][の左:2文字]とすると「19」と「20」が選択されます。"},
    {"[の右:3文字]", "直前のソースまたは選択の中から、右の一部分だけを選択します。[の右:3文字]のように:の後ろに選択する文字数を設定します。\n例えば、「タヴラ」[の右:1文字]とすると「ラ」が選択されます。\n\n選択範囲が複数ある場合、各々の選択範囲の中で右の一部分を再選択します。\n例えば、「1996年と2007年」[の数字部分][の右:2文字]とすると「96」と「07」が選択されます。"},
    {"[の数字部分]", "直前のソースまたは選択の中から、数字部分だけを選択します。\nピリオドやカンマ、マイナス等は数字の一部と見なされません>\n例えば、「MacOS10.4.8」[の数字部分]は「10」と「4」と「8」の三つと解釈されます"},
    {"[の最初の要素]", "複数の選択範囲の中から、最初の選択範囲だけを選択します。\n直前が選択範囲でなくソースである場合には実行してもなにも起こりません。\n「2007年01月」[の数字部分][の最初の要素]は「2007」だけを選択します。\n "},
    {"[の最後の要素]", "直前の選択の中から、最後の選択範囲だけを選択します。直前が選択範囲でなくソースである場合には実行してもなにも起こりません。\n例えば「2007年01月」[の数字部分][の最後の要素]は「01」だけを選択します。"},
    {"[の前]", "直前の要素の中で、頭から最初の選択範囲の直前までを選択します。\n一文字目が選択されている場合、すべての選択が解除されます。始めから何も選択されていない場合、変化はありません。\n例えば、「タヴラ3.2」[の数字部分][の前]は「タヴラ」を選択します。"},
    {"[の後]", "直前の要素の中で、最後の選択範囲の次の文字から末尾までを選択します。最\n後の文字が選択されている場合、すべての選択が解除されます。始めから何も選択されていない場合、変化はありません。\n例えば、[ファイル名][の左:3文字][の後]はファイル名の4文字目以降を選択します。"},
    {"[の指定文字列:ここに入力]", "直前のソースまたは選択の中から、特定の文字列だけを検索、選択します。\n検索文字列が連続する場合、連続部分は一つの選択範囲となります。\n例えば、「猫犬猫猫犬」[の指定文字列:猫]は「猫」と「猫猫」の2つと解釈されます。"},
    {"[の指定文字列以外:ここに入力]", "直前のソースまたは選択の中から、指定した文字列を検索し、それ以外の部分を選択します。\n例えば、「子豚狸狐猫」[の指定文字列以外:狐]は「子豚狸」と「猫」の2つと解釈されます。\n\n指定する文字列を半角スペースにすると、英語の名前を単語ごとに分けることができます。\n例えば、[ファイル名][の指定文字列以外: ][の最後の要素][を置換える:cat]は、スペースで区切られたファイル名の最後の単語をcatに置き換えます。"},
};

// The parser also knows を確定する and を半角にする, which are not offered here. That を取出す may be left out,
// as its description says, rests on RenamerStatement: Append puts a Get before a following source,
// and Execute adds one at the end of the chain.
const Row kActions[] = {
    {"[を取出す]", "現在の選択範囲だけを取り出し、それ以外を削除します。\n例えば、[ファイル名][の数字部分][を取出す]はファイル名の数字部分だけを残します。\n\n[を取出す]はデフォルトの操作です。操作を省略すると[を取出す]が適用されます。\n上の例は[ファイル名][の数字部分]とだけ書いても同じです。"},
    {"[を削除]", "選択範囲を削除します。\n例えば、[ファイル名][の数字部分][の前][を削除]は、ファイル名に数字か含まれる場合、数字よりも前の部分を削除します。"},
    {"[を置換える:ここに入力]", "選択範囲を:の後ろに指定した文字列に置き換えます。\n例えば、[ファイル名][の指定文字列:犬][を置換える:猫]は、ファイル名の中の「犬」をすべて「猫」に置き換えます。"},
    {"[を桁揃えする:3桁]", "選択範囲が数字の場合、:の後ろに指定した桁数になるよう頭に0を補います。桁数より長い数字は、頭の0だけを取り除いて短くします。\n例えば、「2000年12月1日0123」[の数字部分][を桁揃えする:3桁]は「2000年012月001日123」になります。「2000」は頭の2を取り除けないため4桁のままです。"},
    {"[を小文字にする]", "選択範囲のアルファベットを小文字にします。\n例えば、[ファイル名][の指定文字列以外:.][の最後の要素][を小文字にする]は、ピリオド区切りの最後の要素（=拡張子）を小文字に変換します。"},
    {"[を大文字にする]", "選択範囲のアルファベットを大文字にします。\n例えば、[ファイル名][の左:1文字][を大文字にする]は、ファイル名が小文字で始まる場合、大文字に直します。"},
};

// A word list whose rows drag out as their word, in plain text.
class WordList : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    // The list's standard drag data is in Qt's own item format, which a text field does not take
    // as text; plain text lets the word be dropped into the rule. One item is enough because the
    // lists allow a single selection. The drag takes over the returned object.
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override {
        auto* data = new QMimeData;
        if (!items.isEmpty()) data->setText(items.first()->text());
        return data;
    }
    QStringList mimeTypes() const override { return {QStringLiteral("text/plain")}; }
};
}  // namespace

RenamerUI_Editor::RenamerUI_Editor() {
    setWindowTitle(QStringLiteral("ファイル名を編集"));
    setModal(true);
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint);

    auto* label = new QLabel(QStringLiteral("ファイル名："), this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_script = new QPlainTextEdit(this);
    m_script->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_script->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_icon = new QLabel(this);
    m_icon->setFocusPolicy(Qt::NoFocus);
    m_message = new QLabel(this);
    m_message->setStyleSheet(QStringLiteral("font-size: 11px;"));
    auto* line1 = new QFrame(this);
    line1->setFrameShape(QFrame::HLine);
    line1->setFrameShadow(QFrame::Sunken);

    const char* headings[] = {"ソース", "選択", "処理"};
    QLabel* headingLabels[3];
    for (int i = 0; i < 3; ++i) {
        headingLabels[i] = new QLabel(QString::fromUtf8(headings[i]), this);
        auto* list = new WordList(this);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        list->setDragEnabled(true);
        list->setDragDropMode(QAbstractItemView::DragOnly);
        list->setStyleSheet(QStringLiteral("font-size: 12px;"));
        m_lists[i] = list;
    }
    // Creating an item with the list as its parent also appends and hands it over, so nothing here
    // is deleted by hand. The description travels in UserRole, where the selection handler below
    // reads it.
    auto fill = [](QListWidget* list, const Row* rows, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            auto* item = new QListWidgetItem(QString::fromUtf8(rows[i].word), list);
            item->setData(Qt::UserRole, rows[i].description ? QString::fromUtf8(rows[i].description)
                                                            : RenamerSource_Extension::Description());
            item->setToolTip(item->text());
        }
    };
    fill(m_lists[0], kSources, std::size(kSources));
    fill(m_lists[1], kSelectors, std::size(kSelectors));
    fill(m_lists[2], kActions, std::size(kActions));

    m_desc = new QPlainTextEdit(this);
    m_desc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_desc->setStyleSheet(QStringLiteral("font-size: 11px;"));
    auto* line2 = new QFrame(this);
    line2->setFrameShape(QFrame::HLine);
    line2->setFrameShadow(QFrame::Sunken);

    auto* preview = new QPushButton(QStringLiteral("プレビュー"), this);
    // Push buttons in a QDialog are auto-default unless told otherwise, and could then take over
    // the Enter key from OK when focused.
    preview->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel->setAutoDefault(false);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);

    // Each word list is as wide as its longest word in the font it is drawn with (at least 139),
    // beside room for its scroll bar; the window grows with them.
    int x = 12;
    for (int i = 0; i < 3; ++i) {
        QListWidget* list = m_lists[i];
        // Applies the style sheet's font first; without it the words would be measured in a font
        // other than the one they are drawn with.
        list->ensurePolished();
        int widest = 0;
        for (int row = 0; row < list->count(); ++row)
            widest = std::max(widest, list->fontMetrics().horizontalAdvance(list->item(row)->text()));
        const int scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
        const int width = std::max(139, widest + scrollBar + 2 * list->frameWidth() + 12);
        headingLabels[i]->setGeometry(x, 100, width, 18);
        list->setGeometry(x, 120, width, 178);
        x += width + 8;
    }
    m_desc->setGeometry(x, 120, 181, 178);
    // With all three lists at their minimum, x ends at 12 + 3 * (139 + 8) = 453 and the window is
    // 453 + 181 + 12 = 646 wide. The rule field and the right-hand buttons are placed from this
    // width, so it has to be known before them.
    const int width = x + 181 + 12;
    setFixedSize(width, 372);
    label->setGeometry(12, 14, 80, 20);
    m_script->setGeometry(98, 12, width - 98 - 16, 50);
    m_icon->setGeometry(98, 68, 16, 16);
    m_message->setGeometry(120, 66, width - 120 - 16, 20);
    line1->setGeometry(12, 92, width - 24, 4);
    line2->setGeometry(12, 308, width - 24, 4);
    preview->setGeometry(12, 326, 100, 30);
    cancel->setGeometry(width - 12 - 90 - 8 - 90, 326, 90, 30);
    ok->setGeometry(width - 12 - 90, 326, 90, 30);

    // Connected before InitWithRenamer fills the field, so the batch's existing rule is checked as
    // soon as it is loaded.
    connect(m_script, &QPlainTextEdit::textChanged, this, [this] { EFScript_TextChange(); });
    for (int i = 0; i < 3; ++i) {
        QListWidget* list = m_lists[i];
        connect(list, &QListWidget::itemSelectionChanged, this, [this, list] {
            const QList<QListWidgetItem*> selected = list->selectedItems();
            // The signal also comes when a selection is cleared; the last description then stays
            // on show.
            if (!selected.isEmpty()) SetDescription(selected.first()->data(Qt::UserRole).toString());
        });
        // ListBox_DoubleClick counts the lists from 1, as ListBox does, while m_lists counts from
        // 0.
        connect(list, &QListWidget::itemDoubleClicked, this, [this, i] { ListBox_DoubleClick(i + 1); });
    }
    connect(preview, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    connect(cancel, &QPushButton::clicked, this, [this] { PushButton3_Action(); });
    connect(ok, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
}

void RenamerUI_Editor::InitWithRenamer(const RenamerPtr& batch) {
    if (!batch) {
        close();
        return;
    }
    LinkedRenamer = batch;
    // Kept for cancel, which has to give this rule back even after several previews have replaced
    // it in the batch.
    OrgScript = batch->Script();
    m_script->setPlainText(OrgScript);
    // Returns only after the window has closed. As OpenEditorWindow sets WA_DeleteOnClose, exec()
    // deletes the dialog before it returns, so no member may be used after this line.
    exec();
}

void RenamerUI_Editor::SetDescription(const QString& text) { m_desc->setPlainText(text); }

void RenamerUI_Editor::EFScript_TextChange() {
    const QString text = m_script->toPlainText();
    if (text.isEmpty()) {
        m_icon->clear();
        m_iconType = -1;
        m_message->clear();
        return;
    }
    // A throwaway parse: the statement is never executed, so checking a rule needs no file and
    // leaves the batch as it is.
    const RenamerStatement statement(text);
    // 0 stands for a rule without errors and has an icon of its own. The parser's types seen here
    // are 2 for an unknown word and 3 for brackets: [foo] gives type 2 and a message ending in
    // "at: 0".
    int type = 0;
    QString message;
    if (!statement.CompileErr) {
        message = QStringLiteral("構文は適切です。「プレビュー」ボタンで適用結果をプレビューできます。");
    } else {
        type = statement.CompileErr->Type();
        message = statement.CompileErr->Msg() + QStringLiteral(" at: ") + QString::number(statement.CompileErr->Position());
        // A type outside 1 to 3 shows no icon, but its message still appears.
        if (type < 1 || type > 3) type = -1;
    }
    m_iconType = type;
    if (type < 0)
        m_icon->clear();
    else
        m_icon->setPixmap(RenamerUI_Pictures::Small(type));
    m_message->setText(message);
}

// The argument must be 1, 2 or 3, since it is used as an index unchecked. The word replaces any
// text selected in the rule, and the change sets off the check again.
void RenamerUI_Editor::ListBox_DoubleClick(int which) {
    const QList<QListWidgetItem*> selected = m_lists[which - 1]->selectedItems();
    if (selected.isEmpty()) return;
    QTextCursor cursor = m_script->textCursor();
    cursor.insertText(selected.first()->text());
    // textCursor() answers a copy; setting it back leaves the caret behind the inserted word, so
    // double clicks one after another build the rule from left to right.
    m_script->setTextCursor(cursor);
}

void RenamerUI_Editor::PushButton2_Action() {
    // The text is passed on whether or not it parses. OrgScript is left alone, so a preview can
    // still be taken back by cancel.
    if (LinkedRenamer) LinkedRenamer->SetScript(m_script->toPlainText());
}

void RenamerUI_Editor::PushButton1_Action() {
    if (!LinkedRenamer) return;
    // Closing the window resets LinkedRenamer, so this copy keeps the batch alive while its own
    // CloseEditorWindow is still running.
    const RenamerPtr batch = LinkedRenamer;
    batch->SetScript(m_script->toPlainText());
    batch->CloseEditorWindow();
}

void RenamerUI_Editor::PushButton3_Action() {
    if (!LinkedRenamer) {
        close();
        return;
    }
    const RenamerPtr batch = LinkedRenamer;
    // The two differ only if the batch was given another rule meanwhile, as by a preview. Text
    // that was merely typed never reached it and needs no undoing.
    if (batch->Script() != OrgScript) batch->SetScript(OrgScript);
    batch->CloseEditorWindow();
}

// QDialog calls this for the Escape key, which thus restores the rule just as the cancel button
// does. QDialog's own version is not called; the window goes away through close(), and hiding it
// ends exec().
void RenamerUI_Editor::reject() { PushButton3_Action(); }

void RenamerUI_Editor::closeEvent(QCloseEvent* event) {
    // After this the button handlers find no batch: preview and OK do nothing, and cancel merely
    // closes. A rule set by an earlier preview stays in the batch when the close box is used.
    LinkedRenamer.reset();
    // Not QDialog's own, which would cancel: a window closed by its close box only lets go.
    QWidget::closeEvent(event);
}

// ---- The batch's side ---------------------------------------------------------------------------

RenamerUI_Editor* Renamer::Editor() const { return EditorWindow; }

// The batch has to be owned by a shared pointer already, as shared_from_this() requires;
// RenamerServices creates it that way.
void Renamer::OpenEditorWindow() {
    if (EditorWindow && EditorWindow->isVisible()) {
        EditorWindow->raise();
        EditorWindow->activateWindow();
        return;
    }
    auto* window = new RenamerUI_Editor;
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Stored before InitWithRenamer, which does not return until the window has closed: Editor()
    // and CloseEditorWindow need the pointer while it is open.
    EditorWindow = window;
    window->InitWithRenamer(shared_from_this());
}

void Renamer::CloseEditorWindow() {
    QPointer<RenamerUI_Editor> window = EditorWindow;
    // Cleared before closing, so a call made during the close finds no editor and does nothing.
    // The window is often closing from its own button handler here; exec() deletes it later, once
    // that handler has returned.
    EditorWindow = nullptr;
    if (window) window->close();
}
