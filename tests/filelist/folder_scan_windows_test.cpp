// The folder walk on Windows, by the real file attributes: the POSIX twin,
// with links, pipes and modes, is folder_scan_test.cpp.
#include <gtest/gtest.h>

#include <QDir>

#include <windows.h>

#include "filelist/folder_scan.h"
#include "support/temp_tree.h"

namespace plinthor {
namespace {

using testing::TempTree;

// Gives the tree's path for a relative name with backslashes, the form the walk reports and the
// Windows calls accept; an empty name gives the root itself.
QString Native(const TempTree& t, const QString& relative) { return QDir::toNativeSeparators(t.Path(relative)); }

void SetAttributes(const TempTree& t, const QString& relative, DWORD attributes) {
    // SetFileAttributesW replaces the whole attribute set instead of adding to it, so callers pass
    // ARCHIVE alongside HIDDEN or SYSTEM. A failed ASSERT here returns only from this helper, and
    // the failure names the entry.
    ASSERT_TRUE(SetFileAttributesW(Native(t, relative).toStdWString().c_str(), attributes)) << relative.toStdString();
}

// Paths below the tree's root, as the walk writes them.
QStringList Relative(const TempTree& t, const QStringList& paths) {
    QStringList out;
    // The walk writes folders with a trailing backslash, so cutting "root\" maps the root itself
    // to "" and "root\Alpha\" to "Alpha\".
    const QString root = Native(t, {}) + u'\\';
    // A path outside the root is kept but marked "<outside> ", so a wrong path shows up in the
    // failure instead of being trimmed into something that matches.
    for (const QString& p : paths) out << (p.startsWith(root) ? p.mid(root.size()) : u"<outside> "_qs + p);
    return out;
}

QStringList TakenFiles(const TempTree& t) {
    QStringList files;
    // The walk gets the folder list from FolderTree, matches "*.rtf" and passes each absolute path
    // to the callback in the order it reports them; the third argument is left empty.
    ForEachTakenFile(FolderTree(Native(t, {})), u"*.rtf"_qs, {}, [&](const QString& p) { files << p; });
    return Relative(t, files);
}

TEST(FolderScanOnWindows, WalksBreadthFirstInNameOrderWhateverTheLetterCase) {
    TempTree t;
    t.File(u"top.rtf"_qs);
    t.File(u"beta/b.rtf"_qs);
    t.File(u"beta/deeper/c.rtf"_qs);
    t.File(u"Alpha/a.rtf"_qs);
    t.File(u"Alpha/inner/E.RTF"_qs);
    // Each depth is listed before the next: the root, then "Alpha" and "beta", then their
    // subfolders in the same order as their parents.
    EXPECT_EQ(Relative(t, FolderTree(Native(t, {}))),
              (QStringList{"", "Alpha\\", "beta\\", "Alpha\\inner\\", "beta\\deeper\\"}));
    // Files follow their folders, so the root's top.rtf comes first. E.RTF matches "*.rtf" even
    // though its extension is upper case.
    EXPECT_EQ(TakenFiles(t),
              (QStringList{"top.rtf", "Alpha\\a.rtf", "beta\\b.rtf", "Alpha\\inner\\E.RTF", "beta\\deeper\\c.rtf"}));
}

TEST(FolderScanOnWindows, TakesFilesByTheirRealAttributes) {
    TempTree t;
    // The plain hidden case is skipped, but HIDDEN together with READONLY or SYSTEM is taken. So
    // is SYSTEM alone, and so is a leading dot. A leading "~" is refused even with plain
    // attributes.
    const struct {
        const char* name;
        DWORD attributes;
        bool taken;
    } cases[] = {
        {"plain.rtf", FILE_ATTRIBUTE_ARCHIVE, true},
        {"UPPER.RTF", FILE_ATTRIBUTE_ARCHIVE, true},
        {"~lock.rtf", FILE_ATTRIBUTE_ARCHIVE, false},
        {"hidden.rtf", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE, false},  // exactly 34
        {"hidden-read-only.rtf", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY, true},
        {"hidden-system.rtf", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_SYSTEM, true},
        {"system.rtf", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE, true},
        {".dotted.rtf", FILE_ATTRIBUTE_ARCHIVE, true},  // a dot hides nothing here
        {"notes.txt", FILE_ATTRIBUTE_ARCHIVE, false},
    };
    for (const auto& c : cases) {
        // The file must exist before its attributes can be set, so creating it and setting them go
        // in this order.
        t.File(QString::fromLatin1(c.name));
        SetAttributes(t, QString::fromLatin1(c.name), c.attributes);
    }
    t.Folder(u"folder.rtf"_qs);  // a folder is no file, whatever its name
    // All cases share one walk, so each check below also shows that no entry affected another.
    const QStringList taken = TakenFiles(t);
    for (const auto& c : cases) EXPECT_EQ(taken.contains(QString::fromLatin1(c.name)), c.taken) << c.name;
    EXPECT_FALSE(taken.contains(u"folder.rtf"_qs));
    // The usual Windows delete fails on read-only files, so every entry is set back to NORMAL
    // before the tree is removed.
    for (const auto& c : cases) SetAttributes(t, QString::fromLatin1(c.name), FILE_ATTRIBUTE_NORMAL);
}

// A folder is skipped only with HIDDEN and SYSTEM together. A name outside the ANSI code page also
// skips the folder, and everything below it goes with it.
TEST(FolderScanOnWindows, SkipsHiddenSystemFoldersAndNamesTheAnsiCodePageLacks) {
    TempTree t;
    const struct {
        QString folder;
        DWORD attributes;
        bool entered;
    } cases[] = {
        {u"plain"_qs, FILE_ATTRIBUTE_NORMAL, true},
        {u"hidden"_qs, FILE_ATTRIBUTE_HIDDEN, true},
        {u"system"_qs, FILE_ATTRIBUTE_SYSTEM, true},
        {u"hidden system"_qs, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, false},  // 22
        {u"read-only"_qs, FILE_ATTRIBUTE_READONLY, true},
        {u"Café"_qs, FILE_ATTRIBUTE_NORMAL, true},          // in Windows-1252
        {u"Отчёты 報告"_qs, FILE_ATTRIBUTE_NORMAL, false},  // outside it: skipped with all below
    };
    for (const auto& c : cases) {
        // Each folder gets one file and one file a level deeper, so a skip is seen to cover the
        // whole subtree and not just the folder's own files.
        t.File(c.folder + u"/f.rtf"_qs);
        t.File(c.folder + u"/below/g.rtf"_qs);
        // Attributes go on the folder only after its contents exist, so creating them is not
        // affected by a read-only or hidden parent.
        SetAttributes(t, c.folder, c.attributes);
    }
    const QStringList taken = TakenFiles(t);
    for (const auto& c : cases) {
        // The walk writes paths with backslashes, so the expected names are built that way.
        EXPECT_EQ(taken.contains(c.folder + u"\\f.rtf"_qs), c.entered) << c.folder.toStdString();
        EXPECT_EQ(taken.contains(c.folder + u"\\below\\g.rtf"_qs), c.entered) << c.folder.toStdString();
    }
    // Each folder is set back to NORMAL so the tree can be removed afterwards.
    for (const auto& c : cases) SetAttributes(t, c.folder, FILE_ATTRIBUTE_NORMAL);
}

TEST(FolderScanOnWindows, FoldersAtTheSystemsPathLimitAreNotExamined) {
    // The subfolders of a folder path of MAX_PATH (260) characters or more
    // are not looked for; those of one just below still are.
    TempTree t;
    const QString root = Native(t, {});
    // Builds the folder path from 11-character "abcdefghij\" segments while there is room, then
    // pads a last segment with 'x'. For a 40-character root and length 260, 19 segments (209
    // characters) are added and 9 'x's follow: 40 + 1 + 209 + 9 + 1 = 260.
    const auto nested = [&](qsizetype length) {
        QString relative;
        while (root.size() + 1 + relative.size() < length - 12) relative += u"abcdefghij\\"_qs;
        relative += QString(length - 1 - root.size() - 1 - relative.size(), u'x');
        return relative;  // root\relative\ is `length` characters long
    };
    // One folder path just under the limit and one exactly at it, so the test pins the boundary on
    // both sides.
    const QString shorter = nested(kMaxFolderPath - 1);
    const QString longest = nested(kMaxFolderPath);
    // Each probe file sits in a "sub" folder below its long folder. It can be found only if the
    // walk looks for the long folder's subfolders.
    for (const QString& folder : {shorter, longest}) t.File(QDir::fromNativeSeparators(folder) + u"/sub/in.rtf"_qs);
    const QStringList taken = TakenFiles(t);
    // On failure, every taken path is printed one per line, so it shows where the walk stopped.
    EXPECT_TRUE(taken.contains(shorter + u"\\sub\\in.rtf"_qs)) << taken.join(u'\n').toStdString();
    EXPECT_FALSE(taken.contains(longest + u"\\sub\\in.rtf"_qs)) << taken.join(u'\n').toStdString();
}

TEST(FolderScanOnWindows, FoldersReachedThroughALinkAreNotWalkedInto) {
    // The folder a link leads to may be anywhere, even above the link: its
    // files come in only by their own path.
    TempTree t;
    t.File(u"real/in.rtf"_qs);
    t.Folder(u"inside"_qs);
    const std::wstring target = Native(t, u"real"_qs).toStdWString();
    const std::wstring link = Native(t, u"inside/linked"_qs).toStdWString();
    // Both flags are needed to make a directory link without elevation. If the system refuses, the
    // test is skipped instead of failing.
    if (!CreateSymbolicLinkW(link.c_str(), target.c_str(),
                             SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
        GTEST_SKIP() << "this system made no symbolic link (error " << GetLastError() << ")";
    // Wine 8 says yes and makes none.
    if (GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "the symbolic link is not there";
    // The walk lists "inside\" but not the link "inside\linked\", and lists "real\" only once,
    // under its own path.
    EXPECT_EQ(Relative(t, FolderTree(Native(t, {}))), (QStringList{"", "inside\\", "real\\"}));
    // The file reached through the link is reported once, by its real path.
    EXPECT_EQ(TakenFiles(t), QStringList{u"real\\in.rtf"_qs});
    // RemoveDirectoryW on a directory symbolic link removes the link itself and not the folder it
    // points to.
    RemoveDirectoryW(link.c_str());
}

}  // namespace
}  // namespace plinthor
