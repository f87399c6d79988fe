#include "platform/system.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace plinthor::platform {

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) != 0; }

bool GiveNewFilePermissions(const QString& path) {
    // umask can only be read by setting it; put it back at once.
    const mode_t mask = umask(0);
    umask(mask);
    return chmod(QFile::encodeName(path).constData(), 0666 & ~mask) == 0;
}

}  // namespace plinthor::platform
