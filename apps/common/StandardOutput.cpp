#include "StandardOutput.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <streambuf>

namespace orvid::programs {

namespace {

// What noteDone was told; the commands note on their main thread, which also ends them.
std::string& doneNotes() {
    static std::string notes;
    return notes;
}

}  // namespace

// Writes through to a C stream, as the standard buffer of std::cout does (so that its writes and
// any printf keep their order), and keeps the reason the first write that failed gave: the C
// stream keeps only that one failed.
class StandardOutput::CheckedBuffer : public std::streambuf {
public:
    explicit CheckedBuffer(std::FILE* file) : file_(file) {}

    // The reason of the first failed write; 0 when none failed.
    int failure() const { return failure_; }

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        if (std::fputc(traits_type::to_char_type(c), file_) == EOF) return failed();
        return c;
    }

    std::streamsize xsputn(const char* text, std::streamsize count) override {
        const std::size_t written = std::fwrite(text, 1, static_cast<std::size_t>(count), file_);
        if (written < static_cast<std::size_t>(count)) failed();
        return static_cast<std::streamsize>(written);
    }

    int sync() override { return std::fflush(file_) == 0 ? 0 : (failed(), -1); }

private:
    int_type failed() {
        if (failure_ == 0) failure_ = errno != 0 ? errno : EIO;
        return traits_type::eof();
    }

    std::FILE* file_;
    int failure_ = 0;
};

StandardOutput::StandardOutput()
    : buffer_(std::make_unique<CheckedBuffer>(stdout)), ownBuffer_(std::cout.rdbuf(buffer_.get())) {
    std::signal(SIGPIPE, SIG_IGN);
}

StandardOutput::~StandardOutput() {
    std::cout.flush();
    std::cout.rdbuf(ownBuffer_);
}

int StandardOutput::checkedStatus(const std::string& program, int status) {
    std::cout.flush();
    int outputFailure = buffer_->failure();
    if (outputFailure == 0 && std::ferror(stdout)) outputFailure = EIO;  // a printf's failure
    if (outputFailure != 0) {
        std::string line = program + ": cannot write to standard output: " + std::strerror(outputFailure);
        if (!doneNotes().empty()) line += " (" + doneNotes() + ")";
        std::cerr << line << '\n';
    }
    std::cerr.flush();
    const bool errorFailed = std::cerr.fail() || std::ferror(stderr);
    return status == 0 && (outputFailure != 0 || errorFailed) ? 1 : status;
}

void StandardOutput::noteDone(const std::string& what) {
    std::string& notes = doneNotes();
    notes += (notes.empty() ? "" : "; ") + what;
}

}  // namespace orvid::programs
