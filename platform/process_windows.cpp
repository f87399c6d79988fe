// system.h on Windows: the process's edges: its standard streams, its
// arguments (the wide command line), its console and its desktop.
#include "platform/system.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>

namespace plinthor::platform {

int OpenClosedStandardStreams() {
    int closed = 0;
    static constexpr struct {
        DWORD which;
        int fd;
        const char* mode;
    } kStreams[] = {{STD_INPUT_HANDLE, 0, "rb"}, {STD_OUTPUT_HANDLE, 1, "wb"}, {STD_ERROR_HANDLE, 2, "w"}};
    for (const auto& stream : kStreams) {
        const HANDLE h = GetStdHandle(stream.which);
        if (_get_osfhandle(stream.fd) >= 0 && h != nullptr && h != INVALID_HANDLE_VALUE) continue;
        std::FILE* file = stream.fd == 0 ? stdin : stream.fd == 1 ? stdout : stderr;
        if (std::freopen("NUL", stream.mode, file)) {
            SetStdHandle(stream.which, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))));
            closed |= 1 << stream.fd;
        }
    }
    return closed;
}

StandardErrorSilenced::StandardErrorSilenced() {
    std::fflush(stderr);
    const int null = _open("NUL", _O_WRONLY);
    if (null < 0) return;
    saved_ = _dup(2);
    if (saved_ >= 0) _dup2(null, 2);
    _close(null);
}

StandardErrorSilenced::~StandardErrorSilenced() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    _dup2(saved_, 2);
    _close(saved_);
}

bool StandardErrorIsTerminal() {
    // The progress line redraws itself with terminal sequences, which a
    // console takes once asked to.
    const HANDLE h = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (h == nullptr || h == INVALID_HANDLE_VALUE || !GetConsoleMode(h, &mode)) return false;
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) || SetConsoleMode(h, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

// The wide command line carries every character: nothing is undecoded.
QStringList CommandLineArguments(int, char*[], std::vector<UndecodedArgument>&) {
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    QStringList args;
    for (int i = 1; words && i < count; ++i) args << QString::fromWCharArray(words[i]);
    LocalFree(words);
    return args;
}

// FormatMessageW already speaks the user's language. The C library's locale
// stays "C": set to the user's, it would class bytes by the ANSI code page,
// and the workbook library, which looks for spaces at the ends of a cell's
// UTF-8 text with isspace(), would take the 0xA0 that ends many a Chinese
// character for a no-break space.
void UseUsersLocale() {}

void UseBinaryStandardStreams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

int TerminalColumns(std::FILE* stream) {
    const auto h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (h == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(h, &info)) return 0;
    return info.srWindow.Right - info.srWindow.Left + 1;
}

void WriteMessage(std::FILE* stream, const QString& text) {
    const auto h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (h == INVALID_HANDLE_VALUE || !GetConsoleMode(h, &mode)) {
        // Bytes in the ANSI code page, line ends made CR LF by the C
        // library, as a script reading the messages has always had them.
        const QByteArray bytes = text.toLocal8Bit();
        std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
        return;
    }
    // What the C library still holds for the console goes first.
    std::fflush(stream);
    QString shown = text;
    shown.replace(u'\n', QStringLiteral("\r\n"));
    const auto* wide = reinterpret_cast<const wchar_t*>(shown.utf16());
    qsizetype done = 0;
    while (done < shown.size()) {
        // In pieces the console takes at once, never between the halves of
        // a surrogate pair.
        qsizetype piece = std::min<qsizetype>(shown.size() - done, 8192);
        if (done + piece < shown.size() && shown[done + piece - 1].isHighSurrogate()) --piece;
        DWORD written = 0;
        if (!WriteConsoleW(h, wide + done, static_cast<DWORD>(piece), &written, nullptr) || written == 0) return;
        done += written;
    }
}

// A Windows session always has its desktop.
bool DisplayAvailable() { return true; }

}  // namespace plinthor::platform
