// Lines of list and item files, whatever their line ends.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/error.h"
#include "platform/text_file.h"
#include "support/temp_files.h"

namespace plinthor::platform {
namespace {

// A CR LF pair is one line end, while LF then CR makes two. A final line end adds no empty line,
// so "\r\n" alone is one empty line and an empty file has none. Spaces and tabs are kept, and a
// leading UTF-8 byte-order mark is dropped.
TEST(TextLines, OneLinePerLineWhateverTheLineEnds) {
    const struct {
        const char* what;
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"CR LF", "/a/1.rtf\r\n/a/2.rtf\r\n", {"/a/1.rtf", "/a/2.rtf"}},
        {"LF", "/a/1.rtf\n/a/2.rtf\n", {"/a/1.rtf", "/a/2.rtf"}},
        {"CR", "/a/1.rtf\r/a/2.rtf\r", {"/a/1.rtf", "/a/2.rtf"}},
        {"mixed", "/a/1.rtf\r\n/a/2.rtf\n/a/3.rtf\r/a/4.rtf", {"/a/1.rtf", "/a/2.rtf", "/a/3.rtf", "/a/4.rtf"}},
        {"no final line end", "/a/1.rtf", {"/a/1.rtf"}},
        {"blank line between", "/a/1.rtf\r\n\r\n/a/2.rtf\r\n", {"/a/1.rtf", "", "/a/2.rtf"}},
        {"blank line in LF", "/a/1.rtf\n\n/a/2.rtf", {"/a/1.rtf", "", "/a/2.rtf"}},
        {"LF then CR is two ends", "/a/1.rtf\n\r/a/2.rtf", {"/a/1.rtf", "", "/a/2.rtf"}},
        {"kept exactly as written", "  /a/1.rtf \t\r\n", {"  /a/1.rtf \t"}},
        {"empty file", "", {}},
        {"one line end", "\r\n", {""}},
        {"byte-order mark dropped", "\xEF\xBB\xBF/a/1.rtf\r\n", {"/a/1.rtf"}},
        {"non-Latin", "/home/\xD0\xBE\xD0\xBB\xD1\x8F/\xE5\xA0\xB1\xE5\x91\x8A.rtf\n",
         {QStringLiteral("/home/оля/報告.rtf")}},
    };
    // Each case gives its own name when its lines differ.
    for (const auto& c : cases) EXPECT_EQ(TextLines(c.bytes), c.lines) << c.what;
}

TEST(TextLines, ReadsAFileAndThrowsWhenItCannotBeRead) {
    QTemporaryDir dir;
    // WriteFileIn returns the path it wrote to. The two lines there are split by a CR only.
    EXPECT_EQ(ReadTextFileLines(plinthor::testing::WriteFileIn(dir, QStringLiteral("list.txt"), "/x/1.rtf\r/x/2.rtf")),
              (QStringList{"/x/1.rtf", "/x/2.rtf"}));
    EXPECT_THROW(ReadTextFileLines(dir.filePath(QStringLiteral("missing.txt"))), Error);
    // A folder cannot be read as a text file either, so it throws as a missing file does.
    EXPECT_THROW(ReadTextFileLines(dir.path()), Error);
}

}  // namespace
}  // namespace plinthor::platform
