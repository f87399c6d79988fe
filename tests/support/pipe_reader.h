// Reading a named pipe on a thread of its own while a test writes into it.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace plinthor::testing {

// Holds a writing end of its own until Finish(), so the reader sees the end
// of the text only then, and a writer that replaced the pipe instead would
// leave the reader with nothing rather than waiting for ever.
class PipeReader {
public:
    explicit PipeReader(const QString& path) {
        const QByteArray local = QFile::encodeName(path);
        readEnd_ = open(local.constData(), O_RDONLY | O_NONBLOCK);
        if (readEnd_ < 0) return;
        heldOpen_ = open(local.constData(), O_WRONLY | O_NONBLOCK);
        if (heldOpen_ < 0 || fcntl(readEnd_, F_SETFL, 0) != 0) return;
        reader_ = std::thread([this] {
            char chunk[4096];
            for (ssize_t n; (n = read(readEnd_, chunk, sizeof chunk)) != 0;)
                if (n > 0) received_.append(chunk, n);
                else if (errno != EINTR) break;
        });
    }
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;
    ~PipeReader() { Finish(); }

    bool IsReading() const { return reader_.joinable(); }

    // Everything written into the pipe until now.
    QByteArray Finish() {
        if (heldOpen_ >= 0) close(heldOpen_);
        heldOpen_ = -1;
        if (reader_.joinable()) reader_.join();
        if (readEnd_ >= 0) close(readEnd_);
        readEnd_ = -1;
        return received_;
    }

private:
    int readEnd_ = -1;
    int heldOpen_ = -1;
    QByteArray received_;
    std::thread reader_;
};

}  // namespace plinthor::testing
