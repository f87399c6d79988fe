#include "platform/settings_store.h"

#include <QSettings>

namespace plinthor::platform {
namespace {
const QString kSection = QStringLiteral("Plinthor");
}

SettingsStore::SettingsStore()
    : settings_(std::make_unique<QSettings>(QStringLiteral("Tarnwick"), QStringLiteral("Plinthor"))) {}

SettingsStore::SettingsStore(const QString& iniFile)
    : settings_(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::Read(const QString& key, const QString& defaultValue) const {
    const QVariant v = settings_->value(kSection + u'/' + key);
    return v.isValid() ? v.toString() : defaultValue;
}

void SettingsStore::Write(const QString& key, const QString& value) {
    settings_->setValue(kSection + u'/' + key, value);
    settings_->sync();
}

QString SettingsStore::FileName() const { return settings_->fileName(); }

}  // namespace plinthor::platform
