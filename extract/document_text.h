// DocumentText: one file's converted text made ready to be looked at: the
// text, where each of its lines begins (cut at CR LF, as the runs cut it, so
// line numbers agree with the results'), and every hit of a set of matchers.
// Made off the window's thread (LoadDocumentText may take a second for tens
// of megabytes); the window then only draws the lines in sight.
#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "extract/matcher.h"

namespace plinthor {

struct DocumentText {
    QString path;
    QString text;
    std::vector<qsizetype> lineStarts;  // offset of line 1, 2, ...; none for an empty text
    qsizetype longestLine = 0;          // in UTF-16 units
    std::vector<Span> hits;             // in text order, offsets into `text`
    bool hitsCut = false;               // more hits than kHitLimit: the rest are not kept
    QString failure;                    // why there is no text, or why it ends early

    static constexpr std::size_t kHitLimit = 5'000'000;

    qsizetype LineCount() const { return static_cast<qsizetype>(lineStarts.size()); }
    // The line's text without its CR LF; `line` is 1-based.
    QStringView Line(qsizetype line) const;
    // The 1-based line holding `offset`.
    qsizetype LineOf(qsizetype offset) const;
};

// Converts `path` and finds every hit of `matchers` on every line (as the
// line modes look at lines). Gives nothing once `cancelled()` answers true;
// it is asked between pieces of text and every few thousand lines.
std::optional<DocumentText> LoadDocumentText(const QString& path, const std::vector<Matcher>& matchers,
                                             const std::function<bool()>& cancelled);

// The hits of `matchers` in one line, sorted by start; empty hits are left
// out. At most `limit` are added to `hits`; true when the line had more.
bool AddHitsOfLine(QStringView line, qsizetype lineOffset, const std::vector<Matcher>& matchers, std::vector<Span>& hits,
                   std::size_t limit);

}  // namespace plinthor
