/*
 * LoadDocumentText converts one file through a StreamingConverter, joins its pieces into one text,
 * then walks it line by line at CR LF, recording each line's start, the longest line and, through
 * AddHitsOfLine, the matchers' hits up to kHitLimit. Line and LineOf then answer from `lineStarts`
 * alone.
 */
#include "extract/document_text.h"

#include <algorithm>

#include "extract/streaming_converter.h"

namespace plinthor {

QStringView DocumentText::Line(qsizetype line) const {
    if (line < 1 || line > LineCount()) return {};
    const qsizetype start = lineStarts[static_cast<std::size_t>(line - 1)];
    const qsizetype end = line < LineCount() ? lineStarts[static_cast<std::size_t>(line)] - 2 : text.size();
    return QStringView(text).mid(start, end - start);
}

qsizetype DocumentText::LineOf(qsizetype offset) const {
    const auto after = std::upper_bound(lineStarts.begin(), lineStarts.end(), offset);
    return std::max<qsizetype>(1, after - lineStarts.begin());
}

bool AddHitsOfLine(QStringView line, qsizetype lineOffset, const std::vector<Matcher>& matchers, std::vector<Span>& hits,
                   std::size_t limit) {
    const std::size_t first = hits.size();
    LineForms forms(line);
    for (const Matcher& m : matchers) {
        qsizetype from = 0;
        while (from <= line.size()) {
            const std::optional<Span> hit = m.Find(forms, from);
            if (!hit) break;
            if (hit->length > 0) {
                // Checked before pushing, so `hits` stops at exactly `limit`.
                if (hits.size() >= limit) return true;
                hits.push_back({lineOffset + hit->start, hit->length});
            }
            // An empty hit moves the search on by one character.
            from = hit->start + std::max<qsizetype>(hit->length, 1);
        }
    }
    // One matcher already gives rising starts; with several, equal starts put the longer hit
    // first.
    if (matchers.size() > 1)
        std::sort(hits.begin() + static_cast<std::ptrdiff_t>(first), hits.end(),
                  [](const Span& a, const Span& b) { return a.start != b.start ? a.start < b.start : a.length > b.length; });
    return false;
}

std::optional<DocumentText> LoadDocumentText(const QString& path, const std::vector<Matcher>& matchers,
                                             const std::function<bool()>& cancelled) {
    DocumentText doc;
    doc.path = path;
    {
        StreamingConverter converter({path}, 1);
        ConversionOutcome outcome = converter.Take(0, [&cancelled] { return !cancelled(); });
        if (outcome.abandoned) return std::nullopt;
        if (!outcome.ok) {
            doc.failure = outcome.error;
            return doc;
        }
        const std::unique_ptr<TextPieces> pieces = outcome.TakeText();
        QStringView piece;
        while (pieces->Next(piece)) {
            if (cancelled()) return std::nullopt;
            doc.text.append(piece);
        }
        doc.failure = pieces->Failure();
    }
    // An empty text has no lines and no hits.
    if (doc.text.isEmpty()) return doc;
    const QStringView text(doc.text);
    qsizetype start = 0;
    for (qsizetype n = 0;; ++n) {
        // True at n = 4095, 8191 and so on: once every 4096 lines.
        if ((n & 0xFFF) == 0xFFF && cancelled()) return std::nullopt;
        const qsizetype end = text.indexOf(u"\r\n", start);
        const qsizetype stop = end < 0 ? text.size() : end;
        doc.lineStarts.push_back(start);
        doc.longestLine = std::max(doc.longestLine, stop - start);
        // Once the limit is reached, later lines are no longer searched.
        if (!doc.hitsCut && !matchers.empty())
            doc.hitsCut = AddHitsOfLine(text.mid(start, stop - start), start, matchers, doc.hits, DocumentText::kHitLimit);
        if (end < 0) break;
        start = end + 2;
    }
    return doc;
}

}  // namespace plinthor
