// The list filters: which rows match and which are to be removed.
#include <gtest/gtest.h>

#include "output/list_filters.h"
#include "support/string_table.h"

namespace plinthor::output {
namespace {

using plinthor::testing::StringTable;

// Checks the list filter's rules: which texts match a search X, and which row positions a removal
// picks. Each MatchCase goes through LoweredContains with X lowered first, so the cases test how
// the text side is lowered and searched: literal characters only, blanks kept, and lowering with
// no case folding. Each RemoveCase becomes a one-column table. RowsToRemove filters that table on
// column 0, and the positions it returns are compared with the expected list.
struct MatchCase {
    const char* what;
    QString text;
    QString x;
    bool matches;
};

TEST(ListFilters, MatchIsALoweredSubstringSearch) {
    const MatchCase cases[] = {
        {"same case", u"report.rtf"_qs, u"rtf"_qs, true},
        {"upper X, lower text", u"C:/docs/report.rtf"_qs, u"RTF"_qs, true},
        {"mixed case text", u"Doc.RtF"_qs, u"rtf"_qs, true},
        {"empty text never matches", QString(), u"a"_qs, false},
        {"X longer than the text", u"abc"_qs, u"abcd"_qs, false},
        {"leading blank kept", u"a b"_qs, u" b"_qs, true},
        {"leading blank needs a blank", u"ab"_qs, u" b"_qs, false},
        {"trailing blank needs a blank", u"a b"_qs, u"b "_qs, false},
        {"no wildcards", u"abc"_qs, u"a*"_qs, false},
        {"literal star", u"a*c"_qs, u"a*"_qs, true},
        {"question mark is literal", u"abc"_qs, u"a?c"_qs, false},
        {"non-ASCII lowered", u"xÄBx"_qs, u"äb"_qs, true},
        {"Cyrillic lowered", u"ПРИВЕТ мир"_qs, u"привет"_qs, true},
        {"lowering is not folding", u"straße"_qs, u"STRASSE"_qs, false},
        {"capital sharp s lowers to sharp s", u"straße"_qs, u"STRAẞE"_qs, true},
        {"tab inside", u"a\tb"_qs, u"A\tB"_qs, true},
    };
    // X is lowered here, not by LoweredContains, so "RTF" reaches it as "rtf". "STRASSE" becomes
    // "strasse", which the lowered "straße" does not contain.
    for (const MatchCase& c : cases)
        EXPECT_EQ(LoweredContains(c.text, c.x.toLower()), c.matches) << c.what;
}

struct RemoveCase {
    const char* what;
    QStringList texts;
    QString x;
    Remove which;
    std::vector<qsizetype> removed;
};

TEST(ListFilters, CollectsThePositionsToRemove) {
    const QStringList abc{u"alpha"_qs, u"beta"_qs, u"gamma"_qs};
    // Positions come back in ascending row order. "A" still matches the lowercase texts, so
    // RowsToRemove lowers X itself. An empty text never matches, so Matching keeps it and
    // NotMatching removes it.
    const RemoveCase cases[] = {
        {"containing", abc, u"A"_qs, Remove::Matching, {0, 1, 2}},
        {"not containing", abc, u"mm"_qs, Remove::NotMatching, {0, 1}},
        {"X longer than every text: containing removes none", abc, u"alphabetagamma"_qs, Remove::Matching, {}},
        {"X longer than every text: not containing removes all", abc, u"alphabetagamma"_qs, Remove::NotMatching,
         {0, 1, 2}},
        {"adjacent matches", {u"xa"_qs, u"xb"_qs, u"c"_qs, u"xd"_qs}, u"x"_qs, Remove::Matching, {0, 1, 3}},
        {"empty text stays for containing", {QString(), u"a"_qs}, u"a"_qs, Remove::Matching, {1}},
        {"empty text goes for not containing", {QString(), u"a"_qs}, u"a"_qs, Remove::NotMatching, {0}},
        {"empty list", {}, u"a"_qs, Remove::Matching, {}},
    };
    for (const RemoveCase& c : cases) {
        std::vector<QStringList> rows;
        // Each text becomes a row under the one column "Results", which is why column 0 is
        // filtered below.
        for (const QString& t : c.texts) rows.push_back({t});
        EXPECT_EQ(RowsToRemove(StringTable({u"Results"_qs}, rows), 0, c.x, c.which), c.removed) << c.what;
    }
}

}  // namespace
}  // namespace plinthor::output
