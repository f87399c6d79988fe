// main() for widget tests: the offscreen platform and a private settings
// folder are chosen before the application exists (test discovery runs the
// binary without the test's environment).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gui/settings_store.h"

int main(int argc, char** argv) {
    // Child process of the settings round-trip test: print one stored value.
    if (argc == 4 && std::strcmp(argv[1], "--read-setting") == 0) {
        QCoreApplication core(argc, argv);
        using namespace plinthor::gui;
        SettingsStore store(QString::fromLocal8Bit(argv[2]));
        for (const SettingKey& entry : kSettingKeys)
            if (KeyOf(entry.setting) == QString::fromLocal8Bit(argv[3]))
                std::printf("<<<%s>>>", store.Read(entry.setting, QStringLiteral("missing")).toUtf8().constData());
        return 0;
    }
    if (!std::getenv("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
