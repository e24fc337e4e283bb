#pragma once
// The framework's script engine. Set `Source` and `Context` (an object or none), the limits, a
// cancel flag and, for a nested run, the caller's chain; then `Run` compiles and, when the text
// compiled, runs it on the calling thread. The runner derives from it and handles the events.
//
// Compile errors come one event each, sorted by line; a run-time error stops the run with one
// event. A cancel ends the run with no event. Members marked main-thread are called through
// `ZuScript::MainThreadHook()` when `Run` is on another thread (the application fills it with its
// blocking main-thread call; unset, they run on the run's thread).
#include "framework/Hook.h"
#include "framework/Object.h"
#include "framework/zuscript/ZuRunChain.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>

struct ZuProgram;

class ZuScript {
public:
    enum class Outcome { NotRun, Normal, CompileFailed, RuntimeError, Cancelled };

    struct Limits {
        int64_t steps = ZuRunChain::kDefaultSteps;
        int64_t memoryBytes = ZuRunChain::kDefaultMemory;
    };

    ZuScript();
    virtual ~ZuScript();
    ZuScript(const ZuScript&) = delete;
    ZuScript& operator=(const ZuScript&) = delete;

    QString Source;
    ObjectPtr Context;

    // Compiles, then runs when the text compiled. False when it did not end normally.
    bool Run();
    // Compiles only (errors through Event_CompilerError). True when it compiled.
    bool Precompile();
    // Forgets the compiled program, the outcome and the chain; Source and Context stay.
    void Reset();

    // Before Run: the budget of a new chain (a nested run uses its chain's), the flag another
    // thread may set to cancel, and the chain of the run this one nests in.
    void SetLimits(const Limits& limits) { m_limits = limits; }
    void SetCancelFlag(std::atomic<bool>* flag) { m_cancel = flag; }
    void SetChain(std::shared_ptr<ZuRunChain> chain) {
        m_chain = std::move(chain);
        m_chainGiven = m_chain != nullptr;
    }
    // The chain of the last run (made by Run when none was set).
    const std::shared_ptr<ZuRunChain>& Chain() const { return m_chain; }

    Outcome LastOutcome() const { return m_outcome; }
    int ErrorLine() const { return m_errorLine; }
    int RuntimeErrorCode() const { return m_errorCode; }  // 1 to 12 after a run-time error
    QString LastPrinted() const { return m_lastPrinted; }

    using MainThreadCall = std::function<void(const std::function<void()>&)>;
    static Hook<MainThreadCall>& MainThreadHook();

    // The message of a run-time error code (R9: the default message).
    static QString RuntimeMessage(int code);

    // Called by the Print built-in: keeps the text as the last printed one and raises Event_Print.
    void PrintText(const QString& text);

protected:
    virtual void Event_Print(const QString& text);
    virtual void Event_CompilerError(int line, int number, const QString& message);
    virtual void Event_RuntimeError(int line, const QString& message);

private:
    friend class ZuMachine;
    bool Compile();
    void Execute();

    Limits m_limits;
    std::atomic<bool>* m_cancel = nullptr;
    std::shared_ptr<ZuRunChain> m_chain;
    bool m_chainGiven = false;
    std::unique_ptr<ZuProgram> m_program;
    QString m_compiledSource;
    const void* m_compiledTable = nullptr;
    Outcome m_outcome = Outcome::NotRun;
    int m_errorLine = -1;
    int m_errorCode = 0;
    QString m_lastPrinted;
};
