// The JSON lines plinthor-batch writes with --format jsonl and reads back
// with --merge: one object per result, {"line":3,"text":"..."} or, with the
// source shown, {"line":3,"source":"...","text":"..."}; with context lines
// {"after":[...],"before":[...],"group":1,"line":3,...}. Compact, keys in
// alphabetical order (as Qt's own JSON writer puts them), text as UTF-8 with
// only what JSON must escape escaped.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "extract/run.h"

namespace plinthor::cli {

// Appends one result's line, line end included. The source only
// `withSource`, the context members only `withContext`.
void AppendJsonLine(QByteArray& out, QStringView source, bool withSource, const Result& result, bool withContext);

struct JsonLine {
    bool withSource = false;
    QString source;
    QString text;
    qsizetype line = 0;  // 0: the line did not say (an older run's output)
    bool withContext = false;
    QStringList before;
    QStringList after;
    qsizetype group = 0;
};

// Reads one line (without its line end): an object whose members are "text"
// (a string, required), "source" (a string), "line" and "group" (whole
// numbers from 0), "before" and "after" (arrays of strings), in any order,
// with any JSON white space. False with a reason in `error` for anything
// else.
bool ParseJsonLine(QByteArrayView line, JsonLine& result, QString& error);

}  // namespace plinthor::cli
