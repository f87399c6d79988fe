#include "cli/to_text.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>

#include <optional>
#include <stdexcept>

#include <QStringEncoder>

#include "extract/streaming_converter.h"
#include "platform/output_file.h"
#include "platform/paths.h"
#include "platform/system.h"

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

    // An input named like a text file of this run (notes.txt, or a.rtf
    // beside an RTF file a.txt) is never written over: same file means the
    // same file on the disk, however the paths are spelled. The inputs are
    // looked at only once a text file is already there.
    std::optional<QSet<platform::FileIdentity>> inputFiles;
    const auto isInput = [&](const platform::FileIdentity& target) {
        if (!inputFiles) {
            inputFiles.emplace();
            for (const QString& input : inputs)
                if (const std::optional<platform::FileIdentity> id = platform::IdentityOf(input)) inputFiles->insert(*id);
        }
        return inputFiles->contains(target);
    };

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
        // Replaced only once complete, as every output is, but not synced to
        // disk: a file per input, many thousands of them, would otherwise
        // wait for the disk each time.
        platform::OutputFile out = platform::OutputFile::Open(target, platform::OutputFile::Mode::ReplaceUnsynced);
        if (out.TargetIdentity() && isInput(*out.TargetIdentity())) {
            out.Cancel();
            if (onFileDone) onFileDone(input);
            ++report.failed;
            onError(QStringLiteral("%1: output is one of the inputs: %2").arg(input, target));
            continue;
        }
        bool written = out.IsOpen();
        const std::unique_ptr<TextPieces> text = std::move(outcome.pieces);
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
        // A file that could not be written whole leaves the old one as it was.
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
