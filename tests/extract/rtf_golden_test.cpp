// Golden pairs: every tests/data/rtf/golden/NAME.rtf converts to exactly the
// bytes of NAME.txt (UTF-8, CR LF line ends; no NAME.txt: an empty text).
// NAME.status, when present, names the expected status (Truncated, NotRtf);
// without it the document must convert completely. A 0-byte file has no
// pair here: RtfLimits tests it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringView>

#include "extract/rtf/rtf_converter.h"

namespace plinthor::rtf {
namespace {

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

QString StatusName(ConvertStatus s) {
    switch (s) {
    case ConvertStatus::Ok: return QStringLiteral("Ok");
    case ConvertStatus::Truncated: return QStringLiteral("Truncated");
    case ConvertStatus::Empty: return QStringLiteral("Empty");
    case ConvertStatus::NotRtf: return QStringLiteral("NotRtf");
    }
    return {};
}

// Shows control characters, so a failing comparison says where CR, LF or a
// tab went missing.
std::string Visible(QStringView s) {
    QString v;
    for (const QChar c : s) {
        if (c == u'\r') v += QStringLiteral("\\r");
        else if (c == u'\n') v += QStringLiteral("\\n\n");
        else if (c == u'\t') v += QStringLiteral("\\t");
        else if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0) || c.unicode() == 0xA0 ||
                 (c.unicode() >= 0x2000 && c.unicode() <= 0x200F) || c.unicode() == 0x2060 || c.unicode() == 0xFEFF)
            v += QStringLiteral("<U+%1>").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else v += c;
    }
    return v.toStdString();
}

std::vector<std::string> GoldenNames() {
    const QDir dir(QStringLiteral(PLINTHOR_TEST_DATA "/rtf/golden"));
    std::vector<std::string> names;
    for (const QString& f : dir.entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name))
        names.push_back(f.chopped(4).toStdString());
    return names;
}

class Golden : public testing::TestWithParam<std::string> {};

TEST_P(Golden, ConvertsToExpectedText) {
    const QString base = QStringLiteral(PLINTHOR_TEST_DATA "/rtf/golden/") + QString::fromStdString(GetParam());
    const QByteArray rtf = ReadAll(base + QStringLiteral(".rtf"));
    QString expectedStatus = QString::fromUtf8(ReadAll(base + QStringLiteral(".status"))).trimmed();
    if (expectedStatus.isEmpty()) expectedStatus = QStringLiteral("Ok");

    const ConvertResult r = ConvertRtf(std::string_view(rtf.constData(), static_cast<std::size_t>(rtf.size())));
    EXPECT_EQ(StatusName(r.status).toStdString(), expectedStatus.toStdString());
    if (r.HasText()) {
        const QString expected = QString::fromUtf8(ReadAll(base + QStringLiteral(".txt")));
        EXPECT_EQ(Visible(r.text), Visible(expected));
    } else {
        EXPECT_FALSE(r.Description().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Rtf, Golden, testing::ValuesIn(GoldenNames()),
                         [](const testing::TestParamInfo<std::string>& p) {
                             std::string n = p.param;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

}  // namespace
}  // namespace plinthor::rtf
