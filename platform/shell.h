// Handing files and folders to the desktop: the file manager for a folder,
// the registered application (or a known program on PATH) for a document.
#pragma once

#include <QString>
#include <QStringList>

namespace plinthor::platform {

class Shell {
public:
    virtual ~Shell() = default;
    // Opens `folder` in the file manager; false when nothing could be started.
    virtual bool OpenFolder(const QString& folder) = 0;
    // True when a document of `mimeType` can be opened: an application is
    // registered for it, or one of `programs` is on PATH.
    virtual bool CanOpen(const QString& mimeType, const QStringList& programs) = 0;
    // Opens `file` the same way; false when nothing could be started.
    virtual bool OpenDocument(const QString& file, const QString& mimeType, const QStringList& programs) = 0;
};

class QtShell : public Shell {
public:
    bool OpenFolder(const QString& folder) override;
    bool CanOpen(const QString& mimeType, const QStringList& programs) override;
    bool OpenDocument(const QString& file, const QString& mimeType, const QStringList& programs) override;

private:
    static bool Registered(const QString& mimeType);
    static QString FirstOnPath(const QStringList& programs);
};

}  // namespace plinthor::platform
