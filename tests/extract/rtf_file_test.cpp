// RtfFileConverter: its three forms give one text, and every input it
// cannot convert is refused with a sentence that names the cause, at once:
// a named pipe or a device in the input list must never hold a run up.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "extract/rtf/rtf_converter.h"
#include "extract/rtf_to_text.h"
#include "support/piece_collector.h"

namespace plinthor {
namespace {

using plinthor::testing::PieceCollector;

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

TEST(RtfFile, EveryFormGivesTheSameText) {
    const QDir dir(QStringLiteral(PLINTHOR_TEST_DATA "/rtf/documents"));
    RtfFileConverter converter;
    for (const QString& name : dir.entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name)) {
        SCOPED_TRACE(name.toStdString());
        const QString path = dir.filePath(name);
        const QString whole = converter.Convert(path);
        EXPECT_FALSE(whole.isEmpty());
        PieceCollector sink;
        converter.Convert(path, sink);
        EXPECT_EQ(sink.Joined(), whole);
        EXPECT_EQ(QStringView(converter.ConvertToView(path)), whole);
    }
}

TEST(RtfFile, AFileThatIsNotRtfSendsNothing) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString path = tmp.filePath(QStringLiteral("plain.rtf"));
    ASSERT_TRUE(WriteFile(path, "just words"));
    RtfFileConverter converter;
    PieceCollector sink;
    EXPECT_THROW(converter.Convert(path, sink), ConversionError);
    EXPECT_TRUE(sink.pieces.empty());
    EXPECT_THROW(converter.ConvertToView(path), ConversionError);
}

#ifndef Q_OS_WIN

// The description each form of the converter gives for `path`.
std::vector<std::string> DescriptionsOfEveryForm(const QString& path) {
    RtfFileConverter converter;
    PieceCollector sink;
    const std::function<void()> forms[] = {
        [&] { converter.Convert(path); },
        [&] { converter.Convert(path, sink); },
        [&] { converter.ConvertToView(path); },
    };
    std::vector<std::string> descriptions;
    for (const auto& convert : forms) {
        try {
            convert();
            descriptions.push_back("(converted)");
        } catch (const ConversionError& e) {
            descriptions.push_back(e.Description().toStdString());
        }
    }
    EXPECT_TRUE(sink.pieces.empty());
    return descriptions;
}

// Like DescriptionsOfEveryForm for a named pipe. Should a form block on the
// pipe, a writer comes after a grace period to release it, so the test
// fails (`blocked`) instead of hanging.
std::vector<std::string> DescriptionsOfEveryFormWithoutBlocking(const QString& fifo, bool& blocked) {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::thread rescuer([&] {
        std::unique_lock lock(m);
        while (!cv.wait_for(lock, std::chrono::seconds(5), [&] { return done; })) {
            blocked = true;
            // A writer releases a reader waiting in open(); closing it ends
            // a reader waiting in read().
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
        }
    });
    std::vector<std::string> descriptions = DescriptionsOfEveryForm(fifo);
    {
        const std::lock_guard lock(m);
        done = true;
    }
    cv.notify_one();
    rescuer.join();
    return descriptions;
}

TEST(RtfFile, WhatIsNotARegularFileIsRefusedWithoutWaitingOnIt) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString fifo = tmp.filePath(QStringLiteral("pipe.rtf"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString linkToFifo = tmp.filePath(QStringLiteral("link-to-pipe.rtf"));
    ASSERT_TRUE(QFile::link(fifo, linkToFifo));

    const std::vector<std::string> everyFormNotRegular(3, "The path is not a regular file.");
    for (const QString& path : {fifo, linkToFifo}) {
        SCOPED_TRACE(path.toStdString());
        bool blocked = false;
        EXPECT_EQ(DescriptionsOfEveryFormWithoutBlocking(path, blocked), everyFormNotRegular);
        EXPECT_FALSE(blocked);
    }
    EXPECT_EQ(DescriptionsOfEveryForm(QStringLiteral("/dev/null")), everyFormNotRegular);
    EXPECT_EQ(DescriptionsOfEveryForm(tmp.path()), std::vector<std::string>(3, "The path is a folder, not a file."));
}

TEST(RtfFile, EveryFailureNamesItsCause) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString file = tmp.filePath(QStringLiteral("file.rtf"));
    ASSERT_TRUE(WriteFile(file, "{\\rtf1 x}"));
    const QString loop = tmp.filePath(QStringLiteral("loop.rtf"));
    ASSERT_TRUE(QFile::link(loop, loop));

    struct Case {
        const char* name;
        QString path;
        const char* description;
    };
    const Case cases[] = {
        {"no path", QString(), "No file name was given."},
        {"missing", tmp.filePath(QStringLiteral("missing.rtf")), "File not found."},
        {"a file taken for a folder", file + QStringLiteral("/inside.rtf"), "File not found."},
        {"name too long", tmp.filePath(QString(300, u'a')), "The file cannot be opened: File name too long."},
        {"link to itself", loop, "The file cannot be opened: Too many levels of symbolic links."},
#ifdef Q_OS_LINUX
        // A regular file whose first byte cannot be read: address 0 of
        // this process's memory.
        {"read fails", QStringLiteral("/proc/self/mem"), "The file cannot be read: Input/output error."},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DescriptionsOfEveryForm(c.path), std::vector<std::string>(3, c.description));
    }
}

#endif  // Q_OS_WIN

}  // namespace
}  // namespace plinthor
