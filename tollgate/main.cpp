// ZARNTollgate, the movement scanning station.
#include <QApplication>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "zarn30app.h"
#include "zarncrashmessage.h"
#include "zarnresources.h"

namespace {

const char kUsage[] =
    "Usage: ZARNTollgate [OPTIONS] [SERVER-URL]\n"
    "The movement scanning station of the Kestrava tape media service.\n\n"
    "  SERVER-URL            the central server, e.g. pgsql://station:secret@host:5432/\n"
    "                        (default: ZARNDEFAULTSERVER, else the embedded store)\n"
    "  --replay FILE         feed the scanner lines and commands of FILE, then end\n"
    "  --speech-log FILE     write every spoken text to FILE (one per line) instead of speaking\n"
    "  --no-splash           log on at once, without the splash window\n"
    "  --help                show this text\n"
    "  --version             show the version\n\n"
    "Environment: ZARNDATABASE (the embedded store's file), ZARNCONFIGFILE, ZARNDEFAULTSERVER.\n";

// Options of ours; everything else is passed on (the server URL, Qt's own options).
bool TakeOptions(int argc, char **argv, CZARN30Options &options, std::vector<std::string> &rest,
                 int &exitCode) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--help" || argument == "-h") {
            std::fputs(kUsage, stdout);
            exitCode = 0;
            return false;
        }
        if (argument == "--version") {
            std::printf("ZARNTollgate %s (built %s)\n", ZARN_VERSION, CZARN30App::kBuildDate);
            std::printf("resources: %s\n", zarn::ResourceFolder(zarn::ThisProgramPath()).c_str());
            exitCode = 0;
            return false;
        }
        if ((argument == "--replay" || argument == "--speech-log") && !hasValue) {
            std::fprintf(stderr, "ZARNTollgate: %s needs a file name\n", argument.c_str());
            exitCode = 2;
            return false;
        }
        // Start-up moves to the program's folder: names given here are taken from here.
        if (argument == "--replay") {
            options.replayFile = std::filesystem::absolute(argv[++i]).string();
        } else if (argument == "--speech-log") {
            options.speechLog = std::filesystem::absolute(argv[++i]).string();
        } else if (argument == "--no-splash") {
            options.splash = false;
        } else {
            rest.push_back(argument);
        }
    }
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    if (zarn::ShowCrashMessageIfAsked(argc, argv)) {
        return 0;
    }
    CZARN30Options options;
    std::vector<std::string> arguments;
    int exitCode = 0;
    if (!TakeOptions(argc, argv, options, arguments, exitCode)) {
        return exitCode;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName("ZARNTollgate");
    QApplication::setOrganizationName("Quillfen");
    CZARN30App tollgate(arguments, options, QApplication::applicationFilePath().toStdString());
    if (!tollgate.InitInstance()) {
        return 1;
    }
    return QApplication::exec();
}
