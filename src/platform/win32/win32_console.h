#pragma once

#include <cstdio>
#include <memory>

namespace hm {

// Text for a Windows console. Bytes written to a console are read in its
// code page, so UTF-8 would show as mojibake: while out or err is a console,
// it is replaced by a pipe whose text a thread hands to WriteConsoleW.
// Redirected to a file or a pipe, the stream stays as it is and gets UTF-8.
class ConsoleText {
public:
    ConsoleText(std::FILE*& out, std::FILE*& err);
    ~ConsoleText();
    ConsoleText(const ConsoleText&) = delete;
    ConsoleText& operator=(const ConsoleText&) = delete;

    bool ErrIsConsole() const;
    // Writes out everything written so far and puts the streams back.
    void Finish();

private:
    class Relay;
    std::unique_ptr<Relay> out_;
    std::unique_ptr<Relay> err_;
};

} // namespace hm
