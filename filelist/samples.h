// The example files that come with the program: where their folder is, and
// the record of them kept (scrambled) in the settings store.
#pragma once

#include <QString>
#include <QStringList>

namespace plinthor {

inline const QString kSamplesFolderName = QStringLiteral("Samples");
// The key the record is scrambled with.
inline const QString kSnapshotScrambleKey = QStringLiteral("lanterns");

// The folder of the example files: "Samples" beside the program, else the
// installed data folder (found relative to the program first, so a moved
// installation still finds its own). Empty when neither exists.
QString FindSamplesFolder(const QString& programFolder);

// The full paths of the files in `samplesFolder` (every file, whatever its
// extension; subfolders are not looked into), joined by "|" with none at the
// end. Empty when there are none.
QString MakeSampleRecord(const QString& samplesFolder);

}  // namespace plinthor
