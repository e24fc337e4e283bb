#include "fileinfo/ShiftJis.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Each case converted after the one before it on the same thread (whose converters are kept):
// a conversion cut short or refused leaves nothing for the next.
TEST(ShiftJisTest, ConversionsInARowEachStartAfresh) {
    const struct {
        QByteArray bytes;
        QString text;
    } ways[] = {
        {QByteArray("\x93\xfa\x96\x7b\x8c\xea", 6), QStringLiteral("日本語")},
        {QByteArray("abc"), QStringLiteral("abc")},
        // A lead byte at the end: cut short, its replacement.
        {QByteArray("a\x82", 2), QStringLiteral("a\uFFFD")},
        {QByteArray("\x82\xa0", 2), QStringLiteral("あ")},
        // A byte that starts no character in the code page.
        {QByteArray("\xa0\x82\xa0", 3), QStringLiteral("\uFFFDあ")},
        {QByteArray("\x83\x4a\x83\x69", 4), QStringLiteral("カナ")},
        {QByteArray(), QString()},
    };
    for (int round = 0; round < 2; ++round)
        for (const auto& w : ways) EXPECT_EQ(ShiftJis::ToUnicode(w.bytes), w.text) << w.bytes.toHex().constData();
    // On the way in, a character the code page lacks becomes "?", the rest as it is.
    const struct {
        QString text;
        QByteArray bytes;
    } ins[] = {
        {QStringLiteral("日本語"), QByteArray("\x93\xfa\x96\x7b\x8c\xea", 6)},
        {QStringLiteral("a😀b"), QByteArray("a?b")},
        {QStringLiteral("カナ"), QByteArray("\x83\x4a\x83\x69", 4)},
        {QString(), QByteArray()},
    };
    for (int round = 0; round < 2; ++round)
        for (const auto& w : ins) EXPECT_EQ(ShiftJis::FromUnicode(w.text), w.bytes) << w.text.toStdString();
}

// Threads converting at once each get their own answers, and a long text goes through whole.
TEST(ShiftJisTest, ThreadsConvertSideBySide) {
    QString longText;
    for (int i = 0; i < 3000; ++i) longText += QStringLiteral("情報%1、").arg(i);
    const QByteArray longBytes = ShiftJis::FromUnicode(longText);
    ASSERT_FALSE(longBytes.isEmpty());
    ASSERT_EQ(ShiftJis::ToUnicode(longBytes), longText);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            const QString mine = QStringLiteral("スレッド%1").arg(t);
            for (int i = 0; i < 200; ++i) {
                if (ShiftJis::ToUnicode(ShiftJis::FromUnicode(mine)) != mine) ++wrong;
                if (i % 50 == 0 && ShiftJis::ToUnicode(longBytes) != longText) ++wrong;
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
