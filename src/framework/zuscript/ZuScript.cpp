/*
 * Compiles a script's text and runs it under a run chain, turning the way it ends into an outcome,
 * an error line and code, and events. Run clears the last error, compiles unless the kept program
 * still fits, then hands the program to a ZuMachine; Precompile stops short of that last step.
 * Steps, memory, cancelling and nesting depth are tracked in the chain, which a top-level run
 * makes afresh and a nested run is given beforehand.
 */
#include "framework/zuscript/ZuScript.h"

#include "framework/zuscript/ZuCompiler.h"
#include "framework/zuscript/ZuMachine.h"

// Defined here because destroying the unique_ptr needs the complete ZuProgram, which the header
// only declares.
ZuScript::ZuScript() = default;
ZuScript::~ZuScript() = default;

Hook<ZuScript::MainThreadCall>& ZuScript::MainThreadHook() {
    static Hook<MainThreadCall> hook;
    return hook;
}

QString ZuScript::RuntimeMessage(int code) {
    switch (code) {
    case ZuR_Index: return QStringLiteral("配列の添字が範囲外です");
    case ZuR_DivideByZero: return QStringLiteral("0で除算しました");
    case ZuR_StepZero: return QStringLiteral("ForのStepが0です");
    case ZuR_Depth: return QStringLiteral("呼び出しが深すぎます");
    case ZuR_StringLength: return QStringLiteral("文字列が長すぎます");
    case ZuR_ArraySize: return QStringLiteral("配列の大きさが不正です");
    case ZuR_Memory: return QStringLiteral("メモリの上限を超えました");
    case ZuR_Steps: return QStringLiteral("実行ステップ数の上限を超えました");
    case ZuR_Host: return QStringLiteral("ホスト関数でエラーが発生しました");
    case ZuR_Pattern: return QStringLiteral("正規表現が不正です：");
    case ZuR_MatchLimit: return QStringLiteral("正規表現の照合が上限を超えました");
    case ZuR_NotRegEx: return QStringLiteral("RegExではないオブジェクトです");
    default: return QString();
    }
}

void ZuScript::Event_Print(const QString&) {}
void ZuScript::Event_CompilerError(int, int, const QString&) {}
void ZuScript::Event_RuntimeError(int, const QString&) {}

void ZuScript::PrintText(const QString& text) {
    m_lastPrinted = text;
    Event_Print(text);
}

void ZuScript::Reset() {
    m_program.reset();
    m_compiledSource.clear();
    m_compiledTable = nullptr;
    m_outcome = Outcome::NotRun;
    m_errorLine = -1;
    m_errorCode = 0;
    m_lastPrinted.clear();
    m_chain.reset();
    m_chainGiven = false;
}

bool ZuScript::Compile() {
    const ZuHostClass& table = ZuHostClassOf(Context.get());
    // The program depends on both the text and the host table: another Context with the same table
    // reuses it, one with a different table compiles again.
    if (m_program && m_compiledSource == Source && m_compiledTable == &table)
        return true;
    auto program = std::make_unique<ZuProgram>();
    std::vector<ZuCompileError> errors;
    if (!ZuCompiler::Compile(Source, table, *program, errors)) {
        // With no program the test above fails next time, even if Source goes back to the text
        // last compiled.
        m_program.reset();
        m_outcome = Outcome::CompileFailed;
        m_errorLine = errors.front().line;
        for (const ZuCompileError& e : errors)
            Event_CompilerError(e.line, e.number, e.message);
        return false;
    }
    m_program = std::move(program);
    m_compiledSource = Source;
    m_compiledTable = &table;
    return true;
}

bool ZuScript::Precompile() {
    m_errorLine = -1;
    m_errorCode = 0;
    const bool ok = Compile();
    if (ok) m_outcome = Outcome::NotRun;
    return ok;
}

bool ZuScript::Run() {
    m_errorLine = -1;
    m_errorCode = 0;
    m_lastPrinted.clear();
    if (!Compile())
        return false;
    Execute();
    return m_outcome == Outcome::Normal;
}

void ZuScript::Execute() {
    const bool nested = m_chainGiven;
    if (!m_chainGiven) {
        m_chain = std::make_shared<ZuRunChain>();
        m_chain->stepsLeft = m_limits.steps;
        m_chain->memoryCap = m_limits.memoryBytes;
    }
    // A nested run stays under the flag its chain already has; its own m_cancel is ignored.
    if (m_cancel && !nested)
        m_chain->cancel = m_cancel;
    ZuRunChain& chain = *m_chain;
    auto report = [&](int code, int line, const QString& message) {
        m_outcome = Outcome::RuntimeError;
        m_errorCode = code;
        m_errorLine = line;
        Event_RuntimeError(line, message.isEmpty() ? RuntimeMessage(code) : message);
    };
    if (chain.fatal) {
        m_outcome = chain.fatal < 0 ? Outcome::Cancelled : Outcome::RuntimeError;
        return;
    }
    // Depth counts the runs in progress: at 7 this run becomes the eighth and is let in, at 8 it
    // is refused. Only this run fails, as fatal stays 0.
    if (chain.depth >= ZuRunChain::kMaxNesting) {
        report(ZuR_Depth, 0, QString());
        return;
    }
    ++chain.depth;
    int result;
    int line;
    QString message;
    {
        // The machine lives only in this block: its line and message are copied out, and it is
        // destroyed before the depth drops and the error is reported.
        ZuMachine machine(*this, *m_program, Context.get(), m_chain);
        result = machine.Run();
        line = machine.ErrorLine();
        message = machine.ErrorMessage();
    }
    --chain.depth;
    const bool outermost = chain.depth == 0;
    if (result == 0) {
        m_outcome = Outcome::Normal;
    } else if (result < 0) {
        chain.fatal = -1;
        m_outcome = Outcome::Cancelled;
    } else if (result == ZuR_Steps || result == ZuR_Memory) {
        // Running out ends every run of the chain; the outermost reports it once.
        chain.fatal = result;
        if (outermost) {
            report(result, line, QString());
        } else {
            m_outcome = Outcome::RuntimeError;
            m_errorCode = result;
            m_errorLine = line;
        }
    } else {
        // The pattern text ends in a colon and takes the detail after it; for other codes an empty
        // message makes report use the default.
        report(result, line, result == ZuR_Pattern ? RuntimeMessage(result) + message : message);
    }
}
