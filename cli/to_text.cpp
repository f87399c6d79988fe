#include "cli/to_text.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>

#include <stdexcept>

#include <QStringEncoder>

#include "extract/streaming_converter.h"
#include "platform/output_file.h"
#include "platform/paths.h"

namespace plinthor::cli {
namespace {

QString FoldForFileSystem(const QString& name) { return kFileNamesIgnoreCase ? name.toCaseFolded() : name; }

}  // namespace

QString TextFileNameFor(const QString& inputPath, QSet<QString>& used) {
    QString name = QFileInfo(inputPath).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > 0) name.truncate(dot);  // ".rtf" alone is a name, not an extension
    if (name.isEmpty()) name = QStringLiteral("document");
    QString candidate = name + QStringLiteral(".txt");
    for (int n = 2; used.contains(FoldForFileSystem(candidate)); ++n)
        candidate = QStringLiteral("%1-%2.txt").arg(name).arg(n);
    used.insert(FoldForFileSystem(candidate));
    return candidate;
}

ToTextReport ConvertFilesToText(const QString& outputDir, const QStringList& inputs,
                                const std::function<void(const QString&)>& onError, int jobs,
                                const std::function<void(const QString&)>& onFileDone) {
    QDir dir(outputDir);
    if (!dir.exists() && !QDir().mkpath(outputDir))
        throw std::runtime_error(QStringLiteral("cannot create the output folder %1").arg(outputDir).toStdString());

    ToTextReport report;
    QSet<QString> used;
    StreamingConverter converter(inputs, jobs);
    QByteArray utf8;
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        const QString& input = inputs[i];
        ConversionOutcome outcome = converter.Take(i);
        if (!outcome.ok) {
            if (onFileDone) onFileDone(input);
            ++report.failed;
            onError(QStringLiteral("%1: %2").arg(input, outcome.error));
            continue;
        }
        const QString target = dir.filePath(TextFileNameFor(input, used));
        // Written in place as the text comes, and not synced to disk: a file
        // per input, many thousands of them, would otherwise wait for the
        // disk each time. A file that cannot be written whole is removed.
        platform::OutputFile out = platform::OutputFile::Open(target, platform::OutputFile::Mode::Direct);
        bool written = out.IsOpen();
        const std::unique_ptr<TextPieces> text = outcome.TakeText();
        QStringEncoder encode(QStringConverter::Utf8);
        QStringView piece;
        // A write that fails ends the file; the rest of its text is not wanted.
        while (written && text->Next(piece)) {
            utf8.resize(encode.requiredSpace(piece.size()));
            const qsizetype n = encode.appendToBuffer(utf8.data(), piece) - utf8.data();
            written = out.Write(QByteArrayView(utf8.constData(), n));
        }
        if (onFileDone) onFileDone(input);
        if (const QString failure = written ? text->Failure() : QString(); !failure.isEmpty()) {
            out.Cancel();
            ++report.failed;
            onError(QStringLiteral("%1: %2").arg(input, failure));
            continue;
        }
        // A file that could not be written whole is removed, never left short.
        if (!written || !out.Commit()) {
            ++report.failed;
            onError(QStringLiteral("%1: cannot write %2: %3").arg(input, target, out.ErrorDescription()));
            continue;
        }
        ++report.converted;
    }
    return report;
}

}  // namespace plinthor::cli
