/*
 * Holds, as static text and option tables, everything `orvid` needs to answer help for its
 * sub-commands without running them: each command's one-line summary, usage, description, output
 * and exit-status notes, and its OptionTable. Each command's texts sit in a namespace of their
 * own, and commandCatalog gathers them into one list, built once on the first call. commandInfo
 * finds an entry by name for a command's argument parsing, and printCommandHelp writes an entry as
 * the --help screen. The service options are one shared table that four of the command tables are
 * joined with.
 */
#include "CommandCatalog.h"

#include <iostream>

namespace orvid::cli {

namespace {

// The screens' notes that are no fault of the run, such as a machine without sound output.
const Option kVerboseOption{"--verbose", "",
                            "also tell what the screens note on the way (no sound output, ...)"};

namespace configureCommand {

// Adjacent literals join into one line; this full synopsis lists --bundle-id and --timeout, which
// the shorter summary in commandCatalog leaves out.
constexpr const char* kUsage =
    "usage: orvid configure [--url URL | --sandbox] [--token TOKEN] [--bundle-id ID] [--timeout SECONDS] "
    "[--json]";

constexpr const char* kAbout =
    "Sets the library up, loads the parameters and prints what is configured, with a session identifier.";

// A raw literal keeps its line breaks, so the text is printed wrapped exactly as written here; the
// statuses 0 and 1 are the values runConfigure returns once parsing is done.
constexpr const char* kNotes =
    R"(Prints the parameters address, the database, the document types and their checks, the
languages, the liveness moves, the colours and a session identifier (JSON with --json).
Exit status: 0 the parameters were loaded, 1 the service or the database failed, 2 usage error.)";

const OptionTable& configureOptions() {
    // Starts from the shared service options and adds --json after them, whereas the scan, selfie
    // and verify tables list their own options first and join the service table last.
    static const OptionTable table =
        serviceOptionTable().with({{"--json", "", "print the summary as JSON rather than as lines of text"}});
    return table;
}

}  // namespace configureCommand

namespace facesCommand {

constexpr const char* kUsage = "usage: orvid faces IMAGE... [--selfie]";

constexpr const char* kAbout = "Finds the faces in images with the face detector the screens use.";

// Plain text only: nothing ties this description of the JSON to the code that prints it, so a
// change in the output has to be written here by hand.
constexpr const char* kNotes =
    R"(Prints [{"image", "faces": [{"bounds", "leftEye", "rightEye", "mouth", "leftEyeClosed",
"rightEyeClosed", "smile", "angle"}]}] on standard output. Positions are in the picture's pixels,
origin at the top left, y down (as in every JSON output of orvid); "leftEye" is the eye on the
picture's left; "angle" is the eye line's slope in degrees, positive clockwise. Closed eyes and the
smile are judged with --selfie only (null otherwise); an eye outside the picture is null.
Exit status: 0 every image was read, 1 an image could not be read or the face models are missing,
2 usage error.)";

const OptionTable& facesOptions() {
    // A positional argument is a row of its own, named as the usage names it (IMAGE...), with an
    // empty value name.
    static const OptionTable table{
        {"--selfie", "",
         "judge each image as a selfie frame (closed eyes, smile): an upright picture, as\n"
         "filmed; its centred 9:16 region is searched, as the selfie screen does"},
        {"IMAGE...", "", "picture files, each judged alone"},
    };
    return table;
}

}  // namespace facesCommand

namespace ocrCommand {

constexpr const char* kUsage = "usage: orvid ocr IMAGE [--blocks]";

constexpr const char* kAbout =
    "Reads the text of one image with the text recognizer, as the document readers see it.";

// The time limit is stated as four times a frame's, so the 120 s default implies 30 s for one
// frame.
constexpr const char* kNotes =
    R"(Prints {"image", "width", "height", "lines" or "blocks": [{"text", "box"}]} on standard output;
a box is in the picture's pixels, origin at the top left, y down (as in every JSON output of orvid).
The file is taken as orvid read takes it: a picture, or a video, whose first frame is read.
Exit status: 0 the image was read, 1 it could not be decoded or was not read within its time
limit (four times a frame's, 120 s by default), or the recognizer's models could not be loaded,
2 usage error.)";

const OptionTable& ocrOptions() {
    // --blocks takes no value, so its second field is empty; options that take one name it there
    // (CODE, DIR, N).
    static const OptionTable table{
        {"--blocks", "", "read the image as blocks of text rather than lines"},
        {"IMAGE", "", "a picture file (PNG, JPEG, ...), or a video: its first frame"},
    };
    return table;
}

}  // namespace ocrCommand

namespace readCommand {

constexpr const char* kUsage =
    "usage: orvid read --type CODE [--lang LANG] [--url URL] [--token TOKEN] [--images DIR] [--step N] "
    "FILE...";

constexpr const char* kAbout =
    "Reads a document from still images or videos as the document screen would from its camera.";

// Exit status 1 covers both a failure to start (service, configuration, models, images folder) and
// a side left unread.
constexpr const char* kNotes =
    R"(Prints {"documentType", "fields"} on standard output. A field is given only when the frames
read agree on its value: one they never agree on is left out, with a warning on standard error.
While it works longer than a second, a progress line (frames read, readings kept per side) is
shown on standard error when that is a terminal.
Exit status: 0 the document was read, 1 a file, the service, the stored configuration, the
recognizer's models or the images folder failed or a side was not read (the line says which and
why; of a video longer than is read, that the rest was left unread), 2 usage error.)";

const OptionTable& readOptions() {
    // With --step 3 one frame in three of a video is read; the default 1 reads them all.
    static const OptionTable table{
        {"--type", "CODE",
         "document type code, e.g. 0102mar (Moroccan identity card), 03mar (passport);\n"
         "orvid types lists them"},
        {"--lang", "LANG",
         "language of the document: fra, ara or eng (default: eng, or the first\n"
         "configured language)"},
        {"--url", "URL", "load the parameters from the service at URL (http or https) first"},
        {"--token", "TOKEN", "the token the library is set up with (default: $ORVID_TOKEN)"},
        {"--images", "DIR",
         "write the side images that were kept into DIR, named as scan names them:\n"
         "SIDE-N.jpg (03-1.jpg is side 03's first)"},
        {"--step", "N", "read every N-th frame of a video (default: 1, every frame)"},
        {"FILE...", "", "pictures or videos: one per side, or one stream of frames read side after side"},
    };
    return table;
}

}  // namespace readCommand

namespace scanCommand {

// The second line is indented by hand so that its options start under those of the first line.
constexpr const char* kUsage =
    "usage: orvid scan --type CODE [--lang fra|ara|eng] [--sandbox | --url URL --token T] [--out DIR]\n"
    "                  [--realtime] (--camera N | FILE...)";

constexpr const char* kAbout =
    "Shows the document screen and reads a document with it, as a host application would.";

// Status 1 includes a failed upload even though the result is still printed, so a caller cannot
// take printed output as success.
constexpr const char* kNotes =
    R"(Prints {"documentType", "fields", "sideImages", "facePhotos", "uploaded"} on standard output.
Exit status: 0 the document was delivered and the service accepted its upload, 1 the input ended
first (the line says which side was not read and why), the camera, the service or the recognizer's
models failed, or the upload failed (the result is still printed, "uploaded": false, and the line
says why), 2 usage error.)";

const OptionTable& scanOptions() {
    // The static is initialized from the value with() returns, joining the temporary table of
    // scan's own options with the service table.
    static const OptionTable table =
        OptionTable{
            {"--type", "CODE",
             "document type code, e.g. 0102mar (Moroccan identity card), 03mar (passport);\n"
             "orvid types lists them"},
            {"--lang", "L", "language of the prompts: fra (default), ara or eng"},
            {"--out", "DIR",
             "where the side images (SIDE-N.jpg: 03-1.jpg is side 03's first) and face photos\n"
             "(face-N.jpg) are written (default: a new folder scan-N under the current directory)"},
            {"--camera", "N", "film with camera N (an index or a /dev/video path)"},
            {"--realtime", "",
             "play files as a camera films: in real time, the frames the screen is busy for\n"
             "dropped (default: every frame is read, each when the screen is ready for it)"},
            {"FILE...", "",
             "one clip of the whole document, read side after side, or one picture or clip\n"
             "per side, shown in turn as each side is read (a picture is read up to 60 times,\n"
             "or with --realtime filmed for up to 20 seconds)"},
            kVerboseOption,
        }
            .with(serviceOptionTable());
    return table;
}

}  // namespace scanCommand

namespace selfieCommand {

// The literals "--moves " and "01,04]" join, so the printed synopsis reads "[--moves 01,04]" on
// one line.
constexpr const char* kUsage =
    "usage: orvid selfie [--lang fra|ara|eng] [--sandbox | --url URL --token T] [--photos DIR] [--moves "
    "01,04]\n"
    "                    [--out DIR] [--realtime] (--camera N | VIDEO | IMAGES...)";

constexpr const char* kAbout =
    "Shows the selfie screen: the liveness challenge, then the face matching against document photos.";

constexpr const char* kNotes =
    R"(Prints {"liveness": "passed"|"failed", "moves": {"01_1": true, ...}, "matching": {...}, "selfie": PATH}.
Exit status: 0 the challenge passed and the matching answer is a success, 1 the challenge failed
or the input ended first (the line says which move and why), the camera or service failed, or the
matching request failed (the result is still printed and the line says why), 2 usage error.)";

const OptionTable& selfieOptions() {
    // Built like scanOptions: selfie's own rows first, kVerboseOption last among them, then the
    // service options.
    static const OptionTable table =
        OptionTable{
            {"--lang", "L", "language of the prompts: fra (default), ara or eng"},
            {"--photos", "DIR",
             "the document's face photos to match against: the face-N.jpg files of DIR, as\n"
             "`orvid scan` writes them (the first 5 by N); without it no document photo is sent"},
            {"--moves", "LIST",
             "with --sandbox: the moves it configures, all to pass: 01 blink, 02 turn either\n"
             "way and back, 03 smile, 04 turn left and back, 05 turn right and back"},
            {"--out", "DIR", "where selfie.jpg is written (default: a new folder selfie-N here)"},
            {"--camera", "N", "film with camera N (an index or a /dev/video path)"},
            {"--realtime", "",
             "play files as a camera films: in real time, the frames the screen is busy for\n"
             "dropped (default: every frame is read, each when the screen is ready for it)"},
            {"VIDEO | IMAGES", "",
             "a video of the person, upright as filmed, or pictures (each shown 3 seconds)"},
            kVerboseOption,
        }
            .with(serviceOptionTable());
    return table;
}

}  // namespace selfieCommand

namespace verifyCommand {

constexpr const char* kUsage =
    "usage: orvid verify --type CODE [--lang fra|ara|eng] [--sandbox | --url URL --token T] [--moves 01,04]\n"
    "                    [--out DIR] [--realtime] DOCUMENT-FILE... --selfie VIDEO";

// A raw literal, so its line break is printed as it stands in the about text.
constexpr const char* kAbout =
    R"(Verifies a person: reads the document with the document screen, then runs the selfie screen
and matches the selfie against the document's face photos.)";

// Status 1 stands for a failure in any step; the line on standard error names which one.
constexpr const char* kNotes =
    R"(Prints {"document": {...as orvid scan...}, "selfie": {...as orvid selfie...}}.
Exit status: 0 the document was delivered and uploaded, the challenge passed and the matching
answer is a success; 1 otherwise (the result is still printed when there is one, and the line says
which step failed and why); 2 usage error.)";

const OptionTable& verifyOptions() {
    // No --camera row, in line with the usage, which takes document files and a selfie video only.
    static const OptionTable table =
        OptionTable{
            {"--type", "CODE",
             "document type code, e.g. 0102mar (Moroccan identity card), 03mar (passport);\n"
             "orvid types lists them"},
            {"--lang", "L", "language of the prompts: fra (default), ara or eng"},
            {"--moves", "LIST", "with --sandbox: the selfie moves it configures (see `orvid selfie --help`)"},
            {"--out", "DIR", "where the images are written (default: a new folder verify-N here)"},
            {"--realtime", "",
             "play files as a camera films: in real time, the frames the screen is busy for\n"
             "dropped (default: every frame is read, each when the screen is ready for it)"},
            {"DOCUMENT-FILE", "", "one clip of the whole document, or one picture or clip per side"},
            {"--selfie", "VIDEO", "a video of the person, upright as filmed"},
            kVerboseOption,
        }
            .with(serviceOptionTable());
    return table;
}

}  // namespace verifyCommand

namespace typesCommand {

constexpr const char* kUsage = "usage: orvid types [--json]";

constexpr const char* kAbout =
    R"(Lists the document type codes the stored configuration serves (what `orvid configure` stored;
the screens refuse any other), then the codes the readers know, with the reader of each side. A
code is its side codes followed by the country: 0102mar is the Moroccan identity card, front 01
and back 02.)";

// Exit status 0 includes the case without a stored configuration, which is told in one line rather
// than as a failure; only an unreadable one gives 1.
constexpr const char* kNotes =
    R"(Without a stored configuration one line says so, and the codes the readers know follow. With
--json: {"configured": [{"type", "sides": [{"side", "reader"}]}] or null, "known": [...],
"database", "problem"}.
Exit status: 0, 1 the stored configuration cannot be read (locked, damaged), 2 usage error.)";

const OptionTable& typesOptions() {
    // --json is the only option; built once, on the first call.
    static const OptionTable table{{"--json", "", "print the lists as JSON"}};
    return table;
}

}  // namespace typesCommand

}  // namespace

// Joined into the configure, scan, selfie and verify tables through with(). Its rows are the only
// ones here with a fourth field, true on each. The --timeout range 1 to 600 and the default of 60
// exist here only as help text.
const OptionTable& serviceOptionTable() {
    static const OptionTable table{
        {"--sandbox", "", "configure against a sandbox service started for this run", true},
        {"--url", "URL",
         "the parameters service's address (http or https); without it or --sandbox,\n"
         "the library's own: the address the service last configured, else $ORVID_PARAMS_URL\n"
         "or the built-in one (a --sandbox run leaves no address behind)",
         true},
        {"--token", "TOKEN",
         "the token the service is asked with (default: $ORVID_TOKEN, else sandbox-token);\n"
         "in the environment it is not shown in the process list",
         true},
        {"--bundle-id", "ID", "the application identifier sent to the service (default: org.orvid.cli)",
         true},
        {"--timeout", "SECONDS",
         "how long each request to the service may take: the parameters, the upload of\n"
         "the extracted data and the face matching; 1 to 600 (default: 60)",
         true},
    };
    return table;
}

// Each entry copies its command's option table into CommandInfo::options, a member held by value;
// the function-local static is built once, on the first call, and the same vector is returned
// after that.
const std::vector<CommandInfo>& commandCatalog() {
    // Each summary is the command's synopsis, two blanks, then what it does, as
    // CommandInfo::summary describes.
    static const std::vector<CommandInfo> catalog = {
        {"configure",
         "configure [--url URL | --sandbox] [--token TOKEN] [--json]  load the parameters and print what is "
         "configured",
         {configureCommand::kUsage, configureCommand::kAbout, configureCommand::kNotes},
         configureCommand::configureOptions()},
        {"faces",
         "faces IMAGE... [--selfie]  print the faces found in images (as a selfie frame with --selfie), as "
         "JSON",
         {facesCommand::kUsage, facesCommand::kAbout, facesCommand::kNotes},
         facesCommand::facesOptions()},
        {"ocr",
         "ocr IMAGE [--blocks]  print the text lines (or blocks) read from an image, as JSON",
         {ocrCommand::kUsage, ocrCommand::kAbout, ocrCommand::kNotes},
         ocrCommand::ocrOptions()},
        {"read",
         "read --type CODE [--lang LANG] [--url URL] FILE...  read a document from images or videos, as JSON",
         {readCommand::kUsage, readCommand::kAbout, readCommand::kNotes},
         readCommand::readOptions()},
        {"scan",
         "scan --type CODE [--lang L] [--sandbox | --url URL --token T] [--out DIR] [--realtime]"
         " (--camera N | FILE...)  read a document with the document screen",
         {scanCommand::kUsage, scanCommand::kAbout, scanCommand::kNotes},
         scanCommand::scanOptions()},
        {"selfie",
         "selfie [--lang L] [--sandbox | --url URL --token T] [--photos DIR] [--moves 01,04] [--out DIR]"
         " [--realtime] (--camera N | VIDEO | IMAGES...)  the liveness challenge and face matching",
         {selfieCommand::kUsage, selfieCommand::kAbout, selfieCommand::kNotes},
         selfieCommand::selfieOptions()},
        {"verify",
         "verify --type CODE [--lang L] [--sandbox | --url URL --token T] [--moves LIST] [--out DIR]"
         " [--realtime] DOCUMENT-FILE... --selfie VIDEO  document then selfie, as a host runs them",
         {verifyCommand::kUsage, verifyCommand::kAbout, verifyCommand::kNotes},
         verifyCommand::verifyOptions()},
        {"types",
         "types [--json]  list the configured document type codes and those the readers know",
         {typesCommand::kUsage, typesCommand::kAbout, typesCommand::kNotes},
         typesCommand::typesOptions()},
    };
    return catalog;
}

// A linear search over the catalog; the names are distinct, so the first match is the only one.
const CommandInfo& commandInfo(const std::string& name) {
    for (const auto& info : commandCatalog())
        if (info.name == name) return info;
    // A std::logic_error, which the main of orvid-commands catches as a std::exception and reports
    // in one line when it is thrown from a command's run.
    throw std::logic_error("no command '" + name + "' in the catalog");
}

// Writes usage, a blank line, the about text, a blank line, the option rows, the --help row, then
// the notes after one more blank line.
void printCommandHelp(const CommandInfo& info, std::ostream& out) {
    out << info.help.usage << "\n\n" << info.help.about << "\n\n";
    info.options.print(out);
    // No table here lists --help, so its row is written by hand after the table's own rows.
    out << "  -h, --help       this help\n";
    // Notes are optional: a null or empty text prints nothing, not even the blank line before it.
    if (info.help.notes && *info.help.notes) out << "\n" << info.help.notes << "\n";
}

}  // namespace orvid::cli
