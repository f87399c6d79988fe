// The few operating-system calls Qt does not wrap, behind plain functions:
// system_posix.cpp holds their POSIX bodies, so a port to another system
// replaces that one file.
#pragma once

#include <QString>

namespace plinthor::platform {

// True when standard error is a terminal (a progress line can be redrawn).
bool StandardErrorIsTerminal();

// Gives the file at `path` the permissions a newly created file gets (the
// user's umask), for files first written under a private temporary name.
// False when they could not be set.
bool GiveNewFilePermissions(const QString& path);

// Puts `from` in the place of `to` in one step, replacing what was there.
// False on failure (LastErrorText says why).
bool ReplaceFile(const QString& from, const QString& to);

// The calling thread's last system error, in words ("No space left on
// device").
QString LastErrorText();

}  // namespace plinthor::platform
