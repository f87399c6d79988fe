// SettingsStore: the per-user texts the program keeps between runs,
// addressed by a key in the section "Plinthor" of the application "Tarnwick".
// Every write reaches the disk at once: the program may end abruptly and
// saves nothing at shutdown.
#pragma once

#include <QString>

#include <memory>

class QSettings;

namespace plinthor::platform {

class SettingsStore {
public:
    SettingsStore();  // the user's store (tests point XDG_CONFIG_HOME elsewhere)
    explicit SettingsStore(const QString& iniFile);
    ~SettingsStore();

    QString Read(const QString& key, const QString& defaultValue = {}) const;
    void Write(const QString& key, const QString& value);
    QString FileName() const;

private:
    std::unique_ptr<QSettings> settings_;
};

}  // namespace plinthor::platform
