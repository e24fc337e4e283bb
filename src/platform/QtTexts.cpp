#include "platform/QtTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QMetaObject>

#include "framework/TsanAnnotations.h"

bool QtTexts::Load(QTranslator& translator, const QString& folder) {
    return translator.load(QStringLiteral("qt_ja"), folder);
}

void QtTexts::LoadInBackground(const QString& folder) {
    if (m_translator) return;
    m_translator = std::make_unique<QTranslator>();
    const QString from = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    // A thread of its own, not a pool job: it runs at the start, while the pool's threads are started.
    m_thread = std::thread([this, translator = m_translator.get(), from] {
        if (!Load(*translator, from)) return;
        // Qt's event queue hands the call over under a lock the thread sanitizer does not see.
        QMetaObject::invokeMethod(
            translator,
            TsanAnnotations::HandOver([this, translator] {
                if (auto* app = QCoreApplication::instance()) m_installed = app->installTranslator(translator);
            }),
            Qt::QueuedConnection);
    });
}

void QtTexts::Wait() {
    if (m_thread.joinable()) m_thread.join();
}
