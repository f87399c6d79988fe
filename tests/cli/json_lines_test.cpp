// The JSON lines of --format jsonl, written and read back by --merge.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/json_lines.h"

namespace plinthor::cli {
namespace {

// Each text goes through both the writer and the parser below. Together they cover the empty
// string, quotes and backslashes, the short escapes, other control characters and DEL, characters
// outside the basic plane, the two Unicode line separators, and text that looks like a formula or
// markup.
const QString kTexts[] = {
    QString(),
    QStringLiteral("plain"),
    QStringLiteral("Say \"hi\" \\ back/slash"),
    QStringLiteral("tab\tnew\nline\rcr\bback\ffeed"),
    QString(QChar(u'\x01')) + QChar(u'\x1f') + QChar(u'\x7f') + QStringLiteral("end"),
    QStringLiteral("αβγ 報告 😀 \u2028 \u2029 \uFFFD"),
    QStringLiteral("=SUM(A1) <b>x</b> &amp;"),
    // A result that starts with U+FEFF, or is only that, keeps it: it is no
    // byte-order mark.
    QString(QChar(0xFEFF)) + QStringLiteral("Apples"),
    QString(QChar(0xFEFF)),
    QString(2, QChar(0xFEFF)),
};

// QJsonObject keeps its keys sorted, so matching Qt's compact output byte for byte also fixes the
// order in which AppendJsonLine must write its members. Ten texts times the four source and
// context settings give forty lines, and each is also parsed back field by field.
TEST(JsonLines, WrittenAsQtsCompactJsonWouldWriteThem) {
    // An embedded quote and an empty element make the context arrays carry escapes too.
    const QStringList before{QStringLiteral("line \"one\""), QString()};
    const QStringList after{QStringLiteral("αβ\t")};
    for (const QString& text : kTexts)
        for (const bool withSource : {false, true})
            for (const bool withContext : {false, true}) {
                QJsonObject object;
                // The source is built from the text, so it needs the same escapes.
                if (withSource) object.insert(QStringLiteral("source"), QStringLiteral("/docs/") + text);
                object.insert(QStringLiteral("text"), text);
                // A seven-digit line number must come out as plain digits in both serializations.
                object.insert(QStringLiteral("line"), 1234567);
                if (withContext) {
                    object.insert(QStringLiteral("before"), QJsonArray::fromStringList(before));
                    object.insert(QStringLiteral("after"), QJsonArray::fromStringList(after));
                    object.insert(QStringLiteral("group"), 12);
                }
                QByteArray ours;
                const Result result{text, 1234567, &before, &after, 12};
                // The result always carries context; only withContext decides whether before,
                // after and group are written, as in the object built above.
                AppendJsonLine(ours, QString(QStringLiteral("/docs/") + text), withSource, result, withContext);
                EXPECT_EQ(ours, QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n') << text.toStdString();

                JsonLine back;
                QString error;
                // ParseJsonLine is given the line without the newline that the writer appends.
                ours.chop(1);
                ASSERT_TRUE(ParseJsonLine(ours, back, error)) << error.toStdString();
                EXPECT_EQ(back.text, text);
                EXPECT_EQ(back.line, 1234567);
                EXPECT_EQ(back.withSource, withSource);
                // When there is no source member, back.source is left unchecked.
                if (withSource) {
                    EXPECT_EQ(back.source, QStringLiteral("/docs/") + text);
                }
                EXPECT_EQ(back.withContext, withContext);
                if (withContext) {
                    EXPECT_EQ(back.before, before);
                    EXPECT_EQ(back.after, after);
                    EXPECT_EQ(back.group, 12);
                }
            }
}

// Each case gives a line, whether it parses, and either the text it yields or a fragment its error
// must contain. A repeated member is refused as unexpected. A fractional line fails with the
// general message, while a leading zero, a minus sign or a value too large for the counter fail as
// not a whole number.
TEST(JsonLines, ReadsAnyValidFormOfOurObjectAndNothingElse) {
    const struct {
        const char* line;
        bool ok;
        const char* textOrError;
    } cases[] = {
        {R"({ "text" : "a" , "source":"/s" })", true, "a"},
        {R"({"text":"\u00e9\ud83d\ude00\/"})", true, "é😀/"},
        {R"({"text":"x"}   )", true, "x"},
        {R"(["x"])", false, "not a JSON object"},
        {R"({"text":1})", false, "not a string"},
        {R"({"text":"x","page":"2"})", false, "unexpected member \"page\""},
        {R"({"source":"/s"})", false, "no \"text\" member"},
        {R"({"text":"x"}{"text":"y"})", false, "more than one JSON object"},
        {R"({"text":"bad \q escape"})", false, "not a string"},
        {R"({"text":"unterminated)", false, "not a string"},
        {R"({"text":"a","text":"b"})", false, "unexpected member \"text\""},
        {"", false, "not a JSON object"},
        {R"({"line":0,"text":"x","group":3,"before":[],"after":["a","b"]})", true, "x"},
        {R"({"line":"3","text":"x"})", false, "\"line\" is not a whole number"},
        {R"({"line":-3,"text":"x"})", false, "\"line\" is not a whole number"},
        {R"({"line":3.5,"text":"x"})", false, "not a JSON object of our members"},
        {R"({"line":03,"text":"x"})", false, "\"line\" is not a whole number"},
        {R"({"line":99999999999999999999,"text":"x"})", false, "\"line\" is not a whole number"},
        {R"({"line":1,"line":2,"text":"x"})", false, "unexpected member \"line\""},
        {R"({"before":["a",1],"text":"x"})", false, "\"before\" is not an array of strings"},
        {R"({"after":"a","text":"x"})", false, "\"after\" is not an array of strings"},
        {R"({"after":["a",],"text":"x"})", false, "\"after\" is not an array of strings"},
    };
    for (const auto& c : cases) {
        JsonLine line;
        QString error;
        // The view built from a C string ends at its terminating NUL, so the empty case is a view
        // of no bytes.
        const bool ok = ParseJsonLine(QByteArrayView(c.line), line, error);
        EXPECT_EQ(ok, c.ok) << c.line;
        if (ok) {
            EXPECT_EQ(line.text, QString::fromUtf8(c.textOrError)) << c.line;
        } else {
            // Matching with contains lets the message carry more text around the fragment.
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.textOrError))) << c.line << ": " << error.toStdString();
        }
    }
}

// Every line ParseJsonLine reads is taken byte by byte to its end; each line
// it refuses for a byte that no line can have there is refused at that byte.
TEST(JsonLines, APrefixIsRefusedAtItsFirstByteThatCannotBeOurs) {
    // Every line the writer makes for the shared texts must be taken one byte at a time by Take.
    // So must three lines written by hand with spaces, escaped slashes and surrogate pairs.
    // TakeRun must agree with Take on each of them.
    std::vector<QByteArray> good;
    const QStringList before{QStringLiteral("b\"1"), QString()};
    for (const QString& text : kTexts)
        for (const bool withSource : {false, true})
            for (const bool withContext : {false, true}) {
                QByteArray line;
                AppendJsonLine(line, QStringLiteral("/s"), withSource, Result{text, 1234, &before, nullptr, 7},
                               withContext);
                line.chop(1);
                good.push_back(line);
            }
    // The escaped quote before the bracket checks that a bracket inside a string does not close
    // the array.
    good.push_back(R"({ "line" : 0 , "group":12,"before":[ ],"after" : [ "x" , "\"]" ],"text":"t"})");
    good.push_back(R"(  { "text" : "a" ,  "source":"/s" }  )");
    good.push_back(R"({"text":"\u00e9\ud83d\ude00\/"})");
    for (const QByteArray& line : good) {
        JsonLinePrefix prefix;
        for (qsizetype i = 0; i < line.size(); ++i) ASSERT_TRUE(prefix.Take(line[i])) << line.constData() << " at " << i;
        JsonLinePrefix run;
        // The trailing newline and brace check that TakeRun returns the count of bytes it took,
        // stopping at the line end before the next line's first byte.
        EXPECT_EQ(run.TakeRun(line + "\n{"), line.size()) << "stops at the line end: " << line.constData();
    }
    // refusedAt is the index of the first byte that no valid line could have there. For a text
    // member followed by 1, it is 8, the digit, since text must be a string. In the last case it
    // is 14, the second quote: the space before it is allowed, but a comma is missing.
    const struct {
        QByteArray line;
        qsizetype refusedAt;
    } bad[] = {
        {QByteArray(1, '\0'), 0},
        {"x{", 0},
        {"[\"x\"]", 0},
        {"{text", 1},
        {"{\"text\"=", 7},
        {"{\"text\":1", 8},
        {"{\"text\":\"a\x01\"}", 10},
        {"{\"text\":\"\\q\"}", 10},
        {"{\"text\":\"\\u12g4\"}", 13},
        {"{\"text\":\"a\"} x", 13},
        {"{\"text\":\"a\";", 11},
        {"{\"line\":\"3\"}", 8},
        {"{\"line\":1x", 9},
        {"{\"group\":[", 9},
        {"{\"before\":\"x\"", 10},
        {"{\"after\":[1", 10},
        {"{\"after\":[\"a\" \"b\"]", 14},
    };
    for (const auto& c : bad) {
        JsonLinePrefix prefix;
        // A value of -1 stands for no byte refused; the loop stops calling Take after the first
        // refusal.
        qsizetype refused = -1;
        for (qsizetype i = 0; i < c.line.size() && refused < 0; ++i)
            if (!prefix.Take(c.line[i])) refused = i;
        EXPECT_EQ(refused, c.refusedAt) << c.line.constData();
        JsonLinePrefix run;
        // TakeRun over the whole line must stop at the same index where Take refused.
        EXPECT_EQ(run.TakeRun(c.line), c.refusedAt) << c.line.constData();
    }
}

}  // namespace
}  // namespace plinthor::cli
