// The command line of plinthor-batch: what to extract, from which inputs,
// and how to write the results.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "extract/options.h"
#include "platform/error.h"

namespace plinthor::cli {

enum class Mode { AllLines, Containing, NotContaining, LineNumbers, Between, TextSet, ToText };
enum class Format { Text, Clipboard, Jsonl, Xlsx };

struct BatchOptions {
    Mode mode = Mode::AllLines;
    QString text;               // --containing, --not-containing, --line-numbers
    QString x, y;               // --between
    QStringList textSetItems;   // --text-set, in the order given
    QStringList textSetFiles;   // --text-set-file, read after the items
    QString toTextDir;          // --to-text
    bool removeDuplicates = false;
    bool showSource = false;
    MatchOptions match;         // --word, --regex, --case-sensitive
    bool lineNumber = false;    // --line-number: a line column in text, clipboard, xlsx
    ContextLines context;       // --context, --before, --after
    Format format = Format::Text;
    QString output;             // empty: standard output
    bool merge = false;         // --merge: the inputs are JSON lines shards
    int jobs = 0;               // 0: one per core
    bool quiet = false;
    bool help = false;
    bool version = false;

    // Inputs in the order given: a path, or a list file (`fromList`); with
    // --merge, the shards.
    struct Input {
        QString path;
        bool fromList = false;
        // The system's bytes of a path that its encoding cannot carry: no
        // QString names that file, so it is reported instead of read.
        QByteArray undecodable;
    };
    std::vector<Input> inputs;
};

// A command line that cannot be run; the description says why.
class UsageError : public Error {
public:
    using Error::Error;
};

// An argument whose bytes are not valid in the system's encoding: its place
// among the arguments and its bytes.
struct UndecodableArgument {
    qsizetype index = 0;
    QByteArray bytes;
};

// Reads the arguments (without the program name). Options and paths may
// come in any order; "--" ends the options; "--name=value" is the same as
// "--name value". An undecodable path becomes an input that is reported;
// an undecodable option or value is a usage error. Throws UsageError.
BatchOptions ParseBatchArguments(const QStringList& args, const std::vector<UndecodableArgument>& undecodable = {});

// The help text of --help.
QString BatchUsage();

}  // namespace plinthor::cli
