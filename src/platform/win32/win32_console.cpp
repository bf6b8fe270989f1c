/*
 * While stdout or stderr is a console, its Relay swaps the caller's FILE* for the write end of a
 * pipe. A thread reads the other end and hands whole UTF-8 characters to WriteConsoleW as UTF-16.
 * Finish, called directly or from the destructor, closes the pipe so the thread sees the end,
 * joins the thread and puts the FILE* back. A stream that isn't a console is left alone.
 */
#include "platform/win32/win32_console.h"

#include "base/wtf8.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <string>
#include <thread>

namespace hm {

class ConsoleText::Relay {
public:
    // Takes over stream when handle is a console; otherwise does nothing.
    Relay(std::FILE*& stream, DWORD which) : stream_(stream), original_(stream)
    {
        console_ = GetStdHandle(which);
        DWORD mode = 0;
        // GetConsoleMode fails for files and pipes, so only a console is taken over.
        if (console_ == INVALID_HANDLE_VALUE || !GetConsoleMode(console_, &mode))
            return;
        HANDLE read = nullptr;
        HANDLE write = nullptr;
        if (!CreatePipe(&read, &write, nullptr, 0))
            return;
        // Binary mode keeps the runtime from turning "\n" into "\r\n" on the way into the pipe.
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(write), _O_WRONLY | _O_BINARY);
        std::FILE* pipe = fd >= 0 ? _fdopen(fd, "wb") : nullptr;
        // Once _open_osfhandle succeeds, the descriptor owns write, so _close releases it instead
        // of CloseHandle.
        if (!pipe) {
            CloseHandle(read);
            if (fd >= 0)
                _close(fd);
            else
                CloseHandle(write);
            return;
        }
        read_ = read;
        pipe_ = pipe;
        stream_ = pipe;
        thread_ = std::thread([this] { Pump(); });
    }
    ~Relay() { Finish(); }

    bool Active() const { return pipe_ != nullptr; }

    void Finish()
    {
        if (!pipe_)
            return;
        std::fflush(pipe_);
        std::fclose(pipe_); // the pump sees the end
        pipe_ = nullptr;
        // The thread is joined before read_ is closed, since Pump reads from it until it sees the
        // end.
        thread_.join();
        CloseHandle(read_);
        stream_ = original_;
    }

private:
    void Pump()
    {
        std::string pending;
        char chunk[8192];
        DWORD got = 0;
        while (ReadFile(read_, chunk, sizeof chunk, &got, nullptr) && got > 0) {
            pending.append(chunk, got);
            Show(pending, false);
        }
        Show(pending, true);
    }

    // Shows what is complete of pending; a sequence cut by the pipe waits
    // for its rest. Bytes that aren't text show as U+FFFD: a console only
    // displays, the exact bytes go wherever output is redirected.
    void Show(std::string& pending, bool last)
    {
        std::size_t cut = pending.size();
        if (!last) {
            // The last sequence, complete or not, waits for more bytes or for the end: pending
            // that ends in E2 82 keeps both bytes.
            std::size_t back = 0;
            while (back < 3 && back < cut && (static_cast<unsigned char>(pending[cut - 1 - back]) & 0xC0) == 0x80)
                ++back;
            if (back < cut && static_cast<unsigned char>(pending[cut - 1 - back]) >= 0xC0)
                cut -= back + 1;
        }
        std::u16string text;
        for (std::size_t i = 0; i < cut;) {
            std::size_t length = 1;
            const auto lead = static_cast<unsigned char>(pending[i]);
            if (lead >= 0xF0)
                length = 4;
            else if (lead >= 0xE0)
                length = 3;
            else if (lead >= 0xC0)
                length = 2;
            const std::optional<std::u16string> units =
                i + length <= cut ? Wtf8ToUtf16(std::string_view(pending).substr(i, length)) : std::nullopt;
            if (units) {
                text += *units;
                i += length;
            } else {
                text += u'\uFFFD';
                ++i;
            }
        }
        pending.erase(0, cut);
        DWORD written = 0;
        for (std::size_t at = 0; at < text.size(); at += written) {
            // Text goes out in pieces of at most 16384 units, and a failed or empty write drops
            // the rest of this text.
            const auto n = static_cast<DWORD>(std::min<std::size_t>(text.size() - at, 16384));
            if (!WriteConsoleW(console_, reinterpret_cast<const wchar_t*>(text.data() + at), n, &written, nullptr) ||
                written == 0)
                break;
        }
    }

    std::FILE*& stream_;
    std::FILE* original_;
    HANDLE console_ = INVALID_HANDLE_VALUE;
    HANDLE read_ = nullptr;
    std::FILE* pipe_ = nullptr;
    std::thread thread_;
};

ConsoleText::ConsoleText(std::FILE*& out, std::FILE*& err)
    : out_(std::make_unique<Relay>(out, STD_OUTPUT_HANDLE)), err_(std::make_unique<Relay>(err, STD_ERROR_HANDLE))
{
}

ConsoleText::~ConsoleText() = default;

bool ConsoleText::ErrIsConsole() const
{
    return err_->Active();
}

void ConsoleText::Finish()
{
    // Out is finished first, and each stream is flushed and its thread joined before the next.
    out_->Finish();
    err_->Finish();
}

} // namespace hm
