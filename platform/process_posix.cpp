// system.h on POSIX: the process's edges: its standard streams, its
// arguments, its terminal and whether it has a display.
#include "platform/system.h"

#include <QStringDecoder>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace plinthor::platform {

int OpenClosedStandardStreams() {
    int closed = 0;
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        // Only a descriptor that fcntl reports as not open (EBADF) is reopened; a descriptor that
        // is open, or any other fcntl failure, is left alone.
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // open() takes the lowest free number, which is this one.
        const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        // If the lowest free number was not this one, the extra descriptor is closed. The stream
        // is counted as closed whether or not the reopen took its number.
        if (opened != fd && opened >= 0) close(opened);
        // Bit 1 << fd: input 1, output 2, error 4.
        closed |= 1 << fd;
    }
    return closed;
}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) != 0; }

StandardErrorSilenced::StandardErrorSilenced() {
    // Flushes first so text already buffered for standard error reaches its old target, not the
    // null device.
    std::fflush(stderr);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    // The close-on-exec copy kept in saved_ is what the destructor restores; if the copy fails,
    // standard error stays as it was and the destructor does nothing.
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (saved_ >= 0) dup2(null, STDERR_FILENO);
    close(null);
}

StandardErrorSilenced::~StandardErrorSilenced() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
}

QStringList CommandLineArguments(int argc, char* argv[], std::vector<UndecodedArgument>& undecoded) {
    QStringList args;
    args.reserve(argc);
    for (int i = 1; i < argc; ++i) {
        // A fresh stateless decoder for each argument, so an error in one argument cannot carry
        // over into the next; ConvertInitialBom keeps a leading U+FEFF in the text.
        QStringDecoder decode(QStringConverter::System,
                              QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        args << decode(QByteArrayView(argv[i]));
        // The index is i - 1 because argv[0], the program name, is not in args: argv[2] is
        // args[1].
        if (decode.hasError()) undecoded.push_back({i - 1, QByteArray(argv[i])});
    }
    return args;
}

// strerror speaks the language of the C library's locale.
void UseUsersLocale() { std::setlocale(LC_ALL, ""); }

// POSIX streams carry bytes as they are.
void UseBinaryStandardStreams() {}

int TerminalColumns(std::FILE* stream) {
    winsize size{};
    // 0 when the ioctl fails, as it does on a stream that is no terminal.
    return ioctl(fileno(stream), TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

void WriteMessage(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

bool DisplayAvailable() {
#if defined(__linux__) || defined(__FreeBSD__)
    // A variable counts only when it is present and not empty.
    const auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    // Any one of an X11 display, a Wayland display or an explicitly named Qt platform is enough.
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
#else
    return true;
#endif
}

}  // namespace plinthor::platform
