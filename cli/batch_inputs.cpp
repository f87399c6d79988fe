/*
 * Builds plinthor-batch's list of input files and its text-set items from paths, folders and list
 * files. Both gatherers open a list with OpenListFile and read it with ReadListLines. That reader
 * uses LineReader with a byte limit per line and decodes each line on its own in the system
 * encoding. GatherInputs reports each problem through io.error, counts it and goes on to the next
 * input; GatherTextSetItems throws UsageError at the first one. Standard input is wrapped rather
 * than owned, so destroying the wrapper leaves io.in to its owner.
 */
#include "cli/batch_inputs.h"

#include <QFile>
#include <QStringDecoder>

#include <functional>
#include <memory>

#include "cli/line_reader.h"
#include "cli/terminal_text.h"
#include "extract/modes.h"
#include "filelist/folder_scan.h"
#include "platform/system.h"
#include "platform/text_file.h"

namespace plinthor::cli {
namespace {

const QString kFileNotFound = QStringLiteral("File not found");

// Opens a list or item file for bounded reading: standard input for "-".
// Empty `error` when opened.
std::unique_ptr<QIODevice> OpenListFile(const QString& path, BatchIo& io, QString& error) {
    if (path == kStandardInput) {
        // Not owned: a non-owning view would be simpler, but QIODevice has none.
        struct Borrowed final : QIODevice {
            // The wrapper opens itself read-only so that QIODevice::read reaches readData.
            explicit Borrowed(QIODevice& in) : in_(in) { open(QIODevice::ReadOnly); }
            bool isSequential() const override { return true; }
            // The underlying device's error text is copied across so LineReader's error string can
            // describe a failed read.
            qint64 readData(char* data, qint64 size) override {
                const qint64 got = in_.read(data, size);
                if (got < 0) setErrorString(in_.errorString());
                return got;
            }
            qint64 writeData(const char*, qint64) override { return -1; }
            QIODevice& in_;
        };
        return std::make_unique<Borrowed>(*io.in);
    }
    // Checked before opening so that a missing file gets the short "File not found" rather than
    // QFile's own message.
    if (!platform::FileIsPresent(path)) {
        error = kFileNotFound;
        return nullptr;
    }
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        error = QStringLiteral("The file cannot be read: %1").arg(file->errorString());
        return nullptr;
    }
    return file;
}

QString ListName(const QString& path) { return path == kStandardInput ? QStringLiteral("standard input") : path; }

// The lines of a list or item file, decoded, each with its number; stops
// with `stop` set at a line that ends the reading. A line that is not
// valid in the system's encoding is handed to `undecodable` and left out.
struct ListLines {
    QStringList lines;
    QString stop;  // "FILE:LINE: why" when the reading stopped early
};
ListLines ReadListLines(QIODevice& device, const QString& name, qsizetype maxLineBytes,
                        const std::function<void(qint64 line, const QByteArray& bytes)>& undecodable) {
    ListLines out;
    // End stops quietly. Line goes on. Any other status ends the reading with a "name:line: why"
    // message built from the reader's state.
    LineReader reader(device, maxLineBytes);
    QByteArray bytes;
    for (;;) {
        const LineReader::Status status = reader.Next(bytes);
        if (status == LineReader::Status::End) break;
        if (status != LineReader::Status::Line) {
            out.stop = QStringLiteral("%1:%2: %3")
                           .arg(name)
                           .arg(reader.LineNumber())
                           .arg(LineReaderStop(status, maxLineBytes, reader.ErrorString()));
            break;
        }
        QStringDecoder decode(QStringConverter::System, QStringConverter::Flag::Stateless);
        QString line = decode(bytes);
        if (decode.hasError()) {
            // The callback may throw, as GatherTextSetItems's does, which ends the reading there.
            undecodable(reader.LineNumber(), bytes);
            continue;
        }
        out.lines << std::move(line);
    }
    return out;
}

}  // namespace

// `failures` is only ever added to, never reset, so a caller can carry a count across calls.
// Inputs are handled in the order given, and files are appended in that order.
QStringList GatherInputs(const std::vector<BatchOptions::Input>& inputs, BatchIo& io, int& failures) {
    QStringList files;
    const auto report = [&](const QString& line) {
        io.error(line);
        ++failures;
    };
    ScanHooks hooks;
    // Entries the folder walk skips are reported and counted like any other failure.
    hooks.skipped = [&](const QByteArray& path, const QString& reason) { report(EscapedName(path) + QStringLiteral(": ") + reason); };
    for (const BatchOptions::Input& input : inputs) {
        // A command-line name that could not be decoded is reported and skipped without touching
        // the file system.
        if (!input.undecodable.isEmpty()) {
            report(EscapedName(input.undecodable) + QStringLiteral(": ") + kNameNotInEncoding);
            continue;
        }
        if (!input.fromList) {
            // A folder keeps only the files matching "*.rtf", while a plain path is taken whatever
            // its name, without being checked here.
            if (IsFolder(input.path))
                ForEachTakenFile(FolderTree(input.path, hooks), QStringLiteral("*.rtf"), hooks,
                                 [&files](const QString& path) { files << path; });
            else
                files << input.path;
            continue;
        }
        QString error;
        const std::unique_ptr<QIODevice> device = OpenListFile(input.path, io, error);
        if (!device) {
            report(input.path + QStringLiteral(": ") + error);
            continue;
        }
        const QString name = ListName(input.path);
        const ListLines list =
            ReadListLines(*device, name, platform::LongestPathBytes(), [&](qint64 line, const QByteArray& bytes) {
                report(QStringLiteral("%1:%2: %3: %4").arg(name).arg(line).arg(EscapedName(bytes), kNameNotInEncoding));
            });
        // Lines read before a stop are still used, and the stop is reported after them.
        for (const QString& line : list.lines)
            if (!line.isEmpty()) files << line;
        if (!list.stop.isEmpty()) report(list.stop);
    }
    return files;
}

QStringList GatherTextSetItems(const BatchOptions& options, BatchIo& io) {
    QStringList items = options.textSetItems;
    for (const QString& file : options.textSetFiles) {
        QString error;
        const std::unique_ptr<QIODevice> device = OpenListFile(file, io, error);
        // The first failure throws, and any items gathered so far are dropped.
        if (!device) throw UsageError(file + QStringLiteral(": ") + error);
        const QString name = ListName(file);
        // Items are limited by kLongestItemBytes, not by the path limit used for file lists.
        const ListLines list = ReadListLines(*device, name, kLongestItemBytes, [&](qint64 line, const QByteArray&) {
            throw UsageError(QStringLiteral("%1:%2: the line is not valid in the system's encoding (UTF-8)").arg(name).arg(line));
        });
        if (!list.stop.isEmpty()) throw UsageError(list.stop);
        items << TextSetItemsFromLines(list.lines);
    }
    return items;
}

}  // namespace plinthor::cli
