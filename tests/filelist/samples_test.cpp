// Finding the sample folder and the record of its files.
#include <gtest/gtest.h>

#include <QDir>

#include "filelist/samples.h"
#include "platform/paths.h"
#include "support/temp_tree.h"

namespace plinthor {
namespace {

TEST(Samples, RecordHoldsEveryFileOfTheFolderButNoSubfolder) {
    testing::TempTree t;
    const QString folder = t.Folder(QStringLiteral("Samples"));
    // An empty folder gives an empty record.
    EXPECT_EQ(MakeSampleRecord(folder), QString());
    t.File(QStringLiteral("Samples/b-letter.rtf"));
    t.File(QStringLiteral("Samples/a-readme.txt"));
    // A dot file is still recorded, and the file in "inner" is not, because the record lists only
    // the folder's own files.
    t.File(QStringLiteral("Samples/.hidden"));
    t.File(QStringLiteral("Samples/inner/skipped.rtf"));
    const QString in = folder + QChar(kPathSeparator);
    // The full paths are joined by '|' in name order ('.' before 'a' before 'b'), with no
    // separator after the last.
    EXPECT_EQ(MakeSampleRecord(folder), in + u".hidden|"_qs + in + u"a-readme.txt|"_qs + in + u"b-letter.rtf"_qs);
}

TEST(Samples, FolderBesideTheProgramComesBeforeTheInstalledOne) {
    testing::TempTree t;
    const QString program = t.Folder(QStringLiteral("prefix/bin"));
    // The installed folder's position relative to the program folder comes from a build-time
    // define, so the test works for any prefix.
    const QString installed = QDir::cleanPath(program + u'/' + QStringLiteral(PLINTHOR_SAMPLES_FROM_BINDIR));
    const QString beside = program + QStringLiteral("/Samples");

    // What is found when neither folder exists depends on whether the build's install location
    // exists on this machine.
    const QString fallback = QFileInfo(QStringLiteral(PLINTHOR_SAMPLES_INSTALLED)).isDir()
                                 ? QDir::cleanPath(QStringLiteral(PLINTHOR_SAMPLES_INSTALLED))
                                 : QString();
    // Found folders are written the system's way.
    EXPECT_EQ(FindSamplesFolder(program), QDir::toNativeSeparators(fallback));
    // Creating the folders one at a time shows the order of preference: the installed folder wins
    // over the fallback, and the one beside the program wins over both.
    ASSERT_TRUE(QDir().mkpath(installed));
    EXPECT_EQ(FindSamplesFolder(program), QDir::toNativeSeparators(installed));
    ASSERT_TRUE(QDir().mkpath(beside));
    EXPECT_EQ(FindSamplesFolder(program), QDir::toNativeSeparators(beside));
}

}  // namespace
}  // namespace plinthor
