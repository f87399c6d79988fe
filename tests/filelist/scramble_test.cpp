// The scrambling of the sample record.
#include <gtest/gtest.h>

#include "filelist/samples.h"
#include "filelist/scramble.h"
#include "platform/error.h"

namespace plinthor {
namespace {

const QByteArray kKey = kSnapshotScrambleKey.toUtf8();  // "lanterns"; 'l' is 108

TEST(Scramble, ByteBoundaries) {
    const struct {
        int plain, scrambled;  // with the key's first byte, 'l' (108)
    } cases[] = {
        {1, 109},
        {146, 254},
        {147, 255},  // the sum is exactly 255: it stays
        {148, 1},    // the sum is 256: it becomes 1
        {255, 108},
    };
    for (const auto& c : cases) {
        const QByteArray plain(1, static_cast<char>(c.plain));
        const QByteArray scrambled(1, static_cast<char>(c.scrambled));
        EXPECT_EQ(ScrambleBytes(plain, kKey), scrambled) << c.plain;
        EXPECT_EQ(UnscrambleBytes(scrambled, kKey), plain) << c.plain;
    }
}

TEST(Scramble, EveryByteFrom1To255RoundTripsAtEveryKeyPosition) {
    QByteArray all;
    for (int round = 0; round < 9; ++round)  // 9 rounds: each byte meets each key byte
        for (int b = 1; b <= 255; ++b) all.append(static_cast<char>(b));
    const QByteArray scrambled = ScrambleBytes(all, kKey);
    ASSERT_EQ(scrambled.size(), all.size());
    EXPECT_FALSE(scrambled.contains('\0'));
    EXPECT_EQ(UnscrambleBytes(scrambled, kKey), all);
    // The key repeats: the ninth byte is shifted by 'l' again.
    EXPECT_EQ(ScrambleBytes(QByteArray(9, 'a'), kKey), QByteArray("\xcd\xc2\xcf\xd5\xc6\xd3\xcf\xd4\xcd"));
}

TEST(Scramble, TextRoundTripsInAnyScriptAndStaysWithinCodes1To255) {
    const QString cases[] = {
        QString(),
        QStringLiteral("/opt/plinthor/Samples/letter.rtf|/opt/plinthor/Samples/readme.txt"),
        QStringLiteral("/home/jürgen/Документы/報告 2024/ελληνικά.rtf|/tmp/😀.rtf"),
        QStringLiteral("\u00ff\u0100\uffff"),
    };
    for (const QString& text : cases) {
        const QString scrambled = ScrambleText(text, kSnapshotScrambleKey);
        EXPECT_EQ(scrambled.size(), text.toUtf8().size());
        for (const QChar c : scrambled) EXPECT_TRUE(c.unicode() >= 1 && c.unicode() <= 255) << int{c.unicode()};
        if (!text.isEmpty()) {
            EXPECT_NE(scrambled, text);
        }
        EXPECT_EQ(UnscrambleText(scrambled, kSnapshotScrambleKey), text) << text.toStdString();
    }
}

TEST(Scramble, ForeignInputGivesSomeTextAndAnEmptyKeyIsAnError) {
    // What the sample command reads when the setting is missing.
    EXPECT_FALSE(UnscrambleText(QStringLiteral("False"), kSnapshotScrambleKey).contains(u'|'));
    // A character no scrambling made counts as "?" (63).
    EXPECT_EQ(UnscrambleText(QString(QChar(0x4E00)), QStringLiteral("\x01")), QStringLiteral(">"));
    EXPECT_THROW(ScrambleText(QStringLiteral("x"), QString()), Error);
    EXPECT_THROW(UnscrambleText(QStringLiteral("x"), QString()), Error);
    EXPECT_EQ(ScrambleText(QString(), kSnapshotScrambleKey), QString());
}

}  // namespace
}  // namespace plinthor
