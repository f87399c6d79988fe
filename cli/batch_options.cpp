/*
 * Turns plinthor-batch's arguments into BatchOptions, throwing UsageError with a message for the
 * user at the first problem. ArgumentReader walks the list once. It splits "--name=value" and
 * pairs each argument with its raw bytes when they were not decodable. ParseBatchArguments
 * dispatches each option as it comes, then checks the combinations after the loop, when everything
 * is known, so the order of options on the command line does not matter for those checks. --help
 * and --version skip them.
 */
#include "cli/batch_options.h"

#include <optional>

#include "cli/terminal_text.h"

namespace plinthor::cli {
namespace {

// i_ is the index of the next unread argument. inlineValue_ holds a value split from
// "--name=value" until an option's Value() takes it or the next Next() drops it.
class ArgumentReader {
public:
    ArgumentReader(const QStringList& args, const std::vector<UndecodableArgument>& undecodable)
        : args_(args), undecodable_(undecodable) {}

    bool AtEnd() const { return i_ >= args_.size(); }
    // The bytes of the argument Next() or Value() gave last, when they are
    // not valid in the system's encoding; else empty.
    QByteArray Undecodable() const {
        // i_ - 1 is the argument handed out last. For an inline value that is still the whole
        // "--name=value" argument, so its bytes are the whole argument's.
        for (const UndecodableArgument& u : undecodable_)
            if (u.index == i_ - 1) return u.bytes;
        return {};
    }
    QString Next() {
        // Callers check AtEnd() first; there is no bounds check here.
        const QString& a = args_[i_++];
        inlineValue_.reset();
        // "--name=value": the value is taken by the option's first Value().
        if (a.startsWith(QStringLiteral("--")) && a.size() > 2) {
            const qsizetype eq = a.indexOf(u'=');
            // eq > 2 requires at least one character of name: "--=x" has eq 2, is kept whole and
            // is then refused as an unknown option. "--jobs=4" gives eq 6, returning "--jobs" with
            // "4" held back. The first '=' splits, so "--containing=a=b" gives the value "a=b".
            // Short options such as "-o=x" are never split.
            if (eq > 2) {
                inlineValue_ = a.mid(eq + 1);
                return a.left(eq);
            }
        }
        return a;
    }
    bool HasInlineValue() const { return inlineValue_.has_value(); }
    // With no inline value, the next argument is taken even if it starts with "-", so
    // "--containing --word" searches for the text "--word".
    QString Value(const QString& option, const char* what) {
        if (inlineValue_) {
            QString v = *inlineValue_;
            inlineValue_.reset();
            if (const QByteArray bytes = Undecodable(); !bytes.isEmpty())
                throw UsageError(QStringLiteral("%1: %2").arg(EscapedName(bytes), NotInEncoding()));
            return v;
        }
        // Running out of arguments gives, for example, "--jobs needs a number".
        if (AtEnd()) throw UsageError(QStringLiteral("%1 needs %2").arg(option, QLatin1String(what)));
        ++i_;
        if (const QByteArray bytes = Undecodable(); !bytes.isEmpty())
            throw UsageError(QStringLiteral("%1 '%2': %3").arg(option, EscapedName(bytes), NotInEncoding()));
        return args_[i_ - 1];
    }
    static QString NotInEncoding() { return QStringLiteral("not valid in the system's encoding (UTF-8)"); }

private:
    const QStringList& args_;
    const std::vector<UndecodableArgument>& undecodable_;
    qsizetype i_ = 0;
    std::optional<QString> inlineValue_;
};

// Names are matched exactly, with case.
Format ParseFormat(const QString& name) {
    if (name == QStringLiteral("text")) return Format::Text;
    if (name == QStringLiteral("clipboard")) return Format::Clipboard;
    if (name == QStringLiteral("jsonl")) return Format::Jsonl;
    if (name == QStringLiteral("xlsx")) return Format::Xlsx;
    throw UsageError(QStringLiteral("unknown format '%1' (text, clipboard, jsonl or xlsx)").arg(name));
}

int ParseJobs(const QString& value) {
    bool ok = false;
    // toInt fails on "", "4x" or a number beyond int, and each of these is refused with the value
    // quoted.
    const int jobs = value.toInt(&ok);
    // More threads than this only costs memory: conversion is bound by the cores.
    constexpr int kMaxJobs = 256;
    if (!ok || jobs < 1 || jobs > kMaxJobs)
        throw UsageError(QStringLiteral("--jobs needs a number from 1 to %1, not '%2'").arg(kMaxJobs).arg(value));
    return jobs;
}

// Context lines are held until the lines after a result have come: a bound
// keeps a mistyped number from filling the memory.
constexpr int kMaxContext = 10000;

// 0 is allowed, giving no lines on that side.
int ParseContext(const QString& option, const QString& value) {
    bool ok = false;
    const int lines = value.toInt(&ok);
    if (!ok || lines < 0 || lines > kMaxContext)
        throw UsageError(QStringLiteral("%1 needs a number of lines from 0 to %2, not '%3'").arg(option).arg(kMaxContext).arg(value));
    return lines;
}

}  // namespace

BatchOptions ParseBatchArguments(const QStringList& args, const std::vector<UndecodableArgument>& undecodable) {
    BatchOptions o;
    QString modeOption;
    // The first mode option is remembered. Any later one throws unless both are text-set options,
    // so even a repeat such as "--containing a --containing b" is refused.
    const auto setMode = [&](const QString& option, Mode mode) {
        // --text-set and --text-set-file may be repeated and mixed.
        if (!modeOption.isEmpty() && !(o.mode == Mode::TextSet && mode == Mode::TextSet))
            throw UsageError(QStringLiteral("%1 and %2 cannot be used together: choose one mode").arg(modeOption, option));
        modeOption = option;
        o.mode = mode;
    };

    // Optionals tell an option not given apart from one given as 0.
    std::optional<int> context, before, after;
    QString matchKindOption;
    // Unlike modes, the same way of matching may be repeated: "--word --word" is accepted, while
    // "--word --regex" throws.
    const auto setMatchKind = [&](const QString& option, MatchKind kind) {
        if (!matchKindOption.isEmpty() && matchKindOption != option)
            throw UsageError(QStringLiteral("%1 and %2 cannot be used together: choose one way to match").arg(matchKindOption, option));
        matchKindOption = option;
        o.match.kind = kind;
    };

    ArgumentReader r(args, undecodable);
    // After "--", every argument is an input path, even "-" or "--x".
    bool onlyPaths = false;
    while (!r.AtEnd()) {
        if (onlyPaths) {
            const QString path = r.Next();
            // The raw bytes travel with the input so GatherInputs can report a name the system
            // encoding could not decode.
            o.inputs.push_back({path, false, r.Undecodable()});
            continue;
        }
        const QString a = r.Next();
        if (a == QStringLiteral("--")) {
            onlyPaths = true;
        } else if (!a.startsWith(u'-') || a == QStringLiteral("-")) {
            o.inputs.push_back({a, false, r.Undecodable()});
        } else if (a == QStringLiteral("--help") || a == QStringLiteral("-h")) {
            o.help = true;
        } else if (a == QStringLiteral("--version")) {
            o.version = true;
        } else if (a == QStringLiteral("--all-lines")) {
            setMode(a, Mode::AllLines);
        } else if (a == QStringLiteral("--containing") || a == QStringLiteral("--not-containing")) {
            setMode(a, a == QStringLiteral("--containing") ? Mode::Containing : Mode::NotContaining);
            o.text = r.Value(a, "a text");
        } else if (a == QStringLiteral("--line-numbers")) {
            setMode(a, Mode::LineNumbers);
            o.text = r.Value(a, "a list of line numbers, such as 1,3,10");
        } else if (a == QStringLiteral("--between")) {
            setMode(a, Mode::Between);
            // Two values come from the arguments in turn. With "--between=X Y", X comes from the
            // inline value and Y from the next argument.
            o.x = r.Value(a, "two texts, X and Y");
            o.y = r.Value(a, "two texts, X and Y");
        } else if (a == QStringLiteral("--text-set")) {
            setMode(a, Mode::TextSet);
            o.textSetItems << r.Value(a, "an item");
        } else if (a == QStringLiteral("--text-set-file")) {
            setMode(a, Mode::TextSet);
            o.textSetFiles << r.Value(a, "a file of items");
        } else if (a == QStringLiteral("--to-text")) {
            setMode(a, Mode::ToText);
            o.toTextDir = r.Value(a, "a folder");
            // An empty folder can only come from "--to-text=" or an empty argument.
            if (o.toTextDir.isEmpty()) throw UsageError(QStringLiteral("--to-text needs a folder"));
        } else if (a == QStringLiteral("--remove-duplicates")) {
            o.removeDuplicates = true;
        } else if (a == QStringLiteral("--show-source")) {
            o.showSource = true;
        } else if (a == QStringLiteral("--case-sensitive")) {
            o.match.matchCase = true;
        } else if (a == QStringLiteral("--word")) {
            setMatchKind(a, MatchKind::WholeWords);
        } else if (a == QStringLiteral("--regex")) {
            setMatchKind(a, MatchKind::Regex);
        } else if (a == QStringLiteral("--line-number") || a == QStringLiteral("-n")) {
            o.lineNumber = true;
        } else if (a == QStringLiteral("--context")) {
            context = ParseContext(a, r.Value(a, "a number of lines"));
        } else if (a == QStringLiteral("--before")) {
            before = ParseContext(a, r.Value(a, "a number of lines"));
        } else if (a == QStringLiteral("--after")) {
            after = ParseContext(a, r.Value(a, "a number of lines"));
        } else if (a == QStringLiteral("--format")) {
            o.format = ParseFormat(r.Value(a, "text, clipboard, jsonl or xlsx"));
        } else if (a == QStringLiteral("--output") || a == QStringLiteral("-o")) {
            o.output = r.Value(a, "a file name");
            if (o.output.isEmpty()) throw UsageError(QStringLiteral("--output needs a file name"));
            // Standard output is stored as an empty name, so "-o -" with xlsx is refused by the
            // check after the loop.
            if (o.output == QStringLiteral("-")) o.output.clear();  // standard output
        } else if (a == QStringLiteral("--merge")) {
            o.merge = true;
        } else if (a == QStringLiteral("--jobs") || a == QStringLiteral("-j")) {
            o.jobs = ParseJobs(r.Value(a, "a number"));
        } else if (a == QStringLiteral("--quiet") || a == QStringLiteral("-q")) {
            o.quiet = true;
        } else if (a == QStringLiteral("--files-from")) {
            // The undecodable bytes are empty because Value() has already thrown for an
            // undecodable name.
            o.inputs.push_back({r.Value(a, "a list file (- for standard input)"), true, {}});
        } else {
            const QByteArray bytes = r.Undecodable();
            // An undecodable option is shown escaped rather than as its lossy decoding.
            throw UsageError(QStringLiteral("unknown option %1").arg(bytes.isEmpty() ? a : EscapedName(bytes)));
        }
        // Value() clears the inline value it takes. One left over means a flag such as "--quiet=1"
        // got a value it does not take.
        if (r.HasInlineValue()) throw UsageError(QStringLiteral("%1 takes no value").arg(a));
    }
    // Help and version return before any combination check, so "--help --format xlsx" does not
    // fail.
    if (o.help || o.version) return o;
    if (context || before || after) {
        // --before and --after say more than --context, in any order.
        o.context.on = true;
        // The specific options win over --context: "--context 3 --after 1" gives 3 before and 1
        // after, while "--before 2" alone gives 2 before and 0 after.
        o.context.before = before.value_or(context.value_or(0));
        o.context.after = after.value_or(context.value_or(0));
        if (o.mode == Mode::Between || o.mode == Mode::ToText)
            throw UsageError(QStringLiteral("--context, --before and --after are for the line modes, not %1")
                                 .arg(o.mode == Mode::Between ? QStringLiteral("--between") : QStringLiteral("--to-text")));
    }
    // "-o -" was cleared to empty above, so it fails here too.
    if (o.format == Format::Xlsx && o.output.isEmpty())
        throw UsageError(QStringLiteral("--format xlsx needs --output FILE: a workbook cannot go to standard output"));
    // Any --output, or any --format other than text, is refused together with --to-text.
    if (o.mode == Mode::ToText && (!o.output.isEmpty() || o.format != Format::Text))
        throw UsageError(QStringLiteral("--to-text writes one text file per input: --output and --format do not apply"));
    if (o.merge) {
        if (o.mode == Mode::ToText) throw UsageError(QStringLiteral("--merge and --to-text cannot be used together"));
        for (const BatchOptions::Input& in : o.inputs)
            if (in.fromList) throw UsageError(QStringLiteral("--merge reads the shards given as paths, not --files-from"));
        // With --merge, the inputs are shards and must be given as paths.
        if (o.inputs.empty()) throw UsageError(QStringLiteral("--merge needs the shards to read (- for standard input)"));
    }
    int fromStdin = 0;
    // Counts the readers that would use standard input: a list "-", a merge shard "-" and an item
    // file "-". For example, "--files-from - --text-set-file -" counts 2 and is refused, since one
    // stream can be read only once.
    for (const BatchOptions::Input& in : o.inputs) fromStdin += (in.fromList || o.merge) && in.path == QStringLiteral("-");
    for (const QString& f : o.textSetFiles) fromStdin += f == QStringLiteral("-");
    if (fromStdin > 1) throw UsageError(QStringLiteral("standard input (-) can be read only once"));
    return o;
}

// The text shown for --help. It restates the checks above and those of the readers, so it must
// change along with them.
QString BatchUsage() {
    return QStringLiteral(
        "Usage: plinthor-batch [MODE] [OPTIONS] [PATH...]\n"
        "   or: plinthor-batch --merge [MODE] [OPTIONS] SHARD...\n"
        "\n"
        "Pulls text out of many RTF files at once, with the rules of Plinthor's\n"
        "window: the same lines, the same order, the same saved files.\n"
        "\n"
        "Inputs (kept in the order given):\n"
        "  PATH                    an RTF file, taken as given; a folder adds its RTF\n"
        "                          files and those of every folder below it\n"
        "  --files-from FILE       the paths listed in FILE, one per line (- reads\n"
        "                          standard input); empty lines are skipped; a line\n"
        "                          with a NUL or longer than the longest path stops\n"
        "                          the list there\n"
        "A file that cannot be read is reported and the run goes on: among them\n"
        "names that are not valid UTF-8 and paths longer than the system opens.\n"
        "\n"
        "Mode (one; default --all-lines):\n"
        "  --all-lines             every line of every file\n"
        "  --containing TEXT       lines containing TEXT\n"
        "  --not-containing TEXT   lines not containing TEXT\n"
        "  --line-numbers LIST     lines by number, e.g. 1,3,10\n"
        "  --between X Y           every piece from X up to the next Y (exact case),\n"
        "                          across line breaks\n"
        "  --text-set ITEM         lines containing ITEM, once per item they contain;\n"
        "                          repeat for more items\n"
        "  --text-set-file FILE    the text-set items of FILE, one per line\n"
        "  --to-text DIR           no extraction: each file's text to DIR/<name>.txt\n"
        "                          (UTF-8; a name used twice gets -2, -3, ...); an\n"
        "                          existing .txt is replaced only once its new text\n"
        "                          is complete, and never when it is one of the inputs\n"
        "\n"
        "Matching: TEXT, X and every ITEM are found as typed, in any case, unless\n"
        "  --case-sensitive        letter case counts (\"Apple\" does not find \"apple\");\n"
        "                          Y is always matched with its case\n"
        "  --word                  whole words: no letter, digit or underscore may\n"
        "                          touch a hit on either side (as grep -w)\n"
        "  --regex                 TEXT, X, Y and each ITEM are regular expressions in\n"
        "                          RE2's syntax (as grep -E, mostly; linear time, no\n"
        "                          back-references); one that is not is refused\n"
        "\n"
        "Where each result is:\n"
        "  -n, --line-number       a line column (1-based, in the converted text;\n"
        "                          --between: where the piece begins) after the source\n"
        "                          column; jsonl always carries \"line\"\n"
        "  --context N             N lines before and after each result of the line\n"
        "  --before N, --after N   modes (not --between); text and clipboard mark them\n"
        "                          as grep does (':' a result, '-' a line around it,\n"
        "                          '--' between groups that do not touch), jsonl adds\n"
        "                          \"before\" and \"after\" arrays, the \"group\" and\n"
        "                          the \"source\", xlsx two columns\n"
        "\n"
        "Options:\n"
        "  --remove-duplicates     drop results equal to one already listed\n"
        "  --show-source           add the source file's path as the first column\n"
        "  --format FORMAT         text (default: the window's saved text file),\n"
        "                          clipboard (its copied text), jsonl (one JSON object\n"
        "                          per result) or xlsx (its workbook; needs --output)\n"
        "  -o, --output FILE       write the results to FILE instead of standard output\n"
        "                          (-); a file is replaced only once complete, by a new\n"
        "                          file (owner and permissions kept where allowed, other\n"
        "                          hard links not); a pipe or a device is written into;\n"
        "                          an output that is one of the inputs is refused\n"
        "  -j, --jobs N            files converted at once (default: one per core);\n"
        "                          results keep the input order\n"
        "  -q, --quiet             no progress line on a terminal\n"
        "  -h, --help              show this help\n"
        "      --version           show the version\n"
        "\n"
        "Merging (the reduce step of a run split over several processes or machines):\n"
        "  --merge SHARD...        read the --format jsonl outputs of runs over\n"
        "                          consecutive parts of one input list, in that order\n"
        "                          (- reads standard input), and write them as one run\n"
        "                          would have: --remove-duplicates across all shards,\n"
        "                          the source shown when the shards carry it, any\n"
        "                          --format; give the run's mode and options (-n,\n"
        "                          --context, --show-source) for its columns; a\n"
        "                          shard stops at its first byte that is not ours\n"
        "\n"
        "Interrupted (SIGINT, SIGTERM, SIGHUP, SIGPIPE), it removes what is\n"
        "half-written, leaves every earlier file as it was and ends by that signal.\n"
        "A new file has no name until it is complete; a file being replaced waits\n"
        "as .plinthor-XXXXXX.NAME beside it, and what an uncatchable end (SIGKILL)\n"
        "left behind is removed by a later run once it is a day old. Control\n"
        "characters in names are shown escaped on standard error (\\e, \\a, \\033),\n"
        "as ls -b shows them.\n"
        "\n"
        "Exit status: 0 every file converted; 1 some files could not be converted\n"
        "or read (each is reported as 'path: description'), or something else was\n"
        "reported (a bad --line-numbers piece, workbook cells cut short); 2 usage\n"
        "error, an output that is one of the inputs, an input that cannot be read\n"
        "(an item file, a --merge shard, a closed standard input), or nothing to\n"
        "do; 3 the results could not be written.\n");
}

}  // namespace plinthor::cli
