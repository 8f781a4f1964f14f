// Start-up of both programs: profile, run count and GUID, server address, working folder,
// configuration file and its variables.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QGuiApplication>
#include <QSettings>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "loopbackhttp.h"
#include "scripteddesktop.h"
#include "scripteduiservices.h"
#include "supportfixtures.h"
#include "zarnprogramidentity.h"
#include "zarnstationlog.h"
#include "zarnwinapp.h"

using namespace zarn;
using namespace zarn::test;

namespace {

class WinAppTest : public ::testing::Test {
protected:
    TempDir profileFolder;
    TempDir programFolder;
    ScriptedUiServices ui;
    ScriptedDesktop desktop;
    LoopbackHttpServer updates{"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"};
    ScopedEnvironment updateServer{"ZARNUPDATESERVER", updates.Address().c_str()};
    ScopedEnvironment noDefault{"ZARNDEFAULTSERVER", nullptr};
    ScopedEnvironment noConfig{"ZARNCONFIGFILE", nullptr};
    ScopedEnvironment configHome{"XDG_CONFIG_HOME", nullptr};
    ScopedEnvironment configDirs{"XDG_CONFIG_DIRS", nullptr};
    std::filesystem::path startedIn = std::filesystem::current_path();

    void SetUp() override { Profile::RedirectForTests(profileFolder.Path().string()); }
    void TearDown() override { std::filesystem::current_path(startedIn); }

    std::unique_ptr<CZARNWinApp> Start(std::vector<std::string> arguments = {}) {
        WinAppServices services;
        services.ui = &ui;
        services.desktop = &desktop;
        services.programPath = (programFolder.Path() / "ZARNTollgate").string();
        auto app = std::make_unique<CZARNWinApp>("ZARNTollgate", std::move(arguments), services);
        EXPECT_EQ(app->InitFramework("Kestrava Tollgate", ":/splash.png", "Aug 14 2018"), 1);
        return app;
    }
    void SetMachineValue(const char *name, int value) {
        QSettings machine(QSettings::NativeFormat, QSettings::SystemScope, "Quillfen");
        machine.setValue(name, value);
    }
};

TEST_F(WinAppTest, RunCountAndGuidAcrossTwoStarts) {
    std::string guid;
    {
        auto first = Start();
        EXPECT_EQ(first->RunCount(), 1);
        guid = first->InstallationGuid();
        EXPECT_EQ(guid.size(), 36u);
        EXPECT_EQ(guid, QString::fromStdString(guid).toUpper().toStdString());
        EXPECT_THAT(first->GetProfile().GetString("Runtime", "LastRunTime", ""),
                    ::testing::MatchesRegex("[A-Z][a-z]+day, [A-Z][a-z]+ [0-9]{2}, [0-9]{4} - "
                                            "[0-9]{2}:[0-9]{2}:[0-9]{2}"));
    }
    auto second = Start();
    EXPECT_EQ(second->RunCount(), 2);
    EXPECT_EQ(second->InstallationGuid(), guid);
    EXPECT_EQ(second->GetProfile().GetString("Runtime", "GUID", ""), guid);
    EXPECT_EQ(second->ProgramName(), "Kestrava Tollgate");
    EXPECT_EQ(second->BuildDate(), "Aug 14 2018");
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(WinAppTest, TheCommandLineServerWinsOverTheEnvironment) {
    ScopedEnvironment fallback("ZARNDEFAULTSERVER", "pgsql://other:x@fallback.example:6000/");
    auto app = Start({"--speech-log", "pgsql://station:s3cret@central.example:5433/kestrava"});
    EXPECT_EQ(app->Server().host, "central.example");
    EXPECT_EQ(app->Server().port, 5433);
    EXPECT_EQ(app->Server().user, "station");
    EXPECT_EQ(app->Server().password, "s3cret");

    auto fromEnvironment = Start();
    EXPECT_EQ(fromEnvironment->Server().host, "fallback.example");
    EXPECT_EQ(fromEnvironment->Server().port, 6000);
}

TEST_F(WinAppTest, APasswordInTheUrlStillServesAndIsWarnedOfButNeverLogged) {
    const std::string log = (profileFolder.Path() / "station.log").string();
    {
        ScopedEnvironment file("ZARNLOGFILE", log.c_str());
        InstallStationLog("ZARNTollgate");
    }
    auto app = Start({"pgsql://station:s3cret@central.example:5433/kestrava"});
    EXPECT_EQ(app->Server().password, "s3cret");
    qWarning() << "a message of Qt's own";
    qCWarning(lcConfig) << "two\nlines";
    qInstallMessageHandler(nullptr);
    std::ifstream file(log);
    const std::string written((std::istreambuf_iterator<char>(file)), {});
    EXPECT_THAT(written, ::testing::ContainsRegex(
                             "ZARNTollgate\\[[0-9]+\\] warning kestrava.start: a password in the "
                             "server URL shows in the process list; put it in ~/.pgpass"));
    EXPECT_THAT(written, ::testing::HasSubstr("warning kestrava.config: two lines\n"))
        << "one event, one line";
    EXPECT_THAT(written, ::testing::Not(::testing::HasSubstr("s3cret")));
    EXPECT_THAT(written, ::testing::Not(::testing::HasSubstr("Qt's own")));
}

// On Wayland a window is matched to its desktop entry by this name alone.
TEST(ProgramIdentity, TheDesktopFileNameIsTheInstalledEntrysName) {
    IdentifyProgram("ZARNShelver", "9.9");
    qInstallMessageHandler(nullptr);
    EXPECT_EQ(QGuiApplication::desktopFileName(), "com.quillfen.ZARNShelver");
    EXPECT_EQ(QCoreApplication::organizationName(), "Quillfen");
    for (const char *program : {"ZARNTollgate", "ZARNShelver"}) {
        std::ifstream entry(std::string(ZARN_SOURCE_DIR) + "/packaging/" +
                            DesktopFileName(program) + ".desktop");
        const std::string text((std::istreambuf_iterator<char>(entry)), {});
        EXPECT_THAT(text, ::testing::HasSubstr("\nStartupNotify=true\n")) << program;
        EXPECT_THAT(text, ::testing::HasSubstr(std::string("\nExec=") + program + " ")) << program;
    }
}

TEST_F(WinAppTest, ServerAddressesThatAreNotUrlsLeaveEveryPartEmpty) {
    for (const char *text :
         {"http://user:pw@host:99999/", "pgsql://[::1", "http://:5432/", "has space:12", "",
          "pgsql://a,,b/", "pgsql://a:99999,b/", "pgsql://a,b c/", "pgsql://a,b:0/",
          "pgsql://a;port=1,b/", "pgsql://a\n,b/"}) {
        const ServerAddress address = ParseServerUrl(text);
        EXPECT_EQ(address.host, "") << text;
        EXPECT_EQ(address.port, 0) << text;
        EXPECT_EQ(address.user, "") << text;
        EXPECT_EQ(address.password, "") << text;
    }
    EXPECT_EQ(ParseServerUrl("central.example").host, "central.example");
    EXPECT_EQ(ParseServerUrl("central.example:7000").port, 7000);
    const ServerAddress pair = ParseServerUrl("pgsql://station@primary:5433,standby.lan/");
    EXPECT_EQ(pair.host, "primary:5433,standby.lan") << "a primary and its standby";
    EXPECT_EQ(pair.port, 0);
    EXPECT_EQ(pair.user, "station");
    auto none = Start();
    EXPECT_EQ(none->Server().host, "") << "the embedded store";
}

TEST_F(WinAppTest, TheConfigurationIsFoundInTheProgramsFolderFromAnywhere) {
    programFolder.WriteFile("ZARNTollgate.cfg",
                            "options = { variables = { ZARNTESTSITE = \"North\"; }; };\n");
    std::filesystem::current_path(profileFolder.Path());
    auto app = Start();
    EXPECT_EQ(std::filesystem::current_path(), programFolder.Path());
    app->ReadConfiguration("ZARNTollgate.cfg");
    EXPECT_EQ(app->ConfigurationLoaded(), 1);
    EXPECT_STREQ(std::getenv("ZARNTESTSITE"), "North");
    unsetenv("ZARNTESTSITE");
}

TEST_F(WinAppTest, AnInstalledProgramFindsItsConfigurationInTheConfigurationFolders) {
    TempDir system;
    std::filesystem::create_directories(system.Path() / "Quillfen");
    system.WriteFile("Quillfen/ZARNTollgate.cfg", "options = { title = \"site\"; };\n");
    ScopedEnvironment dirs("XDG_CONFIG_DIRS", system.Path().c_str());
    auto app = Start();
    app->ReadConfiguration("ZARNTollgate.cfg");
    EXPECT_EQ(app->ConfigurationLoaded(), 1);
    const char *title = nullptr;
    EXPECT_EQ(config_lookup_string(app->Configuration(), "options.title", &title), CONFIG_TRUE);
}

TEST_F(WinAppTest, VariablesGoToTheEnvironmentAndTheProfileWithoutQuotes) {
    const std::string path =
        programFolder.WriteFile("site.cfg",
                                "options = { variables = {\n"
                                "  ZARNPDFOUTPUTPATH = \"\\\"/srv/out\\\"\";\n"
                                "  ZARNTESTCOUNT = 12;\n"  // not a string: ignored
                                "  bad-name = \"x\";\n"    // not an environment name: skipped
                                "}; };\n"
                                "variable = { SITE = { value = \"North\"; }; };\n");
    ScopedEnvironment output("ZARNPDFOUTPUTPATH", nullptr);
    ScopedEnvironment quoted("ZARNCONFIGFILE", ("\"" + path + "\"").c_str());
    auto app = Start();
    app->ReadConfiguration("ZARNTollgate.cfg");
    ASSERT_EQ(app->ConfigurationLoaded(), 1) << (ui.boxes.empty() ? "" : ui.boxes[0].text);
    EXPECT_STREQ(std::getenv("ZARNPDFOUTPUTPATH"), "/srv/out");
    EXPECT_EQ(std::getenv("ZARNTESTCOUNT"), nullptr);
    EXPECT_EQ(std::getenv("bad-name"), nullptr);
    EXPECT_EQ(app->GetProfile().GetString("variables", "ZARNPDFOUTPUTPATH", ""), "/srv/out");
    EXPECT_STREQ(GetVariable(app->Variables(), "SITE"), "North") << "the file's variables";
}

TEST_F(WinAppTest, AnUnreadableConfigurationIsOneMessageAndAnEmptyConfiguration) {
    programFolder.WriteFile("ZARNTollgate.cfg",
                            "a = 1;\nb = 2;\nc = 3;\nd = 4;\ne = 5;\nf = 6;\ng = = 7;\n");
    auto app = Start();
    ui.Answer(kAnswerOk);
    app->ReadConfiguration("ZARNTollgate.cfg");
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].caption, "Configuration Error");
    EXPECT_EQ(
        ui.boxes[0].text,
        "Failed to read configuration file (ZARNTollgate.cfg): Line(7) - Error(syntax error)");
    EXPECT_EQ(app->ConfigurationLoaded(), 0);
    EXPECT_EQ(config_lookup(app->Configuration(), "a"), nullptr) << "nothing half-read is kept";

    ui.Answer(kAnswerOk);
    app->ReadConfiguration("missing.cfg");
    EXPECT_EQ(ui.boxes[1].text,
              "Failed to read configuration file (missing.cfg): Line(0) - Error(file I/O error)");

    programFolder.WriteFile("latin1.cfg", "a = 1;\ntitle = \"M\xFCller\";\n");
    ui.Answer(kAnswerOk);
    app->ReadConfiguration("latin1.cfg");
    EXPECT_EQ(ui.boxes[2].text,
              "Failed to read configuration file (latin1.cfg): Line(2) - Error(text is not UTF-8)");

    // Well formed to the eye, but a surrogate and an overlong slash: no UTF-8 either.
    programFolder.WriteFile("surrogate.cfg", "a = 1;\nb = 2;\ntitle = \"\xED\xA0\x80\";\n");
    programFolder.WriteFile("overlong.cfg", "title = \"\xE0\x80\xAF\";\n");
    ui.Answer(kAnswerOk);
    app->ReadConfiguration("surrogate.cfg");
    ui.Answer(kAnswerOk);
    app->ReadConfiguration("overlong.cfg");
    EXPECT_EQ(ui.boxes[3].text,
              "Failed to read configuration file (surrogate.cfg): Line(3) - "
              "Error(text is not UTF-8)");
    EXPECT_EQ(ui.boxes[4].text,
              "Failed to read configuration file (overlong.cfg): Line(1) - "
              "Error(text is not UTF-8)");
    EXPECT_EQ(app->ConfigurationLoaded(), 0);
}

TEST_F(WinAppTest, AConfigurationNoRealOneCouldBeIsRefusedBeforeItIsParsed) {
    std::string settings = "options: { variables: {\n";
    for (int i = 0; i < 100000; ++i) {
        settings += "  V" + std::to_string(i) + " = \"x\";\n";
    }
    programFolder.WriteFile("huge.cfg", settings + "}; };\n");
    const std::string fifo = (programFolder.Path() / "fifo.cfg").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);  // no writer: reading it would wait for ever
    auto app = Start();
    for (const char *name : {"huge.cfg", "fifo.cfg"}) {
        ui.Answer(kAnswerOk);
        app->ReadConfiguration(name);
    }
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].text,
              "Failed to read configuration file (huge.cfg): Line(0) - Error(the file is larger "
              "than 64 KB)");
    EXPECT_EQ(ui.boxes[1].text,
              "Failed to read configuration file (fifo.cfg): Line(0) - Error(not a regular "
              "file)");
    EXPECT_EQ(app->ConfigurationLoaded(), 0);
    EXPECT_EQ(std::getenv("V1"), nullptr);
}

TEST_F(WinAppTest, ANumberInTheConfigurationIsReadTheSameInAnyLocale) {
    programFolder.WriteFile("ZARNTollgate.cfg", "ratio = 1.5;\n");
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // where available, a comma decimal point
    auto app = Start();
    app->ReadConfiguration("ZARNTollgate.cfg");
    std::setlocale(LC_NUMERIC, "C");
    double ratio = 0;
    EXPECT_EQ(config_lookup_float(app->Configuration(), "ratio", &ratio), CONFIG_TRUE);
    EXPECT_DOUBLE_EQ(ratio, 1.5);
}

}  // namespace
