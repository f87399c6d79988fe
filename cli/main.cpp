// plinthor-batch: Plinthor's extraction without a window.
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "cli/batch_options.h"
#include "cli/batch_run.h"
#include "cli/terminal_text.h"
#include "platform/system.h"

namespace {

using namespace plinthor::cli;

// Every message is for a person at a terminal: a control character in a
// file name must not reach the terminal as one.
void PrintLine(std::FILE* stream, const QString& line) {
    plinthor::platform::WriteMessage(stream, EscapedForTerminal(line) + u'\n');
}

int UsageFailure(const QString& message) {
    PrintLine(stderr, QStringLiteral("plinthor-batch: %1").arg(message));
    PrintLine(stderr, QStringLiteral("Try 'plinthor-batch --help'."));
    return kExitUsage;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Before any file is opened: a closed standard stream would hand its
    // number to the next file, and error lines would go into the output.
    const int closed = plinthor::platform::OpenClosedStandardStreams();
    plinthor::platform::RemoveTemporariesOnInterruption();
    // The user's locale, as Qt's application object would set it: the
    // system's error messages come in the user's language.
    plinthor::platform::UseUsersLocale();
    // Nothing in a batch run needs Qt's application object (no event loop,
    // settings, plugins or translations), and without one Qt takes no
    // arguments for itself: "-qmljsdebugger" and the argument after it would
    // vanish from the command line, even as file names after "--".
    std::vector<plinthor::platform::UndecodedArgument> undecoded;
    const QStringList args = plinthor::platform::CommandLineArguments(argc, argv, undecoded);
    std::vector<UndecodableArgument> undecodable;
    for (auto& u : undecoded) undecodable.push_back({u.index, std::move(u.bytes)});
    // Results and lists are bytes: no line end may be rewritten on the way.
    plinthor::platform::UseBinaryStandardStreams();

    BatchOptions options;
    try {
        options = ParseBatchArguments(args, undecodable);
    } catch (const UsageError& e) {
        return UsageFailure(e.Description());
    }
    if (options.help) {
        std::fputs(BatchUsage().toLocal8Bit().constData(), stdout);
        return kExitOk;
    }
    if (options.version) {
        std::printf("plinthor-batch %s\n", PLINTHOR_VERSION);
        return kExitOk;
    }

    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly)) return UsageFailure(QStringLiteral("cannot write to standard output"));
    QFile in;
    // By its descriptor: Qt's reading of a C stream seeks at its end, which a
    // pipe on Windows refuses.
    if (!in.open(fileno(stdin), QIODevice::ReadOnly))
        return UsageFailure(QStringLiteral("cannot read standard input"));
    std::optional<ProgressLine> progress;
    if (!options.quiet && plinthor::platform::StandardErrorIsTerminal()) progress.emplace(stderr);

    BatchIo io;
    io.out = &out;
    io.in = &in;
    io.inClosed = (closed & plinthor::platform::kStandardInputWasClosed) != 0;
    io.progress = progress ? &*progress : nullptr;
    io.error = [&progress](const QString& line) {
        if (progress) progress->Clear();
        PrintLine(stderr, line);
    };
    try {
        const int status = RunBatch(options, io);
        if (progress) progress->Clear();
        if (!out.flush()) {
            PrintLine(stderr, QStringLiteral("plinthor-batch: cannot write standard output: %1").arg(out.errorString()));
            return kExitCannotWrite;
        }
        return status;
    } catch (const UsageError& e) {
        if (progress) progress->Clear();
        return UsageFailure(e.Description());
    } catch (const std::exception& e) {
        if (progress) progress->Clear();
        PrintLine(stderr, QStringLiteral("plinthor-batch: %1").arg(QString::fromUtf8(e.what())));
        return kExitCannotWrite;
    }
}
