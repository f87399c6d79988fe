// The JSON lines of --format jsonl, written and read back by --merge.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "cli/json_lines.h"

namespace plinthor::cli {
namespace {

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

TEST(JsonLines, WrittenAsQtsCompactJsonWouldWriteThem) {
    for (const QString& text : kTexts)
        for (const bool withSource : {false, true}) {
            QJsonObject object;
            if (withSource) object.insert(QStringLiteral("source"), QStringLiteral("/docs/") + text);
            object.insert(QStringLiteral("text"), text);
            QByteArray ours;
            AppendJsonLine(ours, QString(QStringLiteral("/docs/") + text), withSource, text);
            EXPECT_EQ(ours, QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n') << text.toStdString();

            JsonLine back;
            QString error;
            ours.chop(1);
            ASSERT_TRUE(ParseJsonLine(ours, back, error)) << error.toStdString();
            EXPECT_EQ(back.text, text);
            EXPECT_EQ(back.withSource, withSource);
            if (withSource) {
                EXPECT_EQ(back.source, QStringLiteral("/docs/") + text);
            }
        }
}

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
    };
    for (const auto& c : cases) {
        JsonLine line;
        QString error;
        const bool ok = ParseJsonLine(QByteArrayView(c.line), line, error);
        EXPECT_EQ(ok, c.ok) << c.line;
        if (ok) {
            EXPECT_EQ(line.text, QString::fromUtf8(c.textOrError)) << c.line;
        } else {
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.textOrError))) << c.line << ": " << error.toStdString();
        }
    }
}

// Every line ParseJsonLine reads is taken byte by byte to its end; each line
// it refuses for a byte that no line can have there is refused at that byte.
TEST(JsonLines, APrefixIsRefusedAtItsFirstByteThatCannotBeOurs) {
    std::vector<QByteArray> good;
    for (const QString& text : kTexts)
        for (const bool withSource : {false, true}) {
            QByteArray line;
            AppendJsonLine(line, QStringLiteral("/s"), withSource, text);
            line.chop(1);
            good.push_back(line);
        }
    good.push_back(R"(  { "text" : "a" ,  "source":"/s" }  )");
    good.push_back(R"({"text":"\u00e9\ud83d\ude00\/"})");
    for (const QByteArray& line : good) {
        JsonLinePrefix prefix;
        for (qsizetype i = 0; i < line.size(); ++i) ASSERT_TRUE(prefix.Take(line[i])) << line.constData() << " at " << i;
        JsonLinePrefix run;
        EXPECT_EQ(run.TakeRun(line + "\n{"), line.size()) << "stops at the line end: " << line.constData();
    }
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
    };
    for (const auto& c : bad) {
        JsonLinePrefix prefix;
        qsizetype refused = -1;
        for (qsizetype i = 0; i < c.line.size() && refused < 0; ++i)
            if (!prefix.Take(c.line[i])) refused = i;
        EXPECT_EQ(refused, c.refusedAt) << c.line.constData();
        JsonLinePrefix run;
        EXPECT_EQ(run.TakeRun(c.line), c.refusedAt) << c.line.constData();
    }
}

}  // namespace
}  // namespace plinthor::cli
