// Small folder trees in a temporary folder, and a way to run a piece of a
// test as an unprivileged user: root can list and open everything, so
// "cannot be listed" and "cannot be opened" need a user who can't.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <optional>

#ifndef _WIN32  // links, pipes, modes and users are POSIX's; Windows tests set attributes
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace plinthor::testing {

class TempTree {
public:
#ifndef _WIN32
    TempTree() { ::chmod(QFile::encodeName(dir_.path()).constData(), 0755); }
#endif

    // The tree's root, without a trailing separator.
    QString Root() const { return dir_.path(); }
    QString Path(const QString& relative) const { return relative.isEmpty() ? Root() : Root() + u'/' + relative; }

    QString File(const QString& relative, const QByteArray& bytes = "x") const {
        const QString path = Path(relative);
        QDir().mkpath(path.section(u'/', 0, -2));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(bytes);
        return path;
    }
    QString Folder(const QString& relative) const {
        const QString path = Path(relative);
        EXPECT_TRUE(QDir().mkpath(path)) << path.toStdString();
        return path;
    }
#ifndef _WIN32
    QString Link(const QString& relative, const QString& target) const {
        const QString path = Path(relative);
        QDir().mkpath(path.section(u'/', 0, -2));
        EXPECT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0);
        return path;
    }
    QString Fifo(const QString& relative) const {
        const QString path = Path(relative);
        EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        return path;
    }
    void Mode(const QString& relative, mode_t mode) const {
        EXPECT_EQ(::chmod(QFile::encodeName(Path(relative)).constData(), mode), 0);
    }
#endif

private:
    QTemporaryDir dir_;
};

#ifndef _WIN32
// Runs `work` as the unprivileged user "nobody" when the test runs as root
// (in a child process), directly otherwise; the lines it returns come back.
// Empty (no value) when the switch of user is not possible here.
inline std::optional<QStringList> RunUnprivileged(const std::function<QStringList()>& work) {
    if (::geteuid() != 0) return work();
    int fds[2];
    if (::pipe(fds) != 0) return std::nullopt;
    const pid_t pid = ::fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        ::close(fds[0]);
        constexpr uid_t kNobody = 65534;
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(3);
        const QByteArray out = work().join(u'\n').toUtf8();
        qsizetype written = 0;
        while (written < out.size()) {
            const ssize_t n = ::write(fds[1], out.constData() + written, static_cast<size_t>(out.size() - written));
            if (n <= 0) ::_exit(4);
            written += n;
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3) return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "the unprivileged part ended with status " << status;
        return QStringList();
    }
    const QString text = QString::fromUtf8(out);
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}
#endif  // _WIN32

}  // namespace plinthor::testing
