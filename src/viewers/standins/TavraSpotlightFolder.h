#pragma once
// Stand-in for the search folder until the program's own name search exists: a folder kind on no
// item that holds a keyword and lists nothing. Setting a non-empty keyword stores it and starts
// the query again (here: counts and logs the run); an empty keyword is ignored. The keyword is
// kept as data only.
//
// Threads: main thread only.
#include <QString>

#include <cstdint>
#include <memory>

#include "model/TavraFolder.h"

class TavraSpotlightFolder : public TavraFolder {
public:
    // Sets the keyword when it is not empty.
    explicit TavraSpotlightFolder(const QString& keyword);
    static std::shared_ptr<TavraSpotlightFolder> New(const QString& keyword) {
        return std::make_shared<TavraSpotlightFolder>(keyword);
    }
    QString ClassName() const override { return QStringLiteral("TavraSpotlightFolder"); }
    QString DisplayName() override { return m_keyword; }

    QString Keyword() const { return m_keyword; }
    void SetKeyword(const QString& keyword);
    // How many times the query was started.
    int32_t QueryRuns() const { return m_queryRuns; }

private:
    QString m_keyword;
    int32_t m_queryRuns = 0;
};
