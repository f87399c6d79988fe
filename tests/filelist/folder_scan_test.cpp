// The folder walk and its file tests on real temporary folder trees.
#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "filelist/folder_scan.h"
#include "temp_tree.h"

namespace plinthor {
namespace {

using testing::TempTree;

// Paths relative to the tree's root, so expectations read as the tree.
QStringList Relative(const TempTree& tree, const QStringList& paths) {
    // Paths not under the root come out prefixed with "<outside> ", which is why the "--" marker
    // pushed into one result reads as "<outside> --". The root itself, given with its trailing
    // separator, becomes "".
    QStringList out;
    const QString root = tree.Root() + u'/';
    for (const QString& p : paths) out << (p.startsWith(root) ? p.mid(root.size()) : QStringLiteral("<outside> ") + p);
    return out;
}

// The same hooks are used both to build the folder list and to walk it, so a yield or skipped hook
// sees both passes.
QStringList TakenFiles(const QString& folder, const QString& pattern, const ScanHooks& hooks = {}) {
    QStringList files;
    ForEachTakenFile(FolderTree(folder, hooks), pattern, hooks, [&](const QString& p) { files << p; });
    return files;
}

TEST(FolderScan, WalksBreadthFirstByDepthInNameOrder) {
    TempTree t;
    t.File(QStringLiteral("top.rtf"));
    t.File(QStringLiteral("beta/b.rtf"));
    t.File(QStringLiteral("beta/deeper/c.rtf"));
    t.File(QStringLiteral("beta/deeper/deepest/d.rtf"));
    t.File(QStringLiteral("Alpha/a.rtf"));
    t.File(QStringLiteral("Alpha/inner/e.rtf"));
    t.Folder(QStringLiteral("gamma"));

    // Breadth first: the root, then every folder one level down, then every folder two levels
    // down, and so on. Folder names carry a trailing separator. The empty "gamma" is still listed.
    EXPECT_EQ(Relative(t, FolderTree(t.Root())),
              (QStringList{"", "Alpha/", "beta/", "gamma/", "Alpha/inner/", "beta/deeper/", "beta/deeper/deepest/"}));
    // Files come folder by folder in the tree's order, so top.rtf in the root comes first and
    // d.rtf, three levels down, comes last.
    EXPECT_EQ(Relative(t, TakenFiles(t.Root(), QStringLiteral("*.rtf"))),
              (QStringList{"top.rtf", "Alpha/a.rtf", "beta/b.rtf", "Alpha/inner/e.rtf", "beta/deeper/c.rtf",
                           "beta/deeper/deepest/d.rtf"}));
}

TEST(FolderScan, WithoutRecursionTakesOneLevelBelowEveryEntry) {
    TempTree t;
    t.Folder(QStringLiteral("one/a/deep"));
    t.Folder(QStringLiteral("two/b"));
    QStringList folders{t.Path(QStringLiteral("one/")), t.Path(QStringLiteral("two/"))};
    // With recursion off, each entry's direct subfolders are appended after the existing entries,
    // in entry order. "one/a/deep/" is one level too far and is not added.
    CollectSubfolders(folders, false);
    EXPECT_EQ(Relative(t, folders), (QStringList{"one/", "two/", "one/a/", "two/b/"}));
}

TEST(FolderScan, TakesFilesByTheAddingRules) {
    TempTree t;
    struct Case {
        const char* name;
        bool taken;
    };
    const Case cases[] = {
        {"plain.rtf", true},
        {"UPPER.RTF", true},       // the extension matches whatever its case
        {"mixed.Rtf", true},
        {"~lock.rtf", false},      // never a "~" name
        {"~$draft.rtf", false},
        {"notes.txt", false},
        {"rtf", false},
        {"copy.rtf.bak", false},
        {".writable.rtf", false},  // hidden + archive (34)
        {".readonly.rtf", true},   // hidden + archive + read-only (35)
        {"readonly.rtf", true},
        {"dangling.rtf", false},   // cannot be opened, even by root
        {"link.rtf", true},        // a link to a file is opened through
        {"pipe.rtf", false},       // not a file; must not block the walk
    };
    // Every name is created in the root, except the link target, which sits in "target/". Its .txt
    // name never matches, so only the link's own name decides whether it is taken.
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        if (name == u"dangling.rtf") t.Link(name, t.Path(QStringLiteral("missing.rtf")));
        else if (name == u"link.rtf") t.Link(name, t.File(QStringLiteral("target/inside.txt")));
        else if (name == u"pipe.rtf") t.Fifo(name);
        else t.File(name);
    }
    // The modes must be set before the walk, because the attribute value that decides whether a
    // dotted name is taken depends on the read-only bit.
    t.Mode(QStringLiteral(".readonly.rtf"), 0444);
    t.Mode(QStringLiteral("readonly.rtf"), 0444);
    // A folder whose name matches the pattern must still not be reported as a file.
    t.Folder(QStringLiteral("folder.rtf"));  // a folder is no file, whatever its name

    const QStringList taken = Relative(t, TakenFiles(t.Root(), QStringLiteral("*.rtf")));
    for (const Case& c : cases)
        EXPECT_EQ(taken.contains(QString::fromLatin1(c.name)), c.taken) << c.name;
    EXPECT_FALSE(taken.contains(QStringLiteral("folder.rtf")));
}

TEST(FolderScan, EntersHiddenFoldersAndSkipsUnsafeNamesWithEverythingBelow) {
    TempTree t;
    struct Case {
        QString folder;
        bool entered;
    };
    const Case cases[] = {
        {QStringLiteral(".dotted"), true},
        {QStringLiteral("~tilde"), true},  // only file names are tested for "~"
        {QStringLiteral("Отчёты 報告"), true},
        {QStringLiteral("a?b"), false},
        {QStringLiteral("tab\there"), false},
        {QStringLiteral("bell\x07"), false},
        {QStringLiteral("del\x7f"), false},
        {QStringLiteral("c1\u0085x"), false},
        {QStringLiteral("nbsp\u00a0ok"), true},
    };
    for (const Case& c : cases) {
        // Each folder gets one file at its own level and one a level below, so a rejected folder
        // is shown to drop its whole subtree, not just its own files.
        t.File(c.folder + QStringLiteral("/f.rtf"));
        t.File(c.folder + QStringLiteral("/below/g.rtf"));
    }
    // A name whose bytes are not UTF-8 cannot be named by a path the program
    // can use: skipped with everything below it.
    const QByteArray rawFolder = QFile::encodeName(t.Root()) + "/bad\xff\xfe";
    ASSERT_EQ(::mkdir(rawFolder.constData(), 0755), 0);
    const int fd = ::open((rawFolder + "/h.rtf").constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);

    const QStringList taken = Relative(t, TakenFiles(t.Root(), QStringLiteral("*.rtf")));
    for (const Case& c : cases) {
        EXPECT_EQ(taken.contains(c.folder + QStringLiteral("/f.rtf")), c.entered) << c.folder.toStdString();
        EXPECT_EQ(taken.contains(c.folder + QStringLiteral("/below/g.rtf")), c.entered) << c.folder.toStdString();
    }
    // The rejected folder must appear neither in the folder list nor, through its file, among the
    // taken files.
    for (const QString& folder : FolderTree(t.Root())) EXPECT_FALSE(folder.contains(u"bad")) << folder.toStdString();
    for (const QString& file : taken) EXPECT_FALSE(file.contains(u"h.rtf")) << file.toStdString();
}

TEST(FolderScan, DoesNotFollowLinksToFoldersSoALoopEnds) {
    TempTree t;
    TempTree elsewhere;
    elsewhere.File(QStringLiteral("outside.rtf"));
    t.File(QStringLiteral("sub/in.rtf"));
    // Both links form cycles: "up" leads back to the root and "self" to its own folder. Following
    // either would make the walk endless.
    t.Link(QStringLiteral("sub/up"), t.Root());              // a loop back to the root
    t.Link(QStringLiteral("sub/self"), t.Path(QStringLiteral("sub")));
    t.Link(QStringLiteral("away"), elsewhere.Root());

    // Should links be followed, the walk is cut short instead of hanging the
    // test: it never needs more than a few yields here.
    int yields = 0;
    ScanHooks bounded;
    // The budget of 1000 yields only guards the test; a walk that does not follow links uses a
    // handful.
    bounded.yield = [&] { return ++yields < 1000; };
    EXPECT_EQ(Relative(t, FolderTree(t.Root(), bounded)), (QStringList{"", "sub/"}));
    // "*.*" matches any name, including the links' dot-less names, yet the links to folders are
    // still not taken as files.
    EXPECT_EQ(Relative(t, TakenFiles(t.Root(), QStringLiteral("*.*"), bounded)), (QStringList{"sub/in.rtf"}));
    EXPECT_LT(yields, 1000);
}

TEST(FolderScan, WalksDeepTreesWithoutTheWindowsPathLimit) {
    TempTree t;
    QString relative = QStringLiteral("d");
    // 600 levels of "d/" give paths of about 1200 characters, plus the root.
    constexpr int kDepth = 600;  // paths far beyond 260 characters
    for (int i = 1; i < kDepth; ++i) relative += QStringLiteral("/d");
    t.File(relative + QStringLiteral("/bottom.rtf"));
    t.File(QStringLiteral("d/d/middle.rtf"));

    const QStringList tree = FolderTree(t.Root());
    // The root plus 600 nested folders.
    EXPECT_EQ(tree.size(), kDepth + 1);
    const QStringList files = Relative(t, TakenFiles(t.Root(), QStringLiteral("*.rtf")));
    // Breadth first, middle.rtf at depth two is taken before bottom.rtf at depth 600.
    EXPECT_EQ(files, (QStringList{"d/d/middle.rtf", relative + QStringLiteral("/bottom.rtf")}));
}

TEST(FolderScan, AFolderWithATrailingSeparatorGivesCleanPaths) {
    TempTree t;
    t.File(QStringLiteral("a/x.rtf"));
    t.File(QStringLiteral("y.rtf"));
    // A root given with a trailing separator must not give doubled separators, or Relative would
    // not strip the root from the results.
    EXPECT_EQ(Relative(t, TakenFiles(t.Root() + u'/', QStringLiteral("*.rtf"))), (QStringList{"y.rtf", "a/x.rtf"}));
}

TEST(FolderScan, AFolderThatCannotBeListedIsDroppedAndAFileThatCannotBeOpenedIsSkipped) {
    TempTree t;
    t.File(QStringLiteral("open/a.rtf"));
    t.File(QStringLiteral("locked/b.rtf"));
    t.File(QStringLiteral("locked/inner/c.rtf"));
    t.File(QStringLiteral("unreadable.rtf"));
    t.File(QStringLiteral("readable.rtf"));
    t.Mode(QStringLiteral("locked"), 0);
    t.Mode(QStringLiteral("unreadable.rtf"), 0);

    const QString root = t.Root();
    // Run as an unprivileged user because root ignores mode 0. If no such switch is possible, the
    // test is skipped rather than passing on meaningless results.
    const auto result = testing::RunUnprivileged([root] {
        QStringList out = FolderTree(root);
        out << QStringLiteral("--");
        ForEachTakenFile(FolderTree(root), QStringLiteral("*.rtf"), {}, [&](const QString& p) { out << p; });
        return out;
    });
    if (!result) GTEST_SKIP() << "cannot switch to an unprivileged user here";
    // "locked/" is absent along with "locked/inner/", since neither can be listed. unreadable.rtf
    // is passed over, while readable.rtf and open/a.rtf are taken.
    EXPECT_EQ(Relative(t, *result), (QStringList{"", "open/", "<outside> --", "readable.rtf", "open/a.rtf"}));

    // The same folder list with the chosen folder itself locked: it is
    // removed, so nothing at all is scanned.
    t.Mode(QString(), 0);
    const auto locked = testing::RunUnprivileged([root] { return FolderTree(root); });
    // Permissions are restored before the ASSERT, so the temporary tree can be removed even if the
    // check fails.
    t.Mode(QString(), 0755);
    ASSERT_TRUE(locked);
    EXPECT_TRUE(locked->isEmpty()) << locked->join(u' ').toStdString();
}

// Names the system's encoding cannot carry, and paths longer than the
// system opens, cannot be taken: the window's walk passes them by as the
// description says; a caller that asks hears of each, with its reason.
TEST(FolderScan, WhatCannotBeTakenIsToldToWhoeverAsks) {
    TempTree t;
    t.File(QStringLiteral("ok.rtf"));
    const QByteArray root = QFile::encodeName(t.Root());
    // Raw byte names are created with open(), as a QString cannot name them. Only the .rtf file
    // and the folder appear in the expected reports; "other\xe9.doc" does not.
    for (const char* name : {"/bad\xff.rtf", "/other\xe9.doc"}) {
        const int fd = open((root + name).constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        close(fd);
    }
    ASSERT_EQ(mkdir((root + "/sub\xe9").constData(), 0755), 0);

    EXPECT_EQ(Relative(t, TakenFiles(t.Root(), QStringLiteral("*.rtf"))), QStringList{u"ok.rtf"_qs});
    std::vector<std::pair<QByteArray, QString>> skipped;
    ScanHooks hooks;
    // Reports carry the raw path bytes, since these names cannot be held in a QString; folders are
    // reported with a trailing separator.
    hooks.skipped = [&](const QByteArray& path, const QString& reason) { skipped.emplace_back(path, reason); };
    EXPECT_EQ(Relative(t, TakenFiles(t.Root(), QStringLiteral("*.rtf"), hooks)), QStringList{u"ok.rtf"_qs});
    // Sorted because the order in which reports arrive is not pinned.
    std::sort(skipped.begin(), skipped.end());
    const std::vector<std::pair<QByteArray, QString>> expected{
        {root + "/bad\xff.rtf", kNameNotInEncoding},
        {root + "/sub\xe9/", kNameNotInEncoding},
    };
    EXPECT_EQ(skipped, expected);
    // (Paths too long for the system: tests/cli/batch_safety_test.cpp.)
    // The temporary folder cannot remove names it cannot decode.
    unlink((root + "/bad\xff.rtf").constData());
    unlink((root + "/other\xe9.doc").constData());
    rmdir((root + "/sub\xe9").constData());
}

TEST(FolderScan, YieldsPerFolderAndStopsWhenAbandoned) {
    TempTree t;
    for (const char* f : {"a/1.rtf", "b/2.rtf", "c/3.rtf", "c/d/4.rtf"}) t.File(QString::fromLatin1(f));

    int yields = 0;
    ScanHooks counting;
    counting.yield = [&] { return ++yields, true; };
    EXPECT_EQ(TakenFiles(t.Root(), QStringLiteral("*.rtf"), counting).size(), 4);
    // Five folders exist (the root, a, b, c and c/d), so at least five yields are expected.
    EXPECT_GE(yields, 5);  // at least once per folder

    for (int allowed : {0, 3, 8}) {
        int left = allowed;
        ScanHooks abandoning;
        // One counter spans both FolderTree and ForEachTakenFile, so the budget used by the tree
        // walk is no longer there for the file pass. Even with 8 allowed, fewer than all 4 files
        // come out.
        abandoning.yield = [&] { return left-- > 0; };
        QStringList files;
        const QStringList tree = FolderTree(t.Root(), abandoning);
        ForEachTakenFile(tree, QStringLiteral("*.rtf"), abandoning, [&](const QString& p) { files << p; });
        EXPECT_LT(files.size(), 4) << "allowed " << allowed;
    }
}

TEST(FolderScan, AFailingStepIsReportedWithItsLabelAndTheWalkGoesOn) {
    TempTree t;
    t.File(QStringLiteral("a/b/1.rtf"));
    int calls = 0;
    std::vector<std::pair<int, QString>> errors;
    ScanHooks hooks;
    hooks.yield = [&]() -> bool {
        // Only the first yield throws. The error hook receives a label and the exception's
        // message, and the walk then goes on to list the whole tree.
        if (++calls == 1) throw std::runtime_error("the window went away");
        return true;
    };
    hooks.error = [&](int line, const QString& d) { errors.emplace_back(line, d); };
    EXPECT_EQ(Relative(t, FolderTree(t.Root(), hooks)), (QStringList{"", "a/", "a/b/"}));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].first, 104);
    EXPECT_EQ(errors[0].second, QStringLiteral("the window went away"));
}

TEST(FileTests, AttributesMapOntoTheWindowsValues) {
    TempTree t;
    t.File(QStringLiteral("plain.rtf"));
    t.File(QStringLiteral(".dot.rtf"));
    t.File(QStringLiteral(".dotro.rtf"));
    t.File(QStringLiteral("ro.rtf"));
    t.Mode(QStringLiteral(".dotro.rtf"), 0444);
    t.Mode(QStringLiteral("ro.rtf"), 0444);
    t.Folder(QStringLiteral("folder"));
    t.Folder(QStringLiteral(".hiddenfolder"));
    t.Link(QStringLiteral("link.rtf"), t.Path(QStringLiteral("plain.rtf")));
    const struct {
        const char* path;
        int attributes;
    } cases[] = {
        {"plain.rtf", 32},  {".dot.rtf", 34}, {".dotro.rtf", 35}, {"ro.rtf", 33},       {"folder", 16},
        {"folder/", 16},    {".hiddenfolder", 18}, {"link.rtf", 1056}, {"missing", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileAttributes(t.Path(QString::fromLatin1(c.path))), c.attributes) << c.path;
    EXPECT_EQ(FileAttributes(QString()), -1);
}

TEST(FileTests, IsFolderAndFileCanBeOpened) {
    TempTree t;
    t.File(QStringLiteral("file.rtf"));
    t.Folder(QStringLiteral("folder"));
    t.Link(QStringLiteral("folderlink"), t.Path(QStringLiteral("folder")));
    t.Link(QStringLiteral("filelink"), t.Path(QStringLiteral("file.rtf")));
    t.Link(QStringLiteral("dangling"), t.Path(QStringLiteral("gone")));
    t.Fifo(QStringLiteral("pipe"));
    const struct {
        const char* path;
        bool folder, opens;
    } cases[] = {
        {"file.rtf", false, true},   {"folder", true, false},    {"folder/", true, false},
        {"folderlink", true, false}, {"filelink", false, true},  {"dangling", false, false},
        {"pipe", false, false},      {"missing", false, false},
    };
    for (const auto& c : cases) {
        const QString path = t.Path(QString::fromLatin1(c.path));
        EXPECT_EQ(IsFolder(path), c.folder) << c.path;
        EXPECT_EQ(FileCanBeOpened(path), c.opens) << c.path;
    }
    EXPECT_FALSE(IsFolder(QString()));
    EXPECT_FALSE(FileCanBeOpened(QString()));
    // A path the system's encoding cannot represent names no file.
    EXPECT_FALSE(FileCanBeOpened(t.Path(QStringLiteral("file")) + QChar(0xD800) + QStringLiteral(".rtf")));
}

TEST(FileTests, HasUnsafeChars) {
    const struct {
        QString name;
        bool unsafe;
    } cases[] = {
        {QString(), false},
        {QStringLiteral("Reports 2024"), false},
        {QStringLiteral("Отчёты"), false},  // its UTF-8 bytes lie in 128..159, its characters do not
        {QStringLiteral("報告"), false},
        {QStringLiteral("\u00a0\u00ff"), false},
        {QStringLiteral("a?"), true},
        {QStringLiteral("\x1f"), true},
        {QStringLiteral("\x7f"), true},
        {QStringLiteral("\u0080"), true},
        {QStringLiteral("\u009f"), true},
        {QString(QChar(0xDC00)), true},  // a lone surrogate: no encoding can carry it
    };
    for (const auto& c : cases) EXPECT_EQ(HasUnsafeChars(c.name), c.unsafe) << c.name.toStdString();
}

TEST(FileTests, NameMatchesIsCaseInsensitiveWildcard) {
    const struct {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"a.rtf", "*.rtf", true},      {"A.RTF", "*.rtf", true},     {"a.rtf.bak", "*.rtf", false},
        {"rtf", "*.rtf", false},       {".rtf", "*.rtf", true},      {"noext", "*.*", true},
        {"anything", "*", true},       {"ab.txt", "a?.TXT", true},   {"abc.txt", "a?.txt", false},
        {"x.r.rtf", "*.rtf", true},    {"a.rtfx", "*.rtf", false},   {"", "*.rtf", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameMatches(QString::fromLatin1(c.name), QString::fromLatin1(c.pattern)), c.match)
            << c.name << " / " << c.pattern;
}

TEST(FileTests, ListMatchingFilesGivesNamesInOrderAndNothingForAMissingFolder) {
    TempTree t;
    for (const char* f : {"b.rtf", "A.rtf", "c.txt", ".h.rtf", "sub/d.rtf"}) t.File(QString::fromLatin1(f));
    // Only names come back, not paths, and only from the folder itself: sub/d.rtf is absent, while
    // the dotted .h.rtf is included.
    EXPECT_EQ(ListMatchingFiles(t.Root(), QStringLiteral("*.rtf")), (QStringList{".h.rtf", "A.rtf", "b.rtf"}));
    EXPECT_EQ(ListMatchingFiles(t.Root() + u'/', QStringLiteral("*.*")),
              (QStringList{".h.rtf", "A.rtf", "b.rtf", "c.txt"}));
    // A missing folder gives an empty list rather than a failure, as does a folder with no
    // matching name.
    EXPECT_TRUE(ListMatchingFiles(t.Path(QStringLiteral("missing")), QStringLiteral("*.*")).isEmpty());
    EXPECT_TRUE(ListMatchingFiles(t.Path(QStringLiteral("sub")), QStringLiteral("*.txt")).isEmpty());
}

}  // namespace
}  // namespace plinthor
