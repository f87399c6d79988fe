// The lines of a converted text: it is cut at every CR LF pair and nowhere
// else, so a lone CR or LF stays inside its line. k separators give k + 1
// lines (a closing CR LF gives a final empty line); an empty text gives none.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace plinthor {

// Calls `f(line)` for each line, first to last; `f` returns false to stop.
template <class F>
void ForEachLine(QStringView text, F&& f) {
    if (text.isEmpty()) return;
    qsizetype start = 0;
    while (true) {
        const qsizetype end = text.indexOf(u"\r\n", start);
        if (end < 0) {
            f(text.mid(start));
            return;
        }
        if (!f(text.mid(start, end - start))) return;
        start = end + 2;
    }
}

inline QStringList SplitLines(const QString& text) {
    QStringList lines;
    ForEachLine(text, [&lines](QStringView line) {
        lines << line.toString();
        return true;
    });
    return lines;
}

}  // namespace plinthor
