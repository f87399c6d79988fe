// plinthor-batch run as a child process by the tests, in a temporary
// folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "support/temp_files.h"

namespace plinthor::testing {

// The program's temporary files in `folder` (hidden, ".plinthor-...").
inline QStringList Temporaries(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral(".plinthor-*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

struct Outcome {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

class Batch : public ::testing::Test {
protected:
    QString Write(const QString& relative, const QByteArray& bytes) {
        return WriteFileIn(dir_, relative, bytes);
    }
    QString Rtf(const QString& relative, const QByteArray& body) {
        return Write(relative, "{\\rtf1\\ansi " + body + "}");
    }
    static QByteArray Read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    Outcome Run(const QStringList& args, const QByteArray& input = {}) {
        return Started(QStringLiteral(PLINTHOR_BATCH), args, input);
    }
    // As Run, with a shell's `redirections` (such as "2>&-") applied first.
    Outcome RunWith(const QString& redirections, const QStringList& args, const QByteArray& input = {}) {
        return Started(QStringLiteral("/bin/sh"),
                       QStringList{QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$@\" ") + redirections,
                                   QStringLiteral(PLINTHOR_BATCH)} +
                           args,
                       input);
    }
    QTemporaryDir dir_;

private:
    Outcome Started(const QString& program, const QStringList& args, const QByteArray& input) {
        QProcess p;
        p.setWorkingDirectory(dir_.path());
        p.start(program, args);
        p.write(input);
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(60000));
        Outcome o;
        o.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        o.out = p.readAllStandardOutput();
        o.err = p.readAllStandardError();
#ifdef _WIN32
        o.err.replace("\r\n", "\n");  // messages end their lines the Windows way there
#endif
        return o;
    }
};

}  // namespace plinthor::testing
