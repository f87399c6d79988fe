// The rules under every run, without a window.
#include <gtest/gtest.h>

#include "extract/lines.h"
#include "extract/run.h"
#include "filelist/paths.h"

namespace plinthor {
namespace {

TEST(Lines, CutAtCrLfOnly) {
    const struct {
        QString text;
        QStringList lines;
    } cases[] = {
        {QString(), {}},
        {QStringLiteral("one"), {"one"}},
        {QStringLiteral("A\r\n\r\nB"), {"A", "", "B"}},
        {QStringLiteral("end\r\n"), {"end", ""}},
        {QStringLiteral("\r\n"), {"", ""}},
        {QStringLiteral("lone\rCR\nLF\n\r"), {"lone\rCR\nLF\n\r"}},
        {QStringLiteral("a\r\r\nb"), {"a\r", "b"}},
        {QStringLiteral(" pad \r\n\tx"), {" pad ", "\tx"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << c.text.toStdString();
}

TEST(Paths, NormalizePathAndFileName) {
    const struct {
        const char* in;
        const char* normalized;
    } cases[] = {
        {"/docs//a.rtf", "/docs/a.rtf"},
        {"//a.rtf", "/a.rtf"},  // root folder joined with a name
        {"/docs///a.rtf", "/docs//a.rtf"},  // one pass: three become two
        {"////server//x.rtf", "/server/x.rtf"},
        {"///", "/"},
        {"rel//x.rtf", "rel/x.rtf"},
        {"", ""},
        {"C:\\a\\\\b.rtf", "C:\\a\\\\b.rtf"},  // not our separator
    };
#ifndef Q_OS_WIN
    for (const auto& c : cases)
        EXPECT_EQ(NormalizePath(QString::fromUtf8(c.in)).toStdString(), c.normalized) << c.in;
    EXPECT_EQ(FileNameOfPath(QStringLiteral("/docs/a.rtf")), QStringLiteral("a.rtf"));
    EXPECT_EQ(FileNameOfPath(QStringLiteral("a.rtf")), QStringLiteral("a.rtf"));
    EXPECT_EQ(FileNameOfPath(QStringLiteral("/docs/")), QString());
#endif
}

TEST(Run, ProgressPositionRoundsHalfToEven) {
    EXPECT_EQ(ProgressPosition(1, 4), 25);
    EXPECT_EQ(ProgressPosition(4, 4), 100);
    EXPECT_EQ(ProgressPosition(1, 3), 33);
    EXPECT_EQ(ProgressPosition(2, 3), 67);
    EXPECT_EQ(ProgressPosition(1, 8), 12);   // 12.5
    EXPECT_EQ(ProgressPosition(3, 8), 38);   // 37.5
    EXPECT_EQ(ProgressPosition(1, 200), 0);  // 0.5
}

TEST(Run, ResultAdderHonoursBothOptions) {
    platform::ListModel results;
    ResultAdder plain(results, {true, false});
    EXPECT_TRUE(plain.Add(QStringLiteral("/p"), QStringLiteral("x")));
    EXPECT_FALSE(plain.Add(QStringLiteral("/q"), QStringLiteral("x")));
    EXPECT_TRUE(plain.Add(QStringLiteral("/q"), QStringLiteral("X")));
    EXPECT_EQ(results.Count(), 2);

    platform::ListModel withSource;
    ResultAdder both(withSource, {true, true});
    EXPECT_TRUE(both.Add(QStringLiteral("/p"), QStringLiteral("x")));
    EXPECT_FALSE(both.Add(QStringLiteral("/q"), QStringLiteral("x")));   // judged on the text
    EXPECT_TRUE(both.Add(QStringLiteral("/p"), QStringLiteral("/p")));   // not on the path
    EXPECT_EQ(withSource.Count(), 2);
    EXPECT_EQ(withSource.SubItem(1), QStringLiteral("/p"));

    platform::ListModel keepAll;
    ResultAdder none(keepAll, {false, false});
    EXPECT_TRUE(none.Add(QStringLiteral("/p"), QString()));
    EXPECT_TRUE(none.Add(QStringLiteral("/p"), QString()));
    EXPECT_EQ(keepAll.Count(), 2);
}

}  // namespace
}  // namespace plinthor
