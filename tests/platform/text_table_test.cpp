// TextTable: the rows' texts, their memory given back in slices, and each
// row's origin.
#include <gtest/gtest.h>

#include <QStringList>

#include <chrono>
#include <vector>

#include "platform/text_table.h"

namespace plinthor::platform {
namespace {

// U+FEFF at the start of a result is a character like any other, not a
// byte-order mark to drop: every output reads it back.
TEST(TextTable, KeepsALeadingZeroWidthNoBreakSpace) {
    const QString bom(QChar(0xFEFF));
    TextTable table;
    // The mark is placed at the start, alone, doubled, and at the end.
    for (const QString& text : {bom + QStringLiteral("Apples"), bom, bom + bom, QStringLiteral("a") + bom}) {
        table.Append(text);
        // SetLastSecond gives the last appended row its column 1 text.
        table.SetLastSecond(text);
        EXPECT_EQ(table.Text(table.RowCount() - 1, 0), text);
        EXPECT_EQ(table.Text(table.RowCount() - 1, 1), text);
    }
}

TEST(TextTable, GivesTheMemoryOfRemovedRowsBackInStepsAndReadsRightBetweenThem) {
    TextTable table;
    QStringList sources, texts;
    // 20000 rows with ten rows to each source path. The texts carry 0 to 49 'ü', which take two
    // bytes each in UTF-8, so the rows differ in size.
    for (int i = 0; i < 20000; ++i) {
        sources << QStringLiteral("/docs/file-%1.rtf").arg(i / 10);
        texts << QStringLiteral("line %1 %2").arg(i).arg(QString(i % 50, u'ü'));
        table.Append(sources.back());
        table.SetLastSecond(texts.back());
    }
    std::vector<qsizetype> removed;
    QStringList keptSources, keptTexts;
    for (int i = 0; i < 20000; ++i) {
        // Three rows in every four are removed, which keeps rows 0, 4, 8 and so on: 5000 rows.
        if (i % 4) removed.push_back(i);
        else keptSources << sources[i], keptTexts << texts[i];
    }
    const std::size_t before = table.MemoryUse();
    table.RemoveRows(removed);
    // Removal only marks the freed memory. Giving it back is left to CompactStep.
    ASSERT_TRUE(table.CompactionPending());
    const auto readsRight = [&] {
        for (qsizetype r = 0; r < keptTexts.size(); ++r)
            if (table.Text(r, 0) != keptSources[r] || table.Text(r, 1) != keptTexts[r]) return false;
        return true;
    };
    int steps = 0;
    // With a zero time budget, each call does the smallest slice. The call returns true once
    // compaction is done.
    while (!table.CompactStep(std::chrono::nanoseconds(0))) {
        ++steps;
        ASSERT_TRUE(readsRight()) << "after step " << steps;
        // A run adds rows between the steps, one repeating the row above.
        keptSources << keptSources.back() << QStringLiteral("/docs/late.rtf");
        keptTexts << QStringLiteral("late %1").arg(steps) << keptTexts.back();
        // The first new row repeats the previous source with a new text. The second has a new
        // source and repeats the previous text.
        table.Append(keptSources[keptSources.size() - 2]);
        table.SetLastSecond(keptTexts[keptTexts.size() - 2]);
        table.Append(keptSources.back());
        table.SetLastSecond(keptTexts.back());
    }
    EXPECT_GT(steps, 1) << "done in slices";
    EXPECT_TRUE(readsRight());
    // With three quarters of the rows gone, the memory must fall below half its earlier size.
    EXPECT_LT(table.MemoryUse(), before / 2);

    // Another change gives pending work up; the table stays right.
    removed.clear();
    // Every row but the first is removed.
    for (qsizetype r = 1; r < table.RowCount(); ++r) removed.push_back(r);
    keptSources = keptSources.mid(0, 1);
    keptTexts = keptTexts.mid(0, 1);
    table.RemoveRows(removed);
    ASSERT_TRUE(table.CompactionPending());
    // Only one slice runs before the Append and Swap below change the table.
    table.CompactStep(std::chrono::nanoseconds(0));
    table.Append(QStringLiteral("/x.rtf"));
    keptSources << QStringLiteral("/x.rtf");
    // The appended row got no second column, so its text there is empty.
    keptTexts << QString();
    table.Swap(0, 1);
    std::swap(keptSources[0], keptSources[1]);
    std::swap(keptTexts[0], keptTexts[1]);
    // The change after the slice ends the pending compaction rather than leaving it half done.
    EXPECT_FALSE(table.CompactionPending());
    EXPECT_TRUE(readsRight());
}

TEST(TextTable, KeepsTextsCompactlyAndGivesMemoryBack) {
    TextTable table;
    for (int i = 0; i < 1000; ++i) {
        // The source is i / 100, so rows 0 to 999 share ten source paths, file-0 to file-9.
        table.Append(QStringLiteral("/docs/file-%1.rtf").arg(i / 100));  // ten rows a file: one copy each
        table.SetLastSecond(QStringLiteral("line %1 ü").arg(i));
    }
    EXPECT_EQ(table.Text(250, 0), QStringLiteral("/docs/file-2.rtf"));
    EXPECT_EQ(table.Text(250, 1), QStringLiteral("line 250 ü"));
    // Utf8 gives the stored bytes, and 'ü' is C3 BC in UTF-8.
    EXPECT_EQ(table.Utf8(3, 1), QByteArrayView("line 3 \xC3\xBC"));
    std::vector<qsizetype> odd;
    for (qsizetype i = 1; i < 1000; i += 2) odd.push_back(i);
    table.RemoveRows(odd);
    ASSERT_EQ(table.RowCount(), 500);
    EXPECT_EQ(table.Text(499, 1), QStringLiteral("line 998 ü"));
    EXPECT_EQ(table.Text(499, 0), QStringLiteral("/docs/file-9.rtf"));
    table.Swap(0, 499);
    table.RemoveAt(0);
    EXPECT_EQ(table.Text(498, 1), QStringLiteral("line 0 ü"));
    // A row number out of range gives an empty text.
    EXPECT_EQ(table.Text(-1, 1), QString());
    table.Clear();
    EXPECT_EQ(table.RowCount(), 0);
    EXPECT_EQ(table.MemoryUse(), 0u);
}

TEST(TextTable, KeepsEachRowsOriginThroughRemovalsAndExchanges) {
    TextTable table;
    table.Append(u"no origin");
    for (int i = 0; i < 30; ++i) {
        table.Append(QStringLiteral("line %1").arg(i));
        // Ten rows a file, the files' paths with non-Latin letters.
        table.SetLastOrigin(QStringLiteral("/docs/файл-%1.rtf").arg(i / 10), 100 + i);
    }
    EXPECT_EQ(table.OriginOf(0).source, QString());
    EXPECT_EQ(table.OriginOf(0).line, 0);
    EXPECT_EQ(table.OriginOf(15).source, QStringLiteral("/docs/файл-1.rtf"));
    EXPECT_EQ(table.OriginOf(15).line, 114);
    EXPECT_EQ(table.OriginOf(31).line, 0);  // no such row
    table.RemoveRows({0, 1, 2, 20});
    ASSERT_EQ(table.RowCount(), 27);
    EXPECT_EQ(table.Text(0), QStringLiteral("line 2"));
    EXPECT_EQ(table.OriginOf(0).line, 102);
    EXPECT_EQ(table.OriginOf(17).source, QStringLiteral("/docs/файл-2.rtf"));
    EXPECT_EQ(table.OriginOf(17).line, 120);
    table.Swap(0, 26);
    // Rows 0 and 26 held i = 2 and i = 29, so their origins trade places with their texts.
    EXPECT_EQ(table.OriginOf(0).line, 129);
    EXPECT_EQ(table.OriginOf(26).line, 102);
    table.RemoveAt(26);
    EXPECT_EQ(table.OriginOf(25).line, 128);
    // A row appended after others had origins has none of its own.
    table.Append(u"plain");
    EXPECT_EQ(table.OriginOf(26).line, 0);
    table.SetLastOrigin(u"/docs/файл-2.rtf", 7);
    EXPECT_EQ(table.OriginOf(26).source, QStringLiteral("/docs/файл-2.rtf"));
    table.Clear();
    EXPECT_EQ(table.MemoryUse(), 0u);
}

}  // namespace
}  // namespace plinthor::platform
