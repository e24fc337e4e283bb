/*
 * Checks a compiled template once, splits it into code and literals, and then runs the code for
 * each file given. Tokens are pushed unresolved; an operator pops its operands, resolves them
 * through ResolveItem and pushes a reference to its result. What remains on the stack at the end
 * is resolved and joined into the text. ArrStr holds the literals first and the results after
 * them, so one "@" numbering serves both. The stack and ArrStr start afresh with each run, while
 * the serial counter carries on.
 */
#include "fileinfo/TavraScriptFInfo.h"

#include <QLocale>
#include <exception>

#include "fileinfo/FileInfoValues.h"
#include "fileinfo/ShiftJis.h"
#include "foundation/LogMng.h"
#include "foundation/TypeExchanger.h"
#include "framework/Exceptions.h"
#include "framework/Format.h"

namespace {

const QString kInterpreterSender = QStringLiteral("TScrFInfo");
constexpr qsizetype kHeaderBytes = 24;

// A four-digit field of the form as a number; a field that is no number reads 0.
qsizetype fieldValue(const QByteArray& form, qsizetype at) {
    return qsizetype(SaturatedInt32(Val(QString::fromLatin1(form.mid(at, 4)))));
}

// Padded to three digits, so that index 7 reads "@007", the same form the compiled code uses for
// its literals.
QString reference(size_t index) { return QLatin1Char('@') + QString::number(index).rightJustified(3, QLatin1Char('0')); }

}  // namespace

TavraScriptFInfo::TavraScriptFInfo(const QByteArray& compiled) {
    LogMng::AddToLog(kInterpreterSender, QStringLiteral("初期化を開始します：ソースの有効性を検証"));
    try {
        // Both header checks only set HasError, so a form that fails both logs both reasons before
        // the constructor leaves.
        if (compiled.size() < kHeaderBytes) {
            LogMng::AddToLog(kInterpreterSender, QStringLiteral("エラー：ソースが短すぎます"));
            HasError = true;
        }
        if (!compiled.startsWith("TSCR0100TEXTFINF")) {
            LogMng::AddToLog(kInterpreterSender, QStringLiteral("エラー：ヘッダ不一致"));
            HasError = true;
        }
        if (HasError) return;
        // The lengths come from outside (a stored preference): each is held inside the form.
        const qsizetype room = compiled.size() - kHeaderBytes;
        // The field at 16 counts the code, the table and 8 bytes for the two length fields; the
        // field at 20 counts the code alone. With code "@000" and table "0005a" they read 0017 and
        // 0004, and 17 - 4 - 8 gives the table's 5 bytes.
        const qsizetype codeLength = qBound<qsizetype>(0, fieldValue(compiled, 20), room);
        const qsizetype tableLength = qBound<qsizetype>(0, fieldValue(compiled, 16) - codeLength - 8, room - codeLength);
        MBCode = compiled.mid(kHeaderBytes, codeLength);
        const QByteArray table = compiled.mid(kHeaderBytes + codeLength, tableLength);
        // An entry of "0004" is an empty literal; the table ends at a length below 4 or its end.
        for (qsizetype p = 0; p + 4 <= table.size();) {
            // The stored length includes its own four digits: "0005a" gives n = 1, the text "a",
            // and a step of 5 bytes.
            const qsizetype n = fieldValue(table, p) - 4;
            if (n < 0 || n > table.size() - p - 4) break;
            Literals.push_back(ShiftJis::ToUnicode(table.mid(p + 4, n)));
            p += 4 + n;
        }
        LogMng::AddToLog(kInterpreterSender, QStringLiteral("初期化完了"));
    } catch (const std::exception&) {
        HasError = true;
    }
}

// Only the index goes back; old strings stay in Stack until overwritten. EOS is true exactly when
// StackIndex is -1, and Push and Pop keep it so.
void TavraScriptFInfo::RefleshStack() {
    ArrStr.clear();
    StackIndex = -1;
    EOS = true;
}

void TavraScriptFInfo::Push(const QString& value) {
    // The value is dropped and the flag raised; the run's loop sees the flag before its next token
    // and stops.
    if (StackIndex >= kStackSize - 1) {
        m_overflow = true;
        LogMng::AddToLog(kInterpreterSender, QStringLiteral("StackOverFlow"));
        return;
    }
    Stack[size_t(++StackIndex)] = value;
    EOS = false;
}

// An empty stack gives an empty string instead of failing, and ResolveItem turns that into empty
// text. An operator without an operand therefore works on nothing.
QString TavraScriptFInfo::Pop() {
    if (StackIndex < 0) {
        LogMng::AddToLog(kInterpreterSender, QStringLiteral("StackError"));
        return QString();
    }
    QString value = Stack[size_t(StackIndex--)];
    if (StackIndex == -1) EOS = true;
    return value;
}

// Pushes a reference, not the value: a file comment that happens to read "NAME" would otherwise be
// resolved again as a keyword.
QString TavraScriptFInfo::pushResult(const QString& value) {
    ArrStr.push_back(value);
    const QString ref = reference(ArrStr.size() - 1);
    Push(ref);
    return ref;
}

// With code "NAME@000LEFT", literal 0 "3" and a file "report.txt", the loop pushes NAME and @000;
// LEFT pops "3", then NAME, stores "rep" as @001 and pushes that reference. The closing loop takes
// the last item first, so it prepends each piece to restore the written order.
QString TavraScriptFInfo::GetFInfoOf(const FolderItem& file) {
    LogMng::AddToLog(kInterpreterSender, QStringLiteral("ファイル情報を作成します"));
    RefleshStack();
    m_overflow = false;
    if (HasError || file.IsNull()) return QString();
    TargetFile = file;
    m_info = file.Info();
    LogMng::AddToLog(kInterpreterSender, QStringLiteral("ファイルの有効性を確認しました"));

    QString text;
    try {
        const bool logging = LogMng::LogMng_ShouldShowLog();
        // The literals must enter ArrStr before the first token runs, because the compiled
        // references count from 0 in table order.
        for (const QString& literal : Literals) {
            if (logging) LogMng::AddToLog(kInterpreterSender, QStringLiteral("Item:") + literal);
            ArrStr.push_back(literal);
        }
        for (qsizetype at = 0; at < MBCode.size() && !m_overflow; at += 4) {
            // The last token may be shorter than four bytes when a length was cut to fit; qMin
            // keeps the slice inside the code.
            const QByteArrayView token = QByteArrayView(MBCode).sliced(at, qMin<qsizetype>(4, MBCode.size() - at));
            if (token == "LEFT" || token == "RIGH") {
                // The count was pushed after the text, so it comes off first.
                const int n = SaturatedInt32(Val(ResolveItem(Pop())));
                const QString value = ResolveItem(Pop());
                // The test for n <= 0 is needed because QString::left and right return the whole
                // string for a negative length.
                pushResult(n <= 0 ? QString() : token == "LEFT" ? value.left(n) : value.right(n));
            } else if (token == "COMP" || token == "SIMP") {
                // The token itself is the mode. It affects keywords only; an operand that is
                // already a reference comes back unchanged.
                pushResult(ResolveItem(Pop(), QString::fromLatin1(token)));
            } else if (token == "INDX") {
                const QString parameter = ResolveItem(Pop());
                // Only the first serial number sets width and start: "007" gives the format "000"
                // and the counter 7, and the next one uses 8 whatever its own parameter says.
                if (IndexFormat.isEmpty()) {
                    IndexFormat = QString(ShiftJis::FromUnicode(parameter).size(), QLatin1Char('0'));
                    IndexCounter = SaturatedInt32(Val(parameter));
                }
                pushResult(IndexFormat.isEmpty() ? Str(IndexCounter) : Format(IndexCounter, IndexFormat));
                ++IndexCounter;
            } else {
                Push(QString::fromLatin1(token));
            }
        }
        if (m_overflow) return QString();
        while (!EOS) text.prepend(ResolveItem(Pop()));
    } catch (const std::exception&) {
        return text;
    }
    LogMng::AddToLog(kInterpreterSender, QStringLiteral("ファイル情報作成を完了しました"));
    return text;
}

// Turns a stack item into text: "@" and a number is looked up in ArrStr, a four-letter keyword
// asks the file. Unknown words and the empty string give empty text; a bad reference throws, which
// GetFInfoOf catches.
QString TavraScriptFInfo::ResolveItem(const QString& item, const QString& mode) {
    if (TargetFile.IsNull()) return QString();
    if (item.startsWith(QLatin1Char('@'))) {
        bool ok = false;
        const qulonglong index = item.mid(1).toULongLong(&ok);
        if (!ok || index >= ArrStr.size()) throw OutOfBoundsException(QStringLiteral("literal ") + item);
        return ArrStr[size_t(index)];
    }
    const bool comp = mode == QLatin1String("COMP");
    const bool simp = mode == QLatin1String("SIMP");
    if (item == QLatin1String("NAME")) return TargetFile.Name();
    if (item == QLatin1String("CRDA") || item == QLatin1String("MDDA")) {
        // The file could not be examined, so there is no date to show.
        if (!m_info) return QString();
        return FileInfoValues::DateTextOfNs(item == QLatin1String("CRDA") ? m_info->createdNs : m_info->modifiedNs,
                                            comp   ? FileInfoValues::DateForm::Long
                                            : simp ? FileInfoValues::DateForm::Digits
                                                   : FileInfoValues::DateForm::Short);
    }
    if (item == QLatin1String("KIND")) return FileInfoValues::KindText(TargetFile, m_info);
    if (item == QLatin1String("TYPE") || item == QLatin1String("CRAT")) {
        const QString value = item == QLatin1String("TYPE") ? FileInfoValues::FileType(TargetFile)
                                                            : FileInfoValues::Extension(TargetFile);
        return (value.isEmpty() || value.front() == QChar(0)) ? QStringLiteral("未設定") : value;
    }
    if (item == QLatin1String("LABE")) return FileInfoValues::LabelName(TargetFile);
    if (item == QLatin1String("SIZE")) {
        // Without file data the size counts as 0, which shows as "0Byte" in the long form and as
        // "-" in the others.
        const int64_t length = m_info ? m_info->length : 0;
        if (comp) return Str(length) + QStringLiteral("Byte");
        // A size of a kilobyte or less reads "-" here; the exact count is を詳しく's.
        if (length <= 1024) return QStringLiteral("-");
        // Reached from 1025 bytes up; the simple form asks for no decimals, the plain one for up
        // to two.
        return TypeExchanger::TCast_MakeSizeStr(length, simp ? QStringLiteral("####") : QStringLiteral("####.##"));
    }
    if (item == QLatin1String("PSIZ")) return FileInfoValues::PictureSizeText(TargetFile, m_info, mode);
    if (item == QLatin1String("EXTE")) return FileInfoValues::Extension(TargetFile);
    if (item == QLatin1String("COMM")) return FileInfoValues::Comment(TargetFile);
    if (item == QLatin1String("C013")) return QStringLiteral("\r");
    return QString();
}
