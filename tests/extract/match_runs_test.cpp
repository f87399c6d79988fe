// The runs with the match options, line numbers and context lines: what
// each mode gives, where each result lies, and what a refused pattern leaves.
#include <gtest/gtest.h>

#include <QHash>
#include <QSet>

#include "extract/modes.h"
#include "extract/result_adder.h"
#include "extract/run.h"
#include "support/memory_files.h"

namespace plinthor {
namespace {

// Files served from memory; results recorded with everything a sink hears.
class Recorder : public testing::MemoryFiles, public RunReport, public ResultSink {
public:
    using MemoryFiles::Add;  // a file and its text; ResultSink::Add takes a result
    // One recorded result: its source, text and line, its context lines, and its group. Before and
    // after are stored as empty lists when the Result carries none.
    struct Row {
        QString source;
        QString text;
        qsizetype line;
        QStringList before, after;
        qsizetype group;
    };
    // Collects Message texts and the descriptions from FileFailed and BadNumber, so one list shows
    // every refusal or error a run reported.
    QStringList messages;
    std::vector<Row> rows;
    // Set only by Clear. The refusal test expects it to stay false, which shows the run stopped
    // before clearing the sink.
    bool cleared = false;

    // The recorder serves as the files, the result sink and the report, with a display that shows
    // nothing. No yield is given.
    RunParts Parts() { return RunParts{*this, *this, *this, display_}; }
    // "text@line" of every result.
    QStringList Placed() const {
        QStringList out;
        for (const Row& r : rows) out << QStringLiteral("%1@%2").arg(r.text).arg(r.line);
        return out;
    }

    void Message(const QString& text) override { messages << text; }
    void FileFailed(const QString&, int, const QString& d) override { messages << d; }
    void BadNumber(int, const QString&, const QString& d) override { messages << d; }
    // Drops the rows recorded so far. The refusal test puts a row in first, so a clear would show
    // as a missing row.
    void Clear() override {
        cleared = true;
        rows.clear();
    }
    void SetLayout(bool) override {}
    void SetLookingAt(const QString&) override {}
    // A linear scan by exact text, answering whether a result is already held when duplicates are
    // removed.
    bool Holds(QStringView text) override {
        for (const Row& r : rows)
            if (r.text == text) return true;
        return false;
    }
    // Every result is accepted. Context lists are copied only when the Result has them.
    bool Add(const QString& source, const Result& r) override {
        rows.push_back({source, r.text.toString(), r.line, r.before ? *r.before : QStringList(),
                        r.after ? *r.after : QStringList(), r.group});
        return true;
    }

private:
    NoDisplay display_;
};

// Only the match kind and case flag are set; every other option keeps its default.
RunOptions With(MatchKind kind, bool matchCase = false) {
    RunOptions o;
    o.match = {kind, matchCase};
    return o;
}

const QString kLetter = QStringLiteral(
    "Invoice 2024-03 for Ann\r\nthe apples are red\r\nAPPLE pie\r\npineapple\r\n\r\ninvoice no. 17");

TEST(MatchRuns, ContainingAndNotContainingWithEachOption) {
    const struct {
        const char* name;
        RunOptions options;
        const char* text;
        bool containing;
        QStringList placed;
    } cases[] = {
        {"plain, any case", {}, "apple", true, {"the apples are red@2", "APPLE pie@3", "pineapple@4"}},
        {"plain, case", With(MatchKind::Plain, true), "apple", true, {"the apples are red@2", "pineapple@4"}},
        {"words", With(MatchKind::WholeWords), "apple", true, {"APPLE pie@3"}},
        {"words, case", With(MatchKind::WholeWords, true), "apple", true, {}},
        {"regex", With(MatchKind::Regex), "\\d{4}-\\d{2}", true, {"Invoice 2024-03 for Ann@1"}},
        {"regex, any case", With(MatchKind::Regex), "^invoice", true, {"Invoice 2024-03 for Ann@1", "invoice no. 17@6"}},
        {"regex, case", With(MatchKind::Regex, true), "^invoice", true, {"invoice no. 17@6"}},
        {"regex finds the empty line", With(MatchKind::Regex), "^$", true, {"@5"}},
        {"not containing, words", With(MatchKind::WholeWords), "apple", false,
         {"Invoice 2024-03 for Ann@1", "the apples are red@2", "pineapple@4", "@5", "invoice no. 17@6"}},
    };
    for (const auto& c : cases) {
        Recorder run;
        run.Add(QStringLiteral("/letter.rtf"), kLetter);
        // The text comes as a function, so the run reads the box itself rather than getting a
        // fixed string.
        RunContaining(run.Parts(), c.options, c.containing, [&] { return QString::fromUtf8(c.text); });
        EXPECT_EQ(run.Placed(), c.placed) << c.name;
        EXPECT_TRUE(run.messages.isEmpty()) << c.name;
    }
}

// Each of the five runs meets "(ab" as X, Y, a text or one item of a set. Each must report the
// same refusal, leave the earlier row, not clear, and read no file.
TEST(MatchRuns, APatternThatIsNotOneIsRefusedAndNothingChanges) {
    const QString refusal = QStringLiteral("The regular expression \"(ab\" cannot be used: missing ): (ab (at the end).");
    const std::function<void(Recorder&)> runs[] = {
        [](Recorder& r) { RunContaining(r.Parts(), With(MatchKind::Regex), true, [] { return QStringLiteral("(ab"); }); },
        [](Recorder& r) { RunContaining(r.Parts(), With(MatchKind::Regex), false, [] { return QStringLiteral("(ab"); }); },
        [](Recorder& r) { RunBetween(r.Parts(), With(MatchKind::Regex), QStringLiteral("(ab"), QStringLiteral("x")); },
        [](Recorder& r) { RunBetween(r.Parts(), With(MatchKind::Regex), QStringLiteral("x"), QStringLiteral("(ab")); },
        [](Recorder& r) {
            // One bad item refuses the whole set, even though "ok" is a valid pattern.
            EXPECT_FALSE(RunTextSet(r.Parts(), With(MatchKind::Regex), [] { return QStringList{"ok", "(ab"}; }));
        },
    };
    for (const auto& run : runs) {
        Recorder r;
        r.Add(QStringLiteral("/a.rtf"), QStringLiteral("ab"));
        // Stands for rows left by an earlier run, which the refusal must not touch.
        r.rows.push_back({QStringLiteral("/earlier.rtf"), QStringLiteral("kept"), 1, {}, {}, 0});
        run(r);
        EXPECT_EQ(r.messages, QStringList{refusal});
        EXPECT_FALSE(r.cleared);
        ASSERT_EQ(r.rows.size(), 1u);
        // Converted stays 0, so no file was read before the refusal.
        EXPECT_EQ(r.converted, 0);
    }
    // The same text is fine as plain text: it is simply not found.
    Recorder plain;
    plain.Add(QStringLiteral("/a.rtf"), QStringLiteral("ab"));
    // In plain mode "(ab" is ordinary text. It is not found in "ab", but the run goes ahead and
    // clears.
    RunContaining(plain.Parts(), {}, true, [] { return QStringLiteral("(ab"); });
    EXPECT_TRUE(plain.messages.isEmpty());
    EXPECT_TRUE(plain.cleared);
    // An empty box is still asked for first.
    Recorder empty;
    empty.Add(QStringLiteral("/a.rtf"), QStringLiteral("ab"));
    // An empty box gives the fill-out message, not a pattern refusal, so the emptiness check comes
    // first.
    RunContaining(empty.Parts(), With(MatchKind::Regex), true, [] { return QString(); });
    EXPECT_EQ(empty.messages, QStringList{kFillOutTextMessage});
}

TEST(MatchRuns, AnEditDuringTheRunThatIsNoPatternKeepsTheLastOne) {
    Recorder r;
    r.Add(QStringLiteral("/a.rtf"), QStringLiteral("a1\r\nb2\r\na3\r\nb4"));
    int lines = 0;
    RunContaining(r.Parts(), With(MatchKind::Regex), true, [&] {
        ++lines;
        return lines <= 2 ? QStringLiteral("^a") : lines <= 4 ? QStringLiteral("^(b") : QStringLiteral("^b");
    });
    // Box read once before the run, then once per line: "^a", "^a", "^(b", "^(b", "^b".
    EXPECT_EQ(r.Placed(), (QStringList{"a1@1", "a3@3", "b4@4"}));
}

TEST(MatchRuns, BetweenXAndYWithTheOptionsAndTheLineWherePiecesBegin) {
    const QString text = QStringLiteral("ref A-12 end\r\nRef a-7\r\nEND ref B-9 end tail");
    const struct {
        const char* name;
        RunOptions options;
        const char* x;
        const char* y;
        QStringList placed;
    } cases[] = {
        // Y is cut with its case: "END" on line 3 does not cut.
        {"plain", {}, "REF", " end", {"ref A-12@1", "Ref a-7\r\nEND ref B-9@2"}},
        {"plain, case", With(MatchKind::Plain, true), "ref", " end", {"ref A-12@1", "ref B-9@3"}},
        {"words", With(MatchKind::WholeWords), "a", " end", {"A-12@1", "a-7\r\nEND ref B-9@2"}},
        {"words, not inside one", With(MatchKind::WholeWords), "e", " end", {}},
        {"regex X and Y", With(MatchKind::Regex), "[a-z]-\\d+", "\\s+end\\b", {"A-12@1", "a-7\r\nEND ref B-9@2"}},
        {"regex Y with its own flag", With(MatchKind::Regex), "ref", "(?i)\\bend\\b",
         {"ref A-12 @1", "Ref a-7\r\n@2", "ref B-9 @3"}},
        {"regex Y, empty cuts", With(MatchKind::Regex, true), "[A-Z]", "x*", {"A@1", "R@2", "E@3", "N@3", "D@3", "B@3"}},
    };
    // A fresh recorder for each case, so earlier pieces never count.
    for (const auto& c : cases) {
        Recorder r;
        r.Add(QStringLiteral("/a.rtf"), text);
        RunBetween(r.Parts(), c.options, QString::fromUtf8(c.x), QString::fromUtf8(c.y));
        EXPECT_EQ(r.Placed(), c.placed) << c.name;
    }
    // The plain rule is GetTextBetween's, as it always was.
    EXPECT_EQ(GetTextBetween(text, QStringLiteral("REF"), QStringLiteral(" end")),
              (QStringList{"ref A-12", "Ref a-7\r\nEND ref B-9"}));
}

TEST(MatchRuns, TextSetItemsAndLineNumbersOfEveryLineMode) {
    Recorder sets;
    sets.Add(QStringLiteral("/a.rtf"), kLetter);
    EXPECT_TRUE(RunTextSet(sets.Parts(), With(MatchKind::WholeWords), [] { return QStringList{"apple", "pie", "red"}; }));
    EXPECT_EQ(sets.Placed(), (QStringList{"the apples are red@2", "APPLE pie@3", "APPLE pie@3"}));

    Recorder all;
    all.Add(QStringLiteral("/a.rtf"), QStringLiteral("a\r\nb"));
    all.Add(QStringLiteral("/b.rtf"), QStringLiteral("c\r\n"));
    RunAllLines(all.Parts(), {});
    EXPECT_EQ(all.Placed(), (QStringList{"a@1", "b@2", "c@1", "@2"}));
    EXPECT_EQ(all.rows[2].source, QStringLiteral("/b.rtf"));

    Recorder numbers;
    numbers.Add(QStringLiteral("/a.rtf"), kLetter);
    RunByNumber(numbers.Parts(), {}, QStringLiteral("6,2"));
    EXPECT_EQ(numbers.Placed(), (QStringList{"the apples are red@2", "invoice no. 17@6"}));
}

// Builds options from remove-duplicates and a second flag left false. Context is switched on with
// the given counts before and after.
RunOptions Context(int before, int after, bool removeDuplicates = false) {
    RunOptions o(removeDuplicates, false);
    o.context = {true, before, after};
    return o;
}

TEST(MatchRuns, ContextLinesAndGroupsAsGrepShowsThem) {
    Recorder r;
    r.Add(QStringLiteral("/a.rtf"), QStringLiteral("1 x\r\n2\r\n3\r\n4 x\r\n5\r\n6\r\n7\r\n8\r\n9 x"));
    r.Add(QStringLiteral("/b.rtf"), QStringLiteral("1\r\n2 x"));
    RunContaining(r.Parts(), Context(1, 2), true, [] { return QStringLiteral("x"); });
    ASSERT_EQ(r.rows.size(), 4u);
    const struct {
        qsizetype line;
        QStringList before, after;
        qsizetype group;
    } expected[] = {
        {1, {}, {"2", "3"}, 1},
        {4, {"3"}, {"5", "6"}, 1},  // its context touches the first's
        {9, {"8"}, {}, 2},          // the file ends: no lines after it
        {2, {"1"}, {}, 3},          // a new file, a new group
    };
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(r.rows[i].line, expected[i].line) << i;
        EXPECT_EQ(r.rows[i].before, expected[i].before) << i;
        EXPECT_EQ(r.rows[i].after, expected[i].after) << i;
        EXPECT_EQ(r.rows[i].group, expected[i].group) << i;
    }
}

// The second "x" equals the first, which still waits for lines after it, so it is dropped but
// still counted among those lines. The file ends after "y", so only two lines follow.
TEST(MatchRuns, ContextWithDuplicatesWaitingAndLinesOfferedTwice) {
    // A duplicate of a result still waiting for its lines after is dropped.
    Recorder dup;
    dup.Add(QStringLiteral("/a.rtf"), QStringLiteral("x\r\nx\r\ny"));
    RunContaining(dup.Parts(), Context(0, 5, true), true, [] { return QStringLiteral("x"); });
    ASSERT_EQ(dup.rows.size(), 1u);
    EXPECT_EQ(dup.rows[0].after, (QStringList{"x", "y"}));

    // The text set offers a line once per item: both in one group.
    Recorder sets;
    sets.Add(QStringLiteral("/a.rtf"), QStringLiteral("a\r\nab\r\nc"));
    RunOptions o = Context(1, 1);
    EXPECT_TRUE(RunTextSet(sets.Parts(), o, [] { return QStringList{"a", "b"}; }));
    ASSERT_EQ(sets.rows.size(), 3u);
    EXPECT_EQ(sets.Placed(), (QStringList{"a@1", "ab@2", "ab@2"}));
    EXPECT_EQ(sets.rows[1].before, QStringList{"a"});
    EXPECT_EQ(sets.rows[2].after, QStringList{"c"});
    for (const auto& row : sets.rows) EXPECT_EQ(row.group, 1);
}

}  // namespace
}  // namespace plinthor
