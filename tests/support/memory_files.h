// A run's files served from memory: each path's text handed over as one
// piece, a path without a text failing as a missing file does.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

#include "extract/run.h"

namespace plinthor::testing {

class MemoryFiles : public RunInput {
public:
    QStringList files;
    QHash<QString, QString> texts;
    int converted = 0;
    int unyieldingConverts = 0;  // conversions asked for without a way to yield

    void Add(const QString& path, const QString& text) {
        files << path;
        texts.insert(path, text);
    }

    qsizetype FileCount() const override { return files.size(); }
    QString FilePath(qsizetype row) const override { return files[row]; }
    ConversionOutcome Convert(qsizetype, const QString& path, const Yield& yield) override {
        ++converted;
        if (!yield) ++unyieldingConverts;
        ConversionOutcome o;
        o.ok = texts.contains(path);
        if (o.ok) o.pieces = std::make_unique<WholeText>(texts.value(path));
        else o.error = QStringLiteral("File not found.");
        return o;
    }
};

}  // namespace plinthor::testing
