// The converter against real documents from many writers: every file of the
// shared corpus converts under the sanitizers, and its words agree with the
// text a mature office suite exported from it.
//
// Agreement is word-token F1: the texts are put in NFC and split at white
// space; words are compared as multisets. Pooled F1 sums the common words
// over all files. Files below the per-file bar must be listed below with the
// reason, so a regression on any other file fails the test.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>

#include <map>

#include "extract/rtf_to_text.h"

namespace plinthor {
namespace {

const QString kCorpus = QStringLiteral(PLINTHOR_SHARED_DIR "/corpus/real");
const QString kReference = QStringLiteral(PLINTHOR_SHARED_DIR "/corpus/real-reference");

constexpr double kMinPooledF1 = 0.99;
constexpr double kMinFileF1 = 0.95;
// Measured 254 of 276 (0.920). Every file below the bar is listed in
// kKnownLow with its reason; most are deliberate differences (Symbol-font
// letters as Greek, fields never recomputed, list marks as the writer
// stored them, files that are not RTF refused). The floor catches a broad
// regression; the list catches a single one.
constexpr double kMinShareOfGoodFiles = 0.91;

// Files whose F1 is below the bar, and why that is right (or known).
const std::map<QString, const char*> kKnownLow = {
    {QStringLiteral("rtf2latex2e__RtfInterpreterTest_fail_0"), "not RTF; the reference imported the bytes as plain text"},
    {QStringLiteral("rtf2latex2e__RtfInterpreterTest_fail_3"), "not RTF; the reference imported the bytes as plain text"},
    {QStringLiteral("rtfpipe__RtfParserTest_fail_0"), "a '/' before {\\rtf1: not RTF; the reference shows the raw bytes"},
    {QStringLiteral("rtfpipe__RtfParserTest_fail_5"), "not RTF; the reference imported the bytes as plain text"},
    {QStringLiteral("rtfpipe__RtfParserTest_fail_6"), "not RTF; the reference imported the bytes as plain text"},
    {QStringLiteral("rtfparser-rs__RTF-test"), "blanks between { and \\rtf1: the reference shows the raw markup, we read it"},
    {QStringLiteral("rtfparserkit__testJapaneseUtf8Encoding"),
     "a font with \\cpg65001: the reference decodes the UTF-8 bytes as 1252 (mojibake)"},
    {QStringLiteral("rtfde__windows_950"), "an unmapped Big5 pair: the reference drops it, we show U+FFFD"},
    {QStringLiteral("rtfde__surrogate_pairs"), "unpaired surrogates: the reference shows '?', we show U+FFFD"},
    {QStringLiteral("docsharp__Special_chars"),
     "SYMBOL fields with empty results: the reference recomputes them, we never recompute fields"},
    {QStringLiteral("rtfpipe__fields_simple_format_switch"),
     "the reference recomputes FILENAME and case-switch fields; we keep their stored results"},
    {QStringLiteral("rtfpipe__symbol"), "Symbol-font letters: we give the Greek letters the reader sees, the reference drops them"},
    {QStringLiteral("rtfpipe__ted_mixed_faces"), "Symbol-font letters: we give the Greek letters, the reference drops them"},
    {QStringLiteral("rtf2latex2e__RtfInterpreterTest_20"),
     "Symbol-font letters and hidden text: we show the Greek letters and drop the hidden words; the reference does the opposite"},
    {QStringLiteral("rtfpipe__lists"), "\\pn bullet levels with text such as 'a.': we show the text, the reference a bullet"},
    {QStringLiteral("rtfpipe__bullet_list"), "Wingdings bullet: we give its glyph (U+25AA), the reference its own bullet"},
    {QStringLiteral("rtfpipe__ListGoogle"), "list bullet as written (U+25CF); the reference renders its own bullet"},
    {QStringLiteral("rtf2latex2e__RtfInterpreterTest_10"), "Symbol bullet (U+2022); the reference renders its own bullet"},
    {QStringLiteral("docsharp__Complex_Word_"), "list bullets as written ('o'); the reference renders its own bullets"},
    {QStringLiteral("docsharp__Lists"), "list bullets and numbers as written; the reference renumbers the lists"},
    {QStringLiteral("rtfpipe__formfields"), "a label and a form field with no separator in the file"},
    {QStringLiteral("rtf2latex2e__twoEqn"), "equation numbers inside a MACROBUTTON instruction: the reference shows the instruction's words"},
};

QString ReadReference(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString s = QString::fromUtf8(f.readAll());
    if (s.startsWith(QChar(0xFEFF))) s.remove(0, 1);
    return s;
}

QHash<QString, int> Words(const QString& text) {
    QHash<QString, int> words;
    const QString nfc = text.normalized(QString::NormalizationForm_C);
    qsizetype start = -1;
    for (qsizetype i = 0; i <= nfc.size(); ++i) {
        const bool space = i == nfc.size() || nfc[i].isSpace();
        if (space && start >= 0) {
            ++words[nfc.mid(start, i - start)];
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return words;
}

struct Agreement {
    qint64 common = 0, reference = 0, ours = 0;
    double F1() const { return reference + ours == 0 ? 1.0 : 2.0 * static_cast<double>(common) / static_cast<double>(reference + ours); }
};

Agreement Compare(const QString& reference, const QString& ours) {
    const QHash<QString, int> a = Words(reference), b = Words(ours);
    Agreement g;
    for (auto it = a.begin(); it != a.end(); ++it) {
        g.reference += it.value();
        g.common += std::min(it.value(), b.value(it.key()));
    }
    for (const int n : b) g.ours += n;
    return g;
}

TEST(RtfCorpus, EveryFileConvertsAndAgreesWithTheReference) {
    const QDir corpus(kCorpus);
    ASSERT_TRUE(corpus.exists()) << "the shared corpus is missing: " << kCorpus.toStdString();
    const QStringList files = corpus.entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name);
    ASSERT_GT(files.size(), 250);

    Agreement pooled;
    int compared = 0, good = 0;
    QStringList unexpectedLow;
    RtfFileConverter converter;
    for (const QString& file : files) {
        const QString name = file.chopped(4);
        QString ours;
        try {
            ours = converter.Convert(corpus.filePath(file));
        } catch (const ConversionError& e) {
            // Only files that are not RTF may fail, and they must say why.
            EXPECT_FALSE(e.Description().isEmpty());
            EXPECT_TRUE(name.contains(QStringLiteral("_fail_"))) << name.toStdString() << ": "
                                                                 << e.Description().toStdString();
        }
        const QString refPath = kReference + u'/' + name + QStringLiteral(".txt");
        if (!QFile::exists(refPath)) continue;  // the reference could not load it either
        const Agreement g = Compare(ReadReference(refPath), ours);
        ++compared;
        pooled.common += g.common;
        pooled.reference += g.reference;
        pooled.ours += g.ours;
        if (g.F1() >= kMinFileF1) {
            ++good;
        } else if (const auto known = kKnownLow.find(name); known != kKnownLow.end()) {
            std::printf("  %-45s F1 %.3f  %s\n", qPrintable(name), g.F1(), known->second);
        } else {
            unexpectedLow << QStringLiteral("%1 (F1 %2)").arg(name).arg(g.F1(), 0, 'f', 3);
        }
    }
    const double share = static_cast<double>(good) / compared;
    std::printf("corpus: %d files compared, pooled F1 %.4f, %d (%.1f%%) at F1 >= %.2f\n", compared, pooled.F1(),
                good, 100 * share, kMinFileF1);
    EXPECT_GE(pooled.F1(), kMinPooledF1);
    EXPECT_GE(share, kMinShareOfGoodFiles);
    EXPECT_TRUE(unexpectedLow.isEmpty()) << unexpectedLow.join(QStringLiteral(", ")).toStdString();
}

}  // namespace
}  // namespace plinthor
