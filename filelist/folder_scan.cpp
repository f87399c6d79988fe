#include "filelist/folder_scan.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <deque>
#include <exception>
#include <vector>

#include "platform/paths.h"
#include "platform/system.h"

namespace plinthor {
namespace {

using platform::FolderEntry;
using platform::FolderListing;
using platform::UndecodableFolderEntry;

// Windows hands NTFS folders back in name order whatever the letter case;
// readdir's order is the file system's hash order, which no user expects.
// Only the names a caller keeps are sorted: a folder of 100,000 files has
// few subfolders.
void SortByName(std::vector<QString>& names) {
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
}

bool IsDriveRoot(const QString& folder) { return QFileInfo(folder).isRoot(); }

// Whether a folder may be listed and entered.
bool Enterable(const QString& folder) {
    if (IsDriveRoot(folder)) return true;
    const int a = FileAttributes(folder);
    return a != kFolderHiddenSystem && a != kFolderHiddenSystemLink;
}

QChar Folded(QChar c) { return c.toCaseFolded(); }

// Step labels of the collector, for the error box.
enum CollectorLine {
    kLineNewList = 100,
    kLineEntry = 102,
    kLineEntryYield = 104,
    kLineEntryAttributes = 106,
    kLineListSubfolders = 108,
    kLineSubfolderYield = 110,
    kLineTakeSubfolder = 112,
    kLineDeeper = 114,
    kLineAppend = 116,
    kLineAppendYield = 118,
    kLineAppendAttributes = 120,
};

class Collector {
public:
    explicit Collector(const ScanHooks& hooks) : hooks_(hooks) {}

    bool Abandoned() const { return abandoned_; }

    // Lists the subfolders of each entry of `level` into `next` and removes
    // the entries that cannot be listed. False when the walk was abandoned.
    bool ListLevel(QStringList& level, QStringList& next) {
        line_ = kLineNewList;
        std::vector<qsizetype> unlisted;
        std::vector<FolderEntry> entries;
        std::vector<UndecodableFolderEntry> undecodable;
        std::vector<QString> subfolders;
        for (qsizetype i = 0; i < level.size() && !abandoned_; ++i) {
            const QString entry = level[i];
            try {
                line_ = kLineEntry;
                // Before the folder test, which cannot look at such a path.
                if (platform::PathLengthForLimit(entry) >= kMaxFolderPath) {
                    Skipped(QFile::encodeName(entry), kPathTooLong);
                    continue;
                }
                if (!IsFolder(entry)) continue;
                if (!Yield(kLineEntryYield)) break;
                line_ = kLineEntryAttributes;
                if (!Enterable(entry)) continue;
                line_ = kLineListSubfolders;
                entries.clear();
                undecodable.clear();
                const FolderListing status = platform::ReadFolder(entry, entries, hooks_.skipped ? &undecodable : nullptr);
                if (status == FolderListing::Denied || status == FolderListing::Missing) {
                    unlisted.push_back(i);
                    continue;
                }
                for (const UndecodableFolderEntry& e : undecodable)
                    if (e.folder) Skipped(QFile::encodeName(entry) + e.name + '/', kNameNotInEncoding);
                subfolders.clear();
                for (FolderEntry& e : entries)
                    if (e.folder) subfolders.push_back(std::move(e.name));
                SortByName(subfolders);
                for (const QString& name : subfolders) {
                    if (!Yield(kLineSubfolderYield)) break;
                    line_ = kLineTakeSubfolder;
                    if (name.size() < kMaxFolderName && !HasUnsafeChars(name) && !name.contains(u'?'))
                        next << entry + name + QChar(kPathSeparator);
                }
            } catch (const std::exception& e) {
                Report(QString::fromUtf8(e.what()));
            }
        }
        // One compaction instead of a removal per entry: many unreadable
        // folders must not make the walk quadratic.
        if (!unlisted.empty()) {
            QStringList kept;
            kept.reserve(level.size() - static_cast<qsizetype>(unlisted.size()));
            std::size_t u = 0;
            for (qsizetype i = 0; i < level.size(); ++i) {
                if (u < unlisted.size() && unlisted[u] == i) {
                    ++u;
                    continue;
                }
                kept << level[i];
            }
            level = std::move(kept);
        }
        return !abandoned_;
    }

    // Appends the folders of `level` that are still folders and may be
    // entered.
    void Append(const QStringList& level, QStringList& folders) {
        for (const QString& entry : level) {
            if (abandoned_) return;
            try {
                line_ = kLineAppend;
                if (!IsFolder(entry)) continue;
                if (!Yield(kLineAppendYield)) return;
                line_ = kLineAppendAttributes;
                if (Enterable(entry)) folders << entry;
            } catch (const std::exception& e) {
                Report(QString::fromUtf8(e.what()));
            }
        }
    }

    void SetLine(int line) { line_ = line; }

private:
    bool Yield(int line) {
        line_ = line;
        // A failing yield is reported and the walk goes on, as after any
        // failed step of the collector.
        try {
            if (!hooks_.yield()) abandoned_ = true;
        } catch (const std::exception& e) {
            Report(QString::fromUtf8(e.what()));
        } catch (...) {
            Report(QStringLiteral("Unexpected error"));
        }
        return !abandoned_;
    }

    void Report(const QString& description) {
        if (hooks_.error) hooks_.error(line_, description);
    }

    void Skipped(const QByteArray& path, const QString& reason) {
        if (hooks_.skipped) hooks_.skipped(path, reason);
    }

    const ScanHooks& hooks_;
    int line_ = kLineNewList;
    bool abandoned_ = false;
};

}  // namespace

int FileAttributes(const QString& path) { return platform::FileAttributes(path); }

bool IsFolder(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

bool FileCanBeOpened(const QString& path) { return platform::RegularFileCanBeOpened(path); }

bool HasUnsafeChars(const QString& name) {
    // Taken by code point, not by encoded byte: in UTF-8 every non-ASCII
    // letter has bytes from 128 to 159, and a folder named in Cyrillic is not
    // unsafe.
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u < 32 || (u >= 127 && u <= 159) || u == u'?') return true;
    }
    return QFile::decodeName(QFile::encodeName(name)) != name;
}

bool NameMatches(const QString& name, const QString& pattern) {
    if (pattern == QStringLiteral("*") || pattern == QStringLiteral("*.*")) return true;
    qsizetype n = 0, p = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == u'?' || Folded(pattern[p]) == Folded(name[n]))) {
            ++n;
            ++p;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    return p == pattern.size();
}

namespace {

QStringList MatchingFiles(const QString& folder, const QString& pattern, const ScanHooks& hooks) {
    QString dir = folder;
    if (!dir.endsWith(kPathSeparator)) dir += kPathSeparator;
    std::vector<FolderEntry> entries;
    std::vector<UndecodableFolderEntry> undecodable;
    platform::ReadFolder(dir, entries, hooks.skipped ? &undecodable : nullptr);  // a folder that cannot be listed has no files
    std::vector<QString> matching;
    for (FolderEntry& e : entries)
        if (!e.folder && NameMatches(e.name, pattern)) matching.push_back(std::move(e.name));
    SortByName(matching);
    QStringList names;
    for (QString& name : matching) {
        if (FileCanBeOpened(dir + name)) {
            names << std::move(name);
        } else if (hooks.skipped && !name.startsWith(u'~') && platform::PathLengthForLimit(dir + name) >= kMaxFolderPath) {
            hooks.skipped(QFile::encodeName(dir + name), kPathTooLong);
        }
    }
    // Such a name decodes with replacement characters, which keep its
    // extension: it is one the adders would have taken.
    for (const UndecodableFolderEntry& e : undecodable) {
        const QString shown = QFile::decodeName(e.name);
        if (!e.folder && NameMatches(shown, pattern) && !shown.startsWith(u'~'))
            hooks.skipped(QFile::encodeName(dir) + e.name, kNameNotInEncoding);
    }
    return names;
}

}  // namespace

QStringList ListMatchingFiles(const QString& folder, const QString& pattern) {
    return MatchingFiles(folder, pattern, {});
}

void CollectSubfolders(QStringList& folders, bool recurse, const ScanHooks& hooks) {
    Collector collector(hooks);
    // The levels below `folders`, deepest last. Each is listed once, and
    // each of its folders is tested once before it joins `folders`, however
    // deep the tree.
    std::deque<QStringList> deeper;
    QStringList* level = &folders;
    for (;;) {
        QStringList next;
        if (!collector.ListLevel(*level, next)) return;
        if (next.isEmpty()) break;
        deeper.push_back(std::move(next));
        if (!recurse) break;
        collector.SetLine(kLineDeeper);
        level = &deeper.back();
    }
    for (const QStringList& l : deeper) collector.Append(l, folders);
}

QStringList FolderTree(const QString& folder, const ScanHooks& hooks) {
    QStringList folders{folder + QChar(kPathSeparator)};
    CollectSubfolders(folders, true, hooks);
    return folders;
}

void ForEachTakenFile(const QStringList& tree, const QString& pattern, const ScanHooks& hooks,
                      const std::function<void(const QString&)>& take) {
    for (const QString& entry : tree) {
        if (!hooks.yield()) return;
        const QString folder = entry.chopped(entry.isEmpty() ? 0 : 1);
        const QString prefix = folder + QChar(kPathSeparator);
        for (const QString& name : MatchingFiles(folder, pattern, hooks)) {
            if (name.startsWith(u'~')) continue;
            // ListMatchingFiles has just opened it; no second open test.
            const QString path = prefix + name;
            if (FileAttributes(path) == kFileHiddenArchive) continue;
            take(NormalizePath(path));
        }
    }
}

}  // namespace plinthor
