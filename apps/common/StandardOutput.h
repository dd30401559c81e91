#pragma once
#include <memory>
#include <string>

namespace orvid::programs {

// Standard output and error as a program writes them. A full disk, /dev/full or a pipe whose
// reader is gone takes what is written without a word: a program looks once, as it ends, at
// whether both took everything, so that a result that was lost never ends in success.
class StandardOutput {
public:
    // Sends std::cout through a buffer that keeps the reason of its first failed write, and has
    // SIGPIPE ignored, so that a pipe whose reader is gone fails the write instead of ending the
    // program without a word. One per program, made first thing in main.
    StandardOutput();
    ~StandardOutput();
    StandardOutput(const StandardOutput&) = delete;
    StandardOutput& operator=(const StandardOutput&) = delete;

    // `status`, or 1 in its place when standard output or error did not take everything written
    // to it. Standard output's loss is told in one line on standard error, "PROGRAM: cannot write
    // to standard output: REASON", with what was done that the loss does not undo (noteDone).
    // A failure status is kept as it is.
    int checkedStatus(const std::string& program, int status);

    // Something done that a lost output does not undo ("the extracted data was uploaded"): the
    // line that tells the loss names it.
    static void noteDone(const std::string& what);

private:
    class CheckedBuffer;
    std::unique_ptr<CheckedBuffer> buffer_;
    std::streambuf* ownBuffer_;
};

}  // namespace orvid::programs
