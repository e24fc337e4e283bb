/*
 * Cuts a rule text into bracketed strings, makes an element for each from a table of words, and
 * links the elements into a chain that is then run once per file. Append adds the steps a rule
 * leaves out, so the chain starts with a source however the text begins. Execute walks the chain
 * with a single operand: a source replaces it, selectors and actions work on it, and its text
 * joins the name when the next source arrives or the chain ends. Broken brackets leave the chain
 * empty, and Execute then answers an empty name.
 */
#include "renamer/RenamerStatement.h"

#include <functional>
#include <utility>

using namespace RenamerChars;

namespace {

template <class T>
std::unique_ptr<RenamerElement> make() {
    return std::make_unique<T>();
}

// Built on the first call and then kept, so the UTF-8 words are converted once. The rows hold
// functions, not elements, because a word used twice in a rule needs two elements, each with its
// own option and state.
const std::vector<std::pair<RenamerText, std::unique_ptr<RenamerElement> (*)()>>& wordTable() {
    static const std::vector<std::pair<RenamerText, std::unique_ptr<RenamerElement> (*)()>> table = [] {
        const std::pair<const char*, std::unique_ptr<RenamerElement> (*)()> rows[] = {
            {"作成日", make<RenamerSource_CrDate>},
            {"表示ファイル名", make<RenamerSource_DispName>},
            {"拡張子", make<RenamerSource_Extension>},
            {"ファイルサイズ", make<RenamerSource_FileSize>},
            {"クリエータ", make<RenamerSource_MacCreator>},
            {"ファイルタイプ", make<RenamerSource_MacType>},
            {"修正日", make<RenamerSource_ModDate>},
            {"ファイル名", make<RenamerSource_Name>},
            {"文字列", make<RenamerSource_Text>},
            {"連番", make<RenamerSource_Number>},
            {"の後", make<RenamerSelector_After>},
            {"の前", make<RenamerSelector_Brfore>},
            {"の最初の要素", make<RenamerSelector_First>},
            {"の最後の要素", make<RenamerSelector_Last>},
            {"の左", make<RenamerSelector_Left>},
            {"の指定文字列", make<RenamerSelector_Match>},
            {"の数字部分", make<RenamerSelector_Number>},
            {"の右", make<RenamerSelector_Right>},
            {"の指定文字列以外", make<RenamerSelector_UnMatch>},
            {"を削除", make<RenamerAction_Delete>},
            {"を確定する", make<RenamerAction_Fix>},
            {"を桁揃えする", make<RenamerAction_Format>},
            {"を取出す", make<RenamerAction_Get>},
            {"を小文字にする", make<RenamerAction_Lowercase>},
            {"を置換える", make<RenamerAction_Replace>},
            {"を半角にする", make<RenamerAction_ToSingleByte>},
            {"を大文字にする", make<RenamerAction_Uppercae>},
        };
        std::vector<std::pair<RenamerText, std::unique_ptr<RenamerElement> (*)()>> out;
        for (const auto& row : rows) out.emplace_back(FromQString(QString::fromUtf8(row.first)), row.second);
        return out;
    }();
    return table;
}
}  // namespace

std::unique_ptr<RenamerElement> RenamerStatement::ElementForWord(const RenamerText& word) {
    for (const auto& row : wordTable())
        if (EqualIgnoringCase(row.first, word)) return row.second();
    return nullptr;
}

// An empty text is no error: the chain and CompileErr both stay empty, and Execute answers an
// empty name.
RenamerStatement::RenamerStatement(const QString& text) {
    if (!text.isEmpty()) InitWithString(text);
}

void RenamerStatement::InitWithString(const QString& text) {
    const RenamerText chars = FromQString(text);
    // The bracket that ends the string being read, or 0 outside brackets. While it is set, every
    // other character is plain content: [文字列:「a] gives the string 文字列:「a and asks for no 」.
    char32_t closing = 0;
    RenamerText buffer;
    std::vector<RenamerText> strings;
    const RenamerText textPrefix = FromQString(QStringLiteral("文字列:"));
    for (size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        if (c == U']' && closing == U']') {
            closing = 0;
            strings.push_back(std::move(buffer));
            buffer.clear();
        } else if (c == U'」' && closing == U'」') {
            closing = 0;
            // Quoted text is a short form of the text source: 「photo」 becomes 文字列:photo and takes
            // the same path as [文字列:photo].
            strings.push_back(textPrefix + buffer);
            buffer.clear();
        } else if (closing != 0) {
            buffer += c;
        } else if (c == U'[') {
            closing = U']';
        } else if (c == U'「') {
            closing = U'」';
        } else {
            // The position counts characters from 0, so [ファイル名]x fails at 7. Returning here drops
            // the strings already cut, since elements are made only after the whole text has
            // passed.
            CompileErr = std::make_shared<RenamerError>(
                3, int32_t(i), QStringLiteral("コンテキストがありません：「 」または [ ]で囲われていない文字列があります。"));
            return;
        }
    }
    if (closing != 0) {
        CompileErr = std::make_shared<RenamerError>(3, int32_t(chars.size()),
                                                    ToQString(RenamerText(1, closing)) + QStringLiteral("がありません"));
        return;
    }
    // An unknown word adds nothing but does not stop the loop: later words are still appended, and
    // a second unknown word replaces the first one's error. A chain with elements in it can
    // therefore belong to a text with CompileErr set.
    for (const RenamerText& s : strings)
        if (std::unique_ptr<RenamerElement> element = PrGetElementByElemString(s)) Append(std::move(element));
}

std::unique_ptr<RenamerElement> RenamerStatement::PrGetElementByElemString(const RenamerText& elementString) {
    // The first colon alone divides word from option, so 文字列:a:b has the option a:b. Without a
    // colon, Options stays as the element was built.
    const size_t colon = elementString.find(U':');
    const RenamerText word = colon == RenamerText::npos ? elementString : elementString.substr(0, colon);
    std::unique_ptr<RenamerElement> element = ElementForWord(word);
    if (!element) {
        CompileErr = std::make_shared<RenamerError>(2, 0, QStringLiteral("不明な要素です : ") + ToQString(elementString));
        return nullptr;
    }
    if (colon != RenamerText::npos) element->Options = elementString.substr(colon + 1);
    return element;
}

void RenamerStatement::Append(std::unique_ptr<RenamerElement> element) {
    if (!element) return;
    using Kind = RenamerElement::Kind;
    const Kind kind = element->ElementKind();
    // Execute needs an operand before a selector or action can work, so [を削除] at the start is
    // given an empty text to act on.
    if (!LastElem) {
        if (kind != Kind::Source) Elems.push_back(std::make_unique<RenamerSource_Text>());
    } else {
        // [ファイル名][の左:3文字][拡張子] gets a Get before 拡張子, which ends the first part; an action
        // followed by a source or selector gets a Fix. Selectors in a row, and actions in a row,
        // stay adjacent.
        switch (LastElem->ElementKind()) {
        case Kind::Source:
            if (kind != Kind::Selector) Elems.push_back(std::make_unique<RenamerAction_Get>());
            break;
        case Kind::Selector:
            if (kind == Kind::Source) Elems.push_back(std::make_unique<RenamerAction_Get>());
            break;
        case Kind::Action:
            if (kind != Kind::Action) Elems.push_back(std::make_unique<RenamerAction_Fix>());
            break;
        }
    }
    // Taken before the move empties the pointer. The element itself does not move when the vector
    // grows, so LastElem stays valid.
    LastElem = element.get();
    Elems.push_back(std::move(element));
}

QString RenamerStatement::Execute(const RenamerFile& file, RenamerErrorReportable* receiver) {
    if (Elems.empty()) return QString();
    // This lengthens the chain on the first run only; from then on it ends with an action, and
    // later files use it unchanged.
    if (Elems.back()->ElementKind() != RenamerElement::Kind::Action) Append(std::make_unique<RenamerAction_Get>());
    RenamerText result;
    std::unique_ptr<RenamerOperand> operand;
    for (const std::unique_ptr<RenamerElement>& element : Elems) {
        switch (element->ElementKind()) {
        case RenamerElement::Kind::Source:
            // The length is tested before adding, so one operand may carry the result past the
            // limit; the cut after the loop brings it back. Once the limit is reached texts are
            // skipped, but the elements still run.
            if (operand && result.size() < RenamerOperand::kMaxLength) result += operand->Source();
            operand = static_cast<RenamerSource&>(*element).GetSourceOf(file);
            break;
        case RenamerElement::Kind::Selector:
            static_cast<RenamerSelector&>(*element).MakeSelectionOf(operand.get());
            break;
        case RenamerElement::Kind::Action:
            static_cast<RenamerAction&>(*element).RunActionFor(operand.get());
            break;
        }
    }
    if (operand) result += operand->Source();
    if (result.size() > RenamerOperand::kMaxLength) result.resize(RenamerOperand::kMaxLength);
    if (receiver)
        for (const std::unique_ptr<RenamerElement>& element : Elems)
            if (RenamerErrorPtr error = element->GetLastError()) receiver->ReportError(error);
    return ToQString(result);
}
