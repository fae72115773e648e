/*
 * Answers the start-up options that need no window: it prints the help, the version or a parse
 * error and hands back an exit code, or nothing when the start should go on. The arguments are
 * copied into a parser that knows the program's two options and those Qt reads for itself, so only
 * what neither knows is refused. Text goes out through one helper, which on Windows may first have
 * to find a console.
 */
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#endif

namespace gryndle {

namespace {

// The options that QGuiApplication and QApplication take for themselves; the
// parser must know them so that it does not refuse them.
const char* const QtOptionsWithValue[] = {"platform",
                                          "platformpluginpath",
                                          "platformtheme",
                                          "plugin",
                                          "qwindowgeometry",
                                          "geometry",
                                          "qwindowtitle",
                                          "title",
                                          "qwindowicon",
                                          "icon",
                                          "session",
                                          "display",
                                          "name",
                                          "style",
                                          "stylesheet",
                                          "qmljsdebugger"};
// Kept apart from the options above because these take no value: listed there, "-sync --help"
// would swallow "--help" as the value of "sync".
const char* const QtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

void Print(std::FILE* stream, const QString& text) {
#ifdef _WIN32
    // A windowed program has no console of its own: typed in a console, it
    // answers in the console it was started from.
    const DWORD handle = stream == stdout ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
    // A missing handle means the stream leads nowhere yet. One redirected to a file or pipe has a
    // valid handle and is left as it is, so "--help > out.txt" still fills the file.
    HANDLE output = GetStdHandle(handle);
    if ((output == nullptr || output == INVALID_HANDLE_VALUE) && AttachConsole(ATTACH_PARENT_PROCESS))
        std::freopen("CONOUT$", "w", stream);
#endif
    // The converted bytes are a temporary that lives until the end of this statement, so the
    // pointer must not be kept beyond it.
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// What the window's keys do and where the program keeps its files, after the options.
const char* const HelpEpilogue =
    "\nKeys in the window:\n"
    "  Enter   presses the focused button, else Delete\n"
    "  Delete  deletes the message on display (held down, it deletes one)\n"
    "  Esc     hides the window behind its notification-area icon\n"
    "  F5      lists the quarantine again\n"
    "\nFiles:\n"
#ifdef _WIN32
    "  settings       the registry, HKEY_CURRENT_USER\\Software\\Corvath\\Gryndle\\0.1\n"
    "  activity log   gryndle.LOG beside the program; installed in a system folder,\n"
    "                 %LOCALAPPDATA%\\Corvath\\gryndle.LOG\n"
    "  move journals  %LOCALAPPDATA%\\Corvath\n";
#else
    "  settings       $XDG_CONFIG_HOME/Corvath/Gryndle.reg (~/.config/Corvath/Gryndle.reg)\n"
    "  activity log   gryndle.LOG beside the program; installed in a system folder,\n"
    "                 $XDG_DATA_HOME/Corvath/gryndle.LOG (~/.local/share/Corvath/gryndle.LOG)\n"
    "  move journals  $XDG_STATE_HOME/Corvath (~/.local/state/Corvath)\n";
#endif

} // namespace

// An engaged result is the exit code: 0 after help or version, 2 after an error. argv is only
// read, so Qt's options are still there for an application object made afterwards.
std::optional<int> HandleCommandLine(int argc, char* argv[]) {
    QStringList arguments;
    // The program's own name stays in as the first item, since the parser skips that one.
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const QString program =
        arguments.isEmpty() ? QStringLiteral("gryndle") : QFileInfo(arguments[0]).fileName();

    // With the mode set below, "-style" is one word and not five letters. Single letters no longer
    // combine either: "-h" works, "-hv" is an unknown option.
    QCommandLineParser parser;
    // Qt's own options are single-dash words (-style fusion).
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral(
        "Reviews the messages a mail server refused to relay: lists its quarantine folder, shows the\n"
        "selected message and deletes, relays or archives it. Without options it opens its window."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and quit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and quit."));
    parser.addOption(help);
    parser.addOption(version);
    for (const char* name : QtOptionsWithValue) {
        // The value name makes the parser take the next argument with the option, as "fusion" in
        // "-style fusion"; with none following, parsing fails.
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : QtFlags) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    // parse() reports failure by its result, where process() would end the program itself. It
    // comes before the checks below, so "--help" beside an unknown option gives the error and 2.
    if (!parser.parse(arguments)) {
        Print(stderr, program + QStringLiteral(": ") + parser.errorText() + QStringLiteral(" Try '") +
                          program + QStringLiteral(" --help'.\n"));
        return 2;
    }
    if (parser.isSet(help)) {
        // Without an application object the parser cannot know the program's name.
        Print(stdout, parser.helpText().replace(QStringLiteral("<executable_name>"), program) +
                          QString::fromLatin1(HelpEpilogue));
        return 0;
    }
    // Tested after help, so "-v -h" prints the help alone.
    if (parser.isSet(version)) {
        Print(stdout, QString::fromLatin1(VersionText) + QLatin1Char('\n'));
        return 0;
    }
    return std::nullopt;
}

} // namespace gryndle
