#pragma once
// The lines a word-wrapping label lays its text out in at a width: each paragraph (line feed)
// broken as QLabel breaks it (QTextOption::WordWrap), and checks on where the breaks fall.
#include <QFont>
#include <QString>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>

#include <vector>

namespace labeltest {

// The lines of each paragraph, in order.
inline std::vector<QStringList> LaidOut(const QString& text, const QFont& font, int width) {
    std::vector<QStringList> paragraphs;
    for (const QString& paragraph : text.split(QChar(10))) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        QStringList lines;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
        paragraphs.push_back(lines);
    }
    return paragraphs;
}

// The first break found inside one of the words (the two line ends around it), or empty.
inline QString BreakInside(const std::vector<QStringList>& paragraphs, const QStringList& words) {
    const QChar joiner(0x2060);
    for (const QStringList& lines : paragraphs) {
        for (int i = 0; i + 1 < lines.size(); ++i) {
            const QString a = QString(lines[i]).remove(joiner).trimmed();
            const QString b = QString(lines[i + 1]).remove(joiner).trimmed();
            for (const QString& w : words)
                for (int k = 1; k < w.size(); ++k)
                    if (a.endsWith(w.left(k)) && b.startsWith(w.mid(k))) return a + QStringLiteral(" | ") + b;
        }
    }
    return QString();
}

}  // namespace labeltest
