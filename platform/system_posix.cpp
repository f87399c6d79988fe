#include "platform/system.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace plinthor::platform {

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) != 0; }

bool GiveNewFilePermissions(const QString& path) {
    // umask can only be read by setting it; put it back at once.
    const mode_t mask = umask(0);
    umask(mask);
    return chmod(QFile::encodeName(path).constData(), 0666 & ~mask) == 0;
}

bool ReplaceFile(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

QString LastErrorText() { return QString::fromLocal8Bit(std::strerror(errno)); }

}  // namespace plinthor::platform
