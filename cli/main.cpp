// plinthor-batch: Plinthor's extraction without a window.
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <exception>

#include "cli/to_text.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitSomeFailed = 1;
constexpr int kExitUsage = 2;

const char kUsage[] =
    "Usage: plinthor-batch --to-text DIR PATH...\n"
    "\n"
    "Converts each RTF file PATH to plain text and writes it to DIR as\n"
    "<name without extension>.txt (UTF-8, CR LF between paragraphs). A name\n"
    "already written in the same run gets -2, -3, ... before .txt.\n"
    "\n"
    "  --to-text DIR  folder for the text files (created when missing)\n"
    "  --help         show this help\n"
    "  --version      show the version\n"
    "\n"
    "Exit status: 0 every file converted, 1 some files failed, 2 usage error.\n";

void PrintError(const QString& line) {
    const QByteArray bytes = line.toLocal8Bit();
    std::fprintf(stderr, "%s\n", bytes.constData());
}

int UsageError(const QString& message) {
    PrintError(QStringLiteral("plinthor-batch: %1").arg(message));
    std::fputs("Try 'plinthor-batch --help'.\n", stderr);
    return kExitUsage;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("plinthor-batch"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PLINTHOR_VERSION));

    QStringList args = QCoreApplication::arguments();
    args.removeFirst();

    QString outputDir;
    bool haveOutputDir = false;
    QStringList inputs;
    bool onlyPaths = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (onlyPaths || !a.startsWith(u'-') || a == QStringLiteral("-")) {
            inputs << a;
        } else if (a == QStringLiteral("--")) {
            onlyPaths = true;
        } else if (a == QStringLiteral("--help") || a == QStringLiteral("-h")) {
            std::fputs(kUsage, stdout);
            return kExitOk;
        } else if (a == QStringLiteral("--version")) {
            std::printf("plinthor-batch %s\n", PLINTHOR_VERSION);
            return kExitOk;
        } else if (a == QStringLiteral("--to-text")) {
            if (i + 1 >= args.size()) return UsageError(QStringLiteral("--to-text needs a folder"));
            outputDir = args[++i];
            haveOutputDir = true;
        } else {
            return UsageError(QStringLiteral("unknown option %1").arg(a));
        }
    }
    if (!haveOutputDir) return UsageError(QStringLiteral("no mode given (use --to-text DIR)"));
    if (outputDir.isEmpty()) return UsageError(QStringLiteral("--to-text needs a folder"));
    if (inputs.isEmpty()) return UsageError(QStringLiteral("No files added."));

    try {
        const auto report = plinthor::cli::ConvertFilesToText(outputDir, inputs, PrintError);
        return report.failed ? kExitSomeFailed : kExitOk;
    } catch (const std::exception& e) {
        PrintError(QStringLiteral("plinthor-batch: %1").arg(QString::fromUtf8(e.what())));
        return kExitUsage;
    }
}
