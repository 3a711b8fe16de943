// The application's lifetime: the anchor block, the toolkit's application
// object with the platform's style, palette and default font, the event
// bridge and the predefined classes. Qt aborts when it cannot reach a
// display; the display is probed first, so that one line says so instead.
#include "bridge.h"
#include "controls.h"
#include "display_probe.h"
#include "platform_choice.h"
#include "presparam.h"
#include "queue.h"
#include "toolkit_log.h"
#include "window.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QPalette>
#include <QStyleFactory>

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace pm {
namespace {

constexpr HAB kAnchorBlock = 1;

QApplication* application = nullptr;
bool ownsApplication = false;

const char* variable(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

std::string programName() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string name;
    std::getline(in, name, '\0');
    return name.empty() ? std::string("quindle") : name;
}

QPalette platformPalette() {
    QPalette p;
    const QColor paleGray(204, 204, 204);
    p.setColor(QPalette::Window, paleGray);
    p.setColor(QPalette::Button, paleGray);
    p.setColor(QPalette::WindowText, Qt::black);
    p.setColor(QPalette::ButtonText, Qt::black);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::Highlight, QColor(0, 0, 128));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Light, Qt::white);
    p.setColor(QPalette::Midlight, QColor(230, 230, 230));
    p.setColor(QPalette::Mid, QColor(160, 160, 160));
    p.setColor(QPalette::Dark, QColor(128, 128, 128));
    p.setColor(QPalette::Shadow, Qt::black);
    return p;
}

void registerPredefinedClasses() {
    resetTable();
    registerFrameClass();
    registerStaticClass();
    registerEntryFieldClass();
    registerButtonClass();
    registerMleClass();
    registerNotebookClass();
}

// The faces the program draws with, and the fallbacks the system would take
// for what they lack. With only these in the font set, matching a font is
// quick; everything else, the rendering settings above all, is the system's
// configuration, read in full. The faces are taken from their Type 1 files
// alone: the X11 folder holds the same fonts again, and the toolkit never
// draws with the OpenType copies, so neither folder is read at all.
constexpr char kFontConfig[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <selectfont>
    <rejectfont>
      <glob>*/fonts/X11/Type1</glob>
      <glob>*/fonts/X11/Type1/*</glob>
      <glob>*/fonts/opentype/urw-base35</glob>
      <glob>*/fonts/opentype/urw-base35/*</glob>
      <pattern></pattern>
    </rejectfont>
    <acceptfont>
      <pattern><patelt name="family"><string>Nimbus Sans</string></patelt></pattern>
      <pattern><patelt name="family"><string>Nimbus Roman</string></patelt></pattern>
      <pattern><patelt name="family"><string>Nimbus Mono PS</string></patelt></pattern>
      <pattern><patelt name="family"><string>DejaVu Sans</string></patelt></pattern>
      <pattern><patelt name="family"><string>DejaVu Serif</string></patelt></pattern>
      <pattern><patelt name="family"><string>DejaVu Sans Mono</string></patelt></pattern>
    </acceptfont>
  </selectfont>
</fontconfig>
)";

bool exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

// A font configuration of the user's own: named in the environment, or in
// the places where fontconfig looks for one.
bool userHasFontConfig() {
    if (variable("FONTCONFIG_FILE") || variable("FONTCONFIG_PATH"))
        return true;
    const char* home = variable("HOME");
    const char* xdg = variable("XDG_CONFIG_HOME");
    const std::string config = xdg ? std::string(xdg) : home ? std::string(home) + "/.config" : "";
    if (!config.empty() &&
        (exists(config + "/fontconfig/fonts.conf") || exists(config + "/fontconfig/conf.d")))
        return true;
    return home && exists(std::string(home) + "/.fonts.conf");
}

// Whether the configuration's fonts include the program's default face.
bool hasDefaultFace(FcConfig* config) {
    FcFontSet* fonts = FcConfigGetFonts(config, FcSetSystem);
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8* family = nullptr;
        for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &family) == FcResultMatch;
             ++n) {
            if (std::strcmp(reinterpret_cast<const char*>(family), "Nimbus Sans") == 0)
                return true;
        }
    }
    return false;
}

// The program's own configuration, unless the user has one or the faces
// are not installed; else fontconfig's usual one.
void loadFontConfig() {
    if (!userHasFontConfig()) {
        FcConfig* config = FcConfigCreate();
        const auto* text = reinterpret_cast<const FcChar8*>(kFontConfig);
        const bool ok = config && FcConfigParseAndLoadFromMemory(config, text, FcTrue) &&
                        FcConfigBuildFonts(config) && hasDefaultFace(config) &&
                        FcConfigSetCurrent(config);
        if (config)
            FcConfigDestroy(config); // the current configuration holds its own reference
        if (ok)
            return;
    }
    FcInit();
}

// The X11 platform plugin, where the toolkit is to take X11 and looks for
// its plugins only in its own folder; else empty.
std::string x11PluginToLoad() {
    const char* platform = variable("QT_QPA_PLATFORM");
    const bool x11 = platform ? std::strncmp(platform, "xcb", 3) == 0 &&
                                    std::strchr(":;", platform[3]) != nullptr
                              : variable("DISPLAY") && !variable("WAYLAND_DISPLAY");
    if (!x11 || variable("QT_QPA_PLATFORM_PLUGIN_PATH") || variable("QT_PLUGIN_PATH"))
        return {};
    return (QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms/libqxcb.so"))
        .toStdString();
}

// Loading the platform plugin and the libraries it needs, then reading the
// font configuration, take about as long as probing the display and
// starting the toolkit, so a helper thread does them side by side with
// those: the toolkit finds the plugin loaded (it keeps it loaded, as the
// toolkit does) and the configuration read.
void prepareToolkit(const std::string& plugin) {
    if (!plugin.empty())
        dlopen(plugin.c_str(), RTLD_NOW | RTLD_LOCAL);
    loadFontConfig();
}

// Without a display it says so in one line.
QApplication* startToolkit() {
    choosePlatform();
    std::thread helper(prepareToolkit, x11PluginToLoad());
    if (const std::string problem = displayProblem(); !problem.empty()) {
        helper.join();
        std::fprintf(stderr, "quindle: %s\n", problem.c_str());
        std::exit(EXIT_FAILURE);
    }
    // Desktops match the program's windows to its desktop entry by this.
    QGuiApplication::setDesktopFileName(QStringLiteral("quindle"));
    static std::string name = programName();
    static int argc = 1;
    static char* argv[] = {name.data(), nullptr};
    quietToolkitLog();
    auto* app = new QApplication(argc, argv);
    helper.join();
    return app;
}

} // namespace
} // namespace pm

using namespace pm;

HAB WinInitialize(ULONG) {
    if (application)
        return kAnchorBlock;
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        application = existing;
    } else {
        application = startToolkit();
        ownsApplication = true;
    }
    QApplication::setQuitOnLastWindowClosed(false);
    if (QStyle* style = QStyleFactory::create("Fusion"))
        QApplication::setStyle(style);
    QApplication::setPalette(platformPalette());
    QApplication::setFont(defaultDialogFont());
    installBridge();
    registerPredefinedClasses();
    return kAnchorBlock;
}

BOOL WinTerminate(HAB hab) {
    if (hab != kAnchorBlock || !application)
        return FALSE;
    destroyAllWindows();
    flushDeletions();
    clearQueue();
    forgetFonts();
    if (ownsApplication) {
        removeBridge();
        delete application;
        ownsApplication = false;
    }
    application = nullptr;
    return TRUE;
}
