// Handing files and folders to the desktop: the file manager for a folder,
// the registered application (or a known program on PATH) for a document.
//
// Starting a program is not the same as showing the file: a program that
// cannot open a window ends at once with an error. So the program started is
// watched for a few seconds, and if it ends with an error then, `failed`
// hears why (later, from the event loop); a program still running by then is
// taken to show the file.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace plinthor::gui {

using ShellFailure = std::function<void(const QString& why)>;

class Shell {
public:
    virtual ~Shell() = default;
    // Opens `folder` in the file manager; false when nothing could be started.
    virtual bool OpenFolder(const QString& folder, const ShellFailure& failed) = 0;
    // True when a document of `mimeType` can be opened: an application is
    // registered for it, or one of `programs` is on PATH.
    virtual bool CanOpen(const QString& mimeType, const QStringList& programs) = 0;
    // Opens `file` the same way; false when nothing could be started.
    virtual bool OpenDocument(const QString& file, const QString& mimeType, const QStringList& programs,
                              const ShellFailure& failed) = 0;
};

class QtShell : public Shell {
public:
    bool OpenFolder(const QString& folder, const ShellFailure& failed) override;
    bool CanOpen(const QString& mimeType, const QStringList& programs) override;
    bool OpenDocument(const QString& file, const QString& mimeType, const QStringList& programs,
                      const ShellFailure& failed) override;

    // How long a program started is watched.
    static constexpr int kWatchMs = 5000;

private:
    static bool Registered(const QString& mimeType);
    static QString FirstOnPath(const QStringList& programs);
    // Starts `program` with `arguments` and watches it; false when it could
    // not be started.
    static bool StartWatched(const QString& program, const QStringList& arguments, const ShellFailure& failed);
};

}  // namespace plinthor::gui
