/*
 * Finds the folder of the example files and turns its files into one record string; only files
 * that ListMatchingFiles accepts (openable, in case-insensitive name order) enter the record.
 */
#include "filelist/samples.h"

#include <QDir>
#include <QFileInfo>

#include "filelist/folder_scan.h"
#include "platform/paths.h"

namespace plinthor {

QString FindSamplesFolder(const QString& programFolder) {
    const QStringList candidates{
        programFolder + u'/' + kSamplesFolderName,
        programFolder + u'/' + QStringLiteral(PLINTHOR_SAMPLES_FROM_BINDIR),
        QStringLiteral(PLINTHOR_SAMPLES_INSTALLED),
    };
    // The first candidate that exists as a folder wins, cleaned and given native separators.
    for (const QString& c : candidates)
        if (QFileInfo(c).isDir()) return QDir::toNativeSeparators(QDir::cleanPath(c));
    return {};
}

QString MakeSampleRecord(const QString& samplesFolder) {
    QStringList paths;
    for (const QString& name : ListMatchingFiles(samplesFolder, QStringLiteral("*.*")))
        paths << samplesFolder + QChar(kPathSeparator) + name;
    return paths.join(u'|');
}

}  // namespace plinthor
