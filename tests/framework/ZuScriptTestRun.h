#pragma once
// Runs a script under a context and answers what it printed and reported.
#include "ZuScriptFakes.h"

#include <memory>

struct ZuRunResult {
    QString printed;  // every print, joined by "|"
    ZuScript::Outcome outcome;
    int errorCode = 0;
    int errorLine = -1;
    QString errorMessage;
    std::vector<RecordingEngine::CompileEvent> compileErrors;
};

inline ZuRunResult RunZu(const QString& source, ObjectPtr context = nullptr,
                         ZuScript::Limits limits = ZuScript::Limits()) {
    RecordingEngine engine;
    engine.Source = source;
    engine.Context = std::move(context);
    engine.SetLimits(limits);
    engine.Run();
    ZuRunResult r;
    r.printed = engine.prints.join(QLatin1Char('|'));
    r.outcome = engine.LastOutcome();
    r.errorCode = engine.RuntimeErrorCode();
    r.errorLine = engine.ErrorLine();
    if (!engine.runtimeErrors.empty()) r.errorMessage = engine.runtimeErrors.front().second;
    r.compileErrors = engine.compileErrors;
    return r;
}

// Lines joined by CR, as the runner hands them over.
inline QString ZuLines(std::initializer_list<const char*> lines) {
    QStringList parts;
    for (const char* l : lines) parts << QString::fromUtf8(l);
    return parts.join(QLatin1Char('\r'));
}
