/*
 * Maps each Setting to its stored key and default through kSettingKeys and keeps the values in a
 * QSettings, either the per-user store or a given INI file. Every key goes under the section
 * "Plinthor". Write syncs at once and calls the failure callback only on the first write that
 * fails.
 */
#include "platform/settings_store.h"

#include <QSettings>

namespace plinthor::platform {
namespace {

const QString kSection = QStringLiteral("Plinthor");

const SettingKey& Entry(Setting setting) {
    for (const SettingKey& entry : kSettingKeys)
        if (entry.setting == setting) return entry;
    return kSettingKeys[0];  // unreachable: every setting has its entry
}

// Setting::RemoveDuplicates, for one, is stored as "Plinthor/Check1".
QString StoredKey(Setting setting) { return kSection + u'/' + QLatin1String(Entry(setting).key); }

}  // namespace

QString KeyOf(Setting setting) { return QString::fromLatin1(Entry(setting).key); }

SettingsStore::SettingsStore()
    : settings_(std::make_unique<QSettings>(QStringLiteral("Tarnwick"), QStringLiteral("Plinthor"))) {}

SettingsStore::SettingsStore(const QString& iniFile)
    : settings_(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::Read(Setting setting) const {
    return Read(setting, QString::fromLatin1(Entry(setting).defaultValue));
}

QString SettingsStore::Read(Setting setting, const QString& missing) const {
    const QVariant v = settings_->value(StoredKey(setting));
    // An invalid QVariant means the key is absent; a stored empty string is valid and is returned
    // as it is.
    return v.isValid() ? v.toString() : missing;
}

bool SettingsStore::Write(Setting setting, const QString& value) {
    settings_->setValue(StoredKey(setting), value);
    settings_->sync();
    // Only AccessError counts as a failure; any other status, a FormatError included, gives true.
    if (settings_->status() != QSettings::AccessError) return true;
    // failed_ is never reset, so later failures return false without calling onFailure_ again.
    if (!failed_) {
        failed_ = true;
        if (onFailure_) onFailure_(FileName());
    }
    return false;
}

QString SettingsStore::FileName() const { return settings_->fileName(); }

void SettingsStore::OnFirstWriteFailure(std::function<void(const QString& file)> onFailure) {
    onFailure_ = std::move(onFailure);
}

}  // namespace plinthor::platform
