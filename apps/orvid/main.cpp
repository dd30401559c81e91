// `orvid`: answers the help and the version itself, and starts `orvid-commands` beside it for
// every command (`orvid-ocr` for ocr). The commands stand on video and image libraries that take
// over a second to load; the help must not wait for them.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <set>

#include "CommandCatalog.h"
#include "StandardOutput.h"

#ifndef ORVID_VERSION
#define ORVID_VERSION "unknown"
#endif
#ifndef ORVID_BUILT_WITH
#define ORVID_BUILT_WITH "unknown libraries"
#endif

namespace {

using orvid::cli::OptionTable;

constexpr const char* kCommandsProgram = "orvid-commands";
// `ocr` needs the recognizer alone: its program starts without the other commands' libraries.
constexpr const char* kOcrProgram = "orvid-ocr";

constexpr const char* kExitStatus = R"(exit status:
  0  success
  1  the work failed: a file, the camera, the service, the database or the document was not
     read or written, or the output could not be written (a full disk, a closed pipe); one line
     on standard error says which and why
  2  usage error: an unknown command or option, a missing or wrong value)";

// Every option any command takes, once, with the first command's description.
OptionTable commandOptions() {
    OptionTable all;
    std::set<std::string> seen;
    for (const auto& command : orvid::cli::commandCatalog())
        for (const auto& option : command.options.options())
            if (option.name.front() == '-' && seen.insert(option.name).second) all = all.with({option});
    return all;
}

void printHelp(std::ostream& out) {
    out << "usage: orvid COMMAND [OPTION...] [ARG...]\n"
           "       orvid COMMAND --help    what a command does and every option it takes\n\ncommands:\n";
    for (const auto& command : orvid::cli::commandCatalog()) out << "  " << command.summary << "\n";
    out << "\noptions of the commands (orvid COMMAND --help says which takes which):\n";
    commandOptions().print(out);
    out << "\nglobal options:\n";
    OptionTable{{"-h, --help", "", "this help (also: orvid help; orvid help COMMAND is COMMAND --help)"},
                {"--version", "", "the program's version and those of the libraries it is built with"}}
        .print(out);
    out << "\n" << kExitStatus << "\n";
}

int usageError(const std::string& problem) {
    std::cerr << "orvid: " << problem << " (orvid help lists the commands)\n";
    return 2;
}

bool isCommand(const std::string& name) {
    for (const auto& command : orvid::cli::commandCatalog())
        if (command.name == name) return true;
    return false;
}

// `orvid help COMMAND`: what `orvid COMMAND --help` prints.
int printHelpOf(const std::string& name) {
    if (!isCommand(name)) return usageError("unknown command '" + name + "'");
    orvid::cli::printCommandHelp(orvid::cli::commandInfo(name), std::cout);
    return 0;
}

// What the commands' libraries read from the environment as they load, before any code of the
// program runs; a setting the caller made is kept.
// - OpenBLAS starts a worker per core, spinning while it waits: one thread, as the recognizer
//   keeps its calls anyway (on eight cores, 0.7 s of CPU time per run went to starting them).
// - malloc takes the models and pictures in transparent huge pages, keeps blocks of up to 32 MB
//   in its heap instead of mapping each anew, and keeps up to 256 MB freed before giving it back:
//   a frame's buffers are then reused rather than faulted in page by page. The heap grows 64 MB at
//   a time for the commands that read frame after frame (`orvid read` on a filmed passport: a
//   third less CPU time, 17 MB more memory) and 16 MB for `orvid ocr`'s one picture, which a
//   larger growth slowed (some 15000 page faults become 2000 either way). Two heaps serve every
//   thread: with one per thread, each video decoding thread kept its freed frames apart (a 4K
//   clip's `orvid verify` held 1.1 GB instead of 900 MB), and two cost no CPU time measured.
void setProgramEnvironment(bool ocr) {
    ::setenv("OPENBLAS_NUM_THREADS", "1", /*overwrite=*/0);
    const std::string heapGrowth = ocr ? "16777216" : "67108864";
    const std::string malloc =
        "glibc.malloc.hugetlb=1:glibc.malloc.mmap_threshold=33554432:"
        "glibc.malloc.trim_threshold=268435456:glibc.malloc.arena_max=2:glibc.malloc.top_pad=" +
        heapGrowth;
    ::setenv("GLIBC_TUNABLES", malloc.c_str(), /*overwrite=*/0);
}

// Replaces this process with the command's program (orvid-commands, or orvid-ocr for ocr) from
// this program's folder; returns only on failure.
int runCommand(int argc, char** argv) {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    const bool ocr = std::string(argv[1]) == "ocr";
    const char* name = ocr ? kOcrProgram : kCommandsProgram;
    const std::string program = (self.empty() ? std::filesystem::path(argv[0]) : self).parent_path() / name;
    std::vector<char*> arguments{const_cast<char*>(program.c_str())};
    arguments.insert(arguments.end(), argv + 1, argv + argc);
    arguments.push_back(nullptr);
    setProgramEnvironment(ocr);
    ::execv(program.c_str(), arguments.data());
    std::cerr << "orvid: cannot start " << program << ": " << std::strerror(errno) << "\n";
    return 1;
}

// What `orvid ARGS` does, its exit status; a command runs in the program that replaces this one.
int answer(int argc, char** argv) {
    if (argc < 2) return usageError("give a command");
    const std::string name = argv[1];
    if (name == "help" && argc == 3) return printHelpOf(argv[2]);
    if (name == "help" && argc > 3) return usageError("help takes one command");
    if (name == "--help" || name == "-h" || name == "help") {
        printHelp(std::cout);
        return 0;
    }
    if (name == "--version") {
        std::cout << "orvid " << ORVID_VERSION << "\nbuilt with " << ORVID_BUILT_WITH << "\n";
        return 0;
    }
    if (!isCommand(name))
        return usageError((name.size() > 1 && name[0] == '-' ? "unknown option '" : "unknown command '") +
                          name + "'");
    // A command's help alone is answered here, from the same catalog its program prints it from,
    // without waiting for that program's libraries to load.
    if (argc == 3 && (std::string(argv[2]) == "--help" || std::string(argv[2]) == "-h"))
        return printHelpOf(name);
    return runCommand(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
    orvid::programs::StandardOutput output;
    return output.checkedStatus("orvid", answer(argc, argv));
}
